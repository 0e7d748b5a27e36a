/*
 * Scans the text left to right: blanks, sign, prefix, then digits; the prefix decides between a
 * hexadecimal digit count and a decimal range check.
 */
#include "engine/input_text.h"

#include <cstdint>

namespace engine {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool ConvertsToInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        prefix = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        prefix = 2;
    }
    if (prefix > 0) {
        const std::string_view digits = rest.substr(prefix);
        // Eight digits fill 32 bits, so "$FFFFFFFF" passes, with or without a sign.
        if (digits.empty() || digits.size() > 8) return false;
        for (char c : digits) {
            if (!IsHexDigit(c)) return false;
        }
        return true;
    }
    if (rest.empty()) return false;
    int64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked at each digit, so value cannot overflow however long the text is; 2147483648
        // stays allowed for the minus sign.
        if (value > 2147483648LL) return false;
    }
    // "-2147483648" converts, "2147483648" does not.
    return negative ? value <= 2147483648LL : value <= 2147483647LL;
}

}  // namespace engine
