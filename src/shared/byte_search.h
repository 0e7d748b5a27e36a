// Case-blind searching of code page 932 lines: both sides lower-cased, then found by the one search
// rule of platform::cp932::FindAtCharacter (a match starts a character). Lower-casing keeps every
// lead byte, so the characters of the lower-case form are those of the line.
#pragma once

#include <string>
#include <string_view>

namespace shared {

// The system's ANSI lower-case mapping for code page 932: "A" to "Z" become "a" to "z"; a double-byte
// character is kept whole, so its second byte is never changed even when it is a capital letter's
// code. The result has the length of the text, so positions carry over.
std::string AnsiLowerCase(std::string_view text);
// The same into a buffer the caller reuses (no allocation per line once it has grown).
void AnsiLowerCaseInto(std::string_view text, std::string& out);

}  // namespace shared
