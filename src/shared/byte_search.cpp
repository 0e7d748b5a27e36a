#include "shared/byte_search.h"

namespace shared {

void AnsiLowerCaseInto(std::string_view text, std::string& out) {
    out.assign(text);
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c)) {
            ++i;  // the trail byte stays as it is
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + ('a' - 'A'));
        }
    }
}

std::string AnsiLowerCase(std::string_view text) {
    std::string out;
    AnsiLowerCaseInto(text, out);
    return out;
}

int FindFrom(std::string_view hay, std::string_view needle, int from) {
    if (needle.empty()) return 0;
    if (from < 1) from = 1;
    const size_t start = static_cast<size_t>(from - 1);
    if (start >= hay.size()) return 0;
    const size_t p = hay.find(needle, start);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

}  // namespace shared
