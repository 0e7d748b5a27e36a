// Byte-level line helpers shared by the cursor, editing, field and search commands.
//
// Columns count bytes from 1. A column may be anything a script left in a cursor or a variable, so
// every helper clamps it in constant time: a column below 1 reads as the start of the line, one past
// the end as the end. Nothing here looks at lead bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {
class TextModel;
}

namespace engine::textops {

// The 0-based offset of column col, clamped to [0, line length].
inline size_t ColumnOffset(std::string_view line, int64_t col) {
    if (col <= 1) return 0;
    const uint64_t off = static_cast<uint64_t>(col) - 1;
    return off >= line.size() ? line.size() : static_cast<size_t>(off);
}

// The 0-based offset of column col in a line of any length (0 for col <= 1), for the text model's row
// edits, which take an offset past a row's end as its end.
inline size_t ColumnIndex(int64_t col) { return col <= 1 ? 0 : static_cast<size_t>(static_cast<uint64_t>(col) - 1); }

// The bytes before column col (none for col <= 1, all past the end).
inline std::string_view Before(std::string_view line, int64_t col) { return line.substr(0, ColumnOffset(line, col)); }

// Everything from column col on (the whole line for col <= 1, nothing past the end).
inline std::string_view RestFrom(std::string_view line, int64_t col) { return line.substr(ColumnOffset(line, col)); }

// The offset of the first byte b at or after offset from, or npos. A field command looks for a
// delimiter a few bytes on, where calling the library's search costs more than the search: the
// first words are tested inline, eight bytes at a time, and only a longer way is left to the library.
[[gnu::always_inline]] inline size_t FindByte(std::string_view line, size_t from, char b) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHighs = 0x8080808080808080u;
        constexpr size_t kInlineWords = 4;
        const uint64_t pattern = kOnes * static_cast<unsigned char>(b);
        const char* const p = line.data();
        const size_t size = line.size();
        if (from >= size) return std::string_view::npos;
        size_t i = from;
        for (size_t word = 0; word < kInlineWords && size - i >= 8; ++word, i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, p + i, 8);
            w ^= pattern;  // a zero byte where b is
            // The high bit of the lowest zero byte is set, and no bit below it (a set bit above may
            // be a borrow's), so the lowest set bit tells the first hit.
            const uint64_t zero = (w - kOnes) & ~w & kHighs;
            if (zero != 0) return i + static_cast<size_t>(std::countr_zero(zero)) / 8;
        }
        if (size - i >= 8) return line.find(b, i);
        for (; i < size; ++i) {
            if (p[i] == b) return i;
        }
        return std::string_view::npos;
    } else {
        return line.find(b, from);
    }
}

// The first occurrence of s whose first byte stands at or after column start, as a column from 1,
// or 0 when there is none. A start below 1 searches from column 1; an empty s never occurs. Always
// inline (the optimizer left it a call): the field commands search a short line for a delimiter
// several times a source line, and the call cost more than the search.
[[gnu::always_inline]] inline int32_t FindFrom(std::string_view line, std::string_view s, int64_t start) {
    if (s.empty() || s.size() > line.size()) return 0;
    const size_t from = ColumnOffset(line, start);
    if (from > line.size() - s.size()) return 0;
    // a one-byte needle (a delimiter, most often) is a plain byte search
    const size_t p = s.size() == 1 ? FindByte(line, from, s[0]) : line.find(s, from);
    return p == std::string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

// Does the byte b occur anywhere in the set?
inline bool InSet(std::string_view set, char b) { return set.find(b) != std::string_view::npos; }

// A line of the text, or the empty text for a line outside it.
std::string_view LineOf(const platform::TextModel& text, int64_t line);

// Replaces line i (which must be a row of the text) by s, keeping its line break. Writing the row
// after a final line break (or line 0 of an empty text) puts the bytes there without a break.
void WriteLine(platform::TextModel& text, int32_t i, std::string_view s);

// Splits line i at column col: the bytes before the column stay, the rest becomes a new line right
// after it. An empty text is left alone.
void SplitLine(platform::TextModel& text, int32_t i, int64_t col);

// Column arithmetic that wraps at the 32-bit limits as the cursor moves do.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace engine::textops
