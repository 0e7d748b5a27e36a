#include "shared/byte_search.h"

#include <cstdint>
#include <cstring>

#include "platform/cp932.h"

namespace shared {

void AnsiLowerCaseInto(std::string_view text, std::string& out) {
    const size_t n = text.size();
    out.resize(n);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    char* d = out.data();
    size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            // Eight single-byte characters at once when none of them has the high bit (no lead byte
            // among them): each capital gets 0x20 added, found by two carry-free additions per byte.
            uint64_t x;
            std::memcpy(&x, s + i, 8);
            constexpr uint64_t kHigh = 0x8080808080808080ull;
            constexpr uint64_t kOnes = 0x0101010101010101ull;
            if ((x & kHigh) == 0) {
                const uint64_t at_least_a = x + (0x80 - 'A') * kOnes;  // high bit set where byte >= 'A'
                const uint64_t above_z = x + (0x7F - 'Z') * kOnes;     // high bit set where byte > 'Z'
                x |= (at_least_a & ~above_z & kHigh) >> 2;             // 0x80 >> 2 is 0x20
                std::memcpy(d + i, &x, 8);
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            d[i] = static_cast<char>(static_cast<unsigned>(c - 'A') < 26u ? c + ('a' - 'A') : c);
            ++i;
        } else if (platform::cp932::IsLeadByte(c) && i + 1 < n) {
            d[i] = static_cast<char>(c);  // the trail byte stays as it is
            d[i + 1] = static_cast<char>(s[i + 1]);
            i += 2;
        } else {
            d[i] = static_cast<char>(c);
            ++i;
        }
    }
}

std::string AnsiLowerCase(std::string_view text) {
    std::string out;
    AnsiLowerCaseInto(text, out);
    return out;
}

}  // namespace shared
