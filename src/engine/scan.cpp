/*
 * Small readers that take a script line apart: they skip blanks, test the class of a byte and read
 * numbers, names and quoted literals. The readers get the position by reference and leave it just
 * behind what they consumed, so a parser can call them one after the other on the same line.
 * Nothing is kept between calls; the one table is constant.
 */
#include "engine/scan.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

constexpr bool IsDigitByte(int b) { return b >= '0' && b <= '9'; }

// The bytes of a name, as a table: names are read byte by byte in every expression.
constexpr std::array<bool, 256> kNameBytes = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[static_cast<size_t>(b)] = b == '.' || IsDigitByte(b) || (b >= 'A' && b <= 'Z') || b == '^' || b == '_' ||
                                    (b >= 'a' && b <= 'z') || b == '~';
    }
    return t;
}();

// The sign test comes first because ByteAt answers -1 past the end, which must not index the
// table.
bool IsNameByte(int b) { return b >= 0 && kNameBytes[static_cast<size_t>(b)]; }

}  // namespace

// The result is one past the end when only blanks remain: "a  " from 2 gives 4. A position already
// past the end comes back unchanged.
int32_t SkipSpacesFrom(std::string_view text, int32_t pos) {
    const auto len = static_cast<int32_t>(text.size());
    if (pos > len) return pos;
    if (pos < 1) pos = 1;
    while (pos <= len && text[static_cast<size_t>(pos) - 1] == ' ') ++pos;
    return pos;
}

// Stops on the blank itself: "ab c" from 1 gives 3. Unlike SkipSpacesFrom, a position already past
// the end still moves on by one.
int32_t SkipToSpace(std::string_view text, int32_t pos) {
    const auto len = static_cast<int32_t>(text.size());
    if (pos > len) return pos + 1;
    if (pos < 1) pos = 1;
    while (pos <= len && text[static_cast<size_t>(pos) - 1] != ' ') ++pos;
    return pos;
}

// An empty range, with last below first, is blank. A position past the end is not, since ByteAt
// gives -1 there: "a " is blank from 2 to 2 but not from 2 to 3.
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

// Gives 0 both for no digits and for a number above 2147483647, so a caller that must tell them
// apart has to look at pos. All digits are consumed even when the number does not fit:
// "2147483648" from 1 gives 0 and leaves pos at 11.
int32_t ReadNumber(std::string_view text, int32_t& pos) {
    int64_t value = 0;
    bool fits = true;
    bool any = false;
    const auto add = [&](int digit) {
        any = true;
        if (fits) {
            value = value * 10 + digit;
            if (value > 2147483647) fits = false;
        }
    };
    // Positions below 1 read the first byte, each of them once.
    while (pos < 1 && IsDigitByte(ByteAt(text, pos))) {
        // With the text "5" and pos -1, the positions -1 and 0 each add a 5 and the run below adds
        // the real one, giving 555.
        add(ByteAt(text, pos) - '0');
        ++pos;
    }
    // Still below 1 here means that the first byte is no digit, and pos stays where it stopped.
    if (pos >= 1) {
        const size_t from = static_cast<size_t>(pos) - 1;
        size_t i = from;
        // Once past the 32-bit range the value stops growing, so it never leaves 64 bits.
        uint64_t run = static_cast<uint64_t>(value);
        for (; i < text.size() && IsDigitByte(static_cast<unsigned char>(text[i])); ++i) {
            if (run <= 2147483647u) run = run * 10 + static_cast<uint64_t>(text[i] - '0');
        }
        pos = static_cast<int32_t>(i) + 1;
        if (i > from) {
            any = true;
            fits = fits && run <= 2147483647u;
            value = static_cast<int64_t>(run);
        }
    }
    if (!any || !fits) return 0;
    return static_cast<int32_t>(value);
}

bool IsNumChar(std::string_view text, int32_t pos) { return IsDigitByte(ByteAt(text, pos)); }

// Narrower than the bytes of a name: digits, ".", "_" and "~" may follow in a name but not begin
// one.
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

// Does not test the first byte with IsNameStart; that is up to the caller. "Abc(1)" from 1 gives
// "Abc" and pos 4. When no name byte stands there the result is empty and pos does not advance.
std::string_view ReadName(std::string_view text, int32_t& pos) {
    if (pos < 1) pos = 1;
    const size_t from = static_cast<size_t>(pos) - 1;
    if (from >= text.size()) return {};
    size_t i = from;
    while (i < text.size() && IsNameByte(static_cast<unsigned char>(text[i]))) ++i;
    pos = static_cast<int32_t>(i) + 1;
    return text.substr(from, i - from);
}

void ReadName(std::string_view text, int32_t& pos, std::string& name) { name.assign(ReadName(text, pos)); }

// The 1-based position of the quote is also the 0-based index of the first byte inside. For "ab"
// in quotes from 1, open is 1, close is 3 and pos becomes 5, behind the closing quote. The other
// kind of quote is plain content. Without a closing quote pos and value stay untouched.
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

// The count is cut to what is left: "abcde" with pos 4 and count 10 gives "de". Pos and count are
// never added, so a huge count cannot overflow.
std::string_view SubStr(std::string_view text, int64_t pos, int64_t count) {
    if (pos < 1) pos = 1;
    if (count < 1 || pos > static_cast<int64_t>(text.size())) return {};
    const auto start = static_cast<size_t>(pos - 1);
    const auto n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(text.size() - start)));
    return text.substr(start, n);
}

}  // namespace engine
