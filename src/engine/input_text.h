// The input prompt's test of its edit box on Enter: does the text convert to a signed 32-bit
// integer? Optional leading blanks, an optional "+" or "-", then decimal digits within the 32-bit
// range or a hexadecimal form ("$", "x", "X", "0x" or "0X" and one to eight hexadecimal digits of
// either case); nothing may follow.
#pragma once

#include <string_view>

namespace engine {

bool ConvertsToInt32(std::string_view text);

}  // namespace engine
