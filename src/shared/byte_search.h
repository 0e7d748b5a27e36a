// Searching byte lines of code page 932 text.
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

// Position (from 1) of the first occurrence of needle in hay that starts at or after byte `from`
// (from 1); 0 when there is none. An exact byte comparison. An empty needle is never found.
int FindFrom(std::string_view hay, std::string_view needle, int from = 1);

}  // namespace shared
