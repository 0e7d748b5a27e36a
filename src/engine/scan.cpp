#include "engine/scan.h"

#include <algorithm>

namespace engine {

namespace {

bool IsDigitByte(int b) { return b >= '0' && b <= '9'; }

bool IsNameByte(int b) {
    return b == '.' || IsDigitByte(b) || (b >= 'A' && b <= 'Z') || b == '^' || b == '_' ||
           (b >= 'a' && b <= 'z') || b == '~';
}

}  // namespace

int32_t SkipSpaces(std::string_view text, int32_t pos) {
    const auto len = static_cast<int32_t>(text.size());
    if (pos > len) return pos;
    if (pos < 1) pos = 1;
    while (pos <= len && text[static_cast<size_t>(pos) - 1] == ' ') ++pos;
    return pos;
}

int32_t SkipToSpace(std::string_view text, int32_t pos) {
    const auto len = static_cast<int32_t>(text.size());
    if (pos > len) return pos + 1;
    if (pos < 1) pos = 1;
    while (pos <= len && text[static_cast<size_t>(pos) - 1] != ' ') ++pos;
    return pos;
}

bool IsBlankRange(std::string_view text, int32_t first, int32_t last) {
    // Every position below 1 reads the first byte, so testing it once stands for all of them.
    if (first < 1 && last >= first) {
        if (ByteAt(text, 1) != ' ') return false;
        first = 1;
    }
    for (int32_t p = first; p <= last; ++p) {
        if (ByteAt(text, p) != ' ') return false;
    }
    return true;
}

int32_t ReadNumber(std::string_view text, int32_t& pos) {
    int64_t value = 0;
    bool fits = true;
    bool any = false;
    while (IsDigitByte(ByteAt(text, pos))) {
        any = true;
        if (fits) {
            value = value * 10 + (ByteAt(text, pos) - '0');
            if (value > 2147483647) fits = false;
        }
        ++pos;
    }
    if (!any || !fits) return 0;
    return static_cast<int32_t>(value);
}

bool IsNumChar(std::string_view text, int32_t pos) { return IsDigitByte(ByteAt(text, pos)); }

bool IsNameStart(std::string_view text, int32_t pos) {
    const int b = ByteAt(text, pos);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '^';
}

bool IsQuoteChar(std::string_view text, int32_t pos) {
    const int b = ByteAt(text, pos);
    return b == '"' || b == '\'';
}

int CharCode(std::string_view text) {
    return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

std::string_view ReadName(std::string_view text, int32_t& pos) {
    if (pos < 1) pos = 1;
    const int32_t start = pos;
    while (IsNameByte(ByteAt(text, pos))) ++pos;
    const size_t from = std::min(static_cast<size_t>(start) - 1, text.size());
    return text.substr(from, static_cast<size_t>(pos - start));
}

void ReadName(std::string_view text, int32_t& pos, std::string& name) { name.assign(ReadName(text, pos)); }

bool ReadLiteral(std::string_view text, int32_t& pos, std::string_view& value) {
    const int q = ByteAt(text, pos);
    if (q != '"' && q != '\'') return false;
    const int32_t open = pos < 1 ? 1 : pos;
    // Literals are short: a plain loop beats a library call.
    size_t close = static_cast<size_t>(open);
    while (close < text.size() && text[close] != static_cast<char>(q)) ++close;
    if (close == text.size()) return false;
    value = text.substr(static_cast<size_t>(open), close - static_cast<size_t>(open));
    pos = static_cast<int32_t>(close) + 2;
    return true;
}

bool ReadLiteral(std::string_view text, int32_t& pos, std::string& value) {
    std::string_view view;
    if (!ReadLiteral(text, pos, view)) return false;
    value.assign(view);
    return true;
}

std::string_view SubStr(std::string_view text, int64_t pos, int64_t count) {
    if (pos < 1) pos = 1;
    if (count < 1 || pos > static_cast<int64_t>(text.size())) return {};
    const auto start = static_cast<size_t>(pos - 1);
    const auto n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(text.size() - start)));
    return text.substr(start, n);
}

}  // namespace engine
