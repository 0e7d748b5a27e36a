// Text that comes in from outside the programs (the system clipboard, input methods, keys, edit
// boxes) becomes code page 932 here, and a character that has no place in it becomes "?". The user
// is told so once per incoming text, in the status text of the program's main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// "一部の文字は保持できないため「?」に置き換えました。"
inline constexpr std::string_view kLostCharacters =
    "\x88\xea\x95\x94\x82\xcc\x95\xb6\x8e\x9a\x82\xcd\x95\xdb\x8e\x9d\x82\xc5\x82\xab\x82\xc8\x82\xa2\x82\xbd"
    "\x82\xdf\x81u?\x81v\x82\xc9\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb5\x82\xbd\x81" "B";

// cp932::EncodeIncoming; when a character was lost, the handler is called (after the conversion).
std::string TakeIncoming(std::u16string_view text);

// What the program does when incoming text lost characters: its main window shows kLostCharacters
// in its status text. One handler per program; an empty one (the start) does nothing.
void SetLostCharactersHandler(std::function<void()> handler);

}  // namespace platform
