// Helpers shared by the header views and the directory dumps: name tables, the text of a PE
// time-date stamp, the Shift-JIS byte classes and the printable form of a byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/format.h"

namespace peview {

// By the optional header's Subsystem value and 7.
std::string_view SubsystemName(uint32_t subsystem);
// By the data directory number; directories 11 to 15 (and any other) have empty names.
std::string_view DataDirectoryName(int i);
// By the relocation type (top 4 bits of an entry); types 8 to 15 give "unknown".
std::string_view RelocationTypeName(unsigned type);
// By the resource type id; ids without a name (11, above 16) give "?".
std::string_view ResourceTypeName(uint32_t id);
// By the file header's Machine value; "Unknown CPU" for the rest.
std::string_view MachineName(uint32_t machine);

// Seconds since 1969-12-31 16:00:00 (the stamp read as signed 32 bits) as "yyyy/mm/dd h:nn:ss";
// the time is left out when it is exactly midnight.
std::string FormatTimeDateStamp(uint32_t stamp);

// The hex dump pairs only the lead bytes of the standard character rows ($81-$9F, $E0-$EF): the
// rows from $F0 on hold user-defined and vendor characters that a stored text rarely means, so their
// bytes stay single dots there rather than swallowing the byte after them.
constexpr bool IsSjisLeadByte(uint8_t b) { return platform::cp932::IsLeadByte(b) && b <= 0xEF; }
constexpr bool IsSjisTrailByte(uint8_t b) { return platform::cp932::IsTrailByte(b); }
// "." for control bytes, $7F-$9F and $E0-$FF; the byte itself otherwise.
constexpr char PrintableChar(uint8_t b) {
    return (b < 0x20 || (b >= 0x7F && b <= 0x9F) || b >= 0xE0) ? '.' : static_cast<char>(b);
}

// Writes v as eight upper-case hexadecimal digits at p and returns the position after them. The
// nibbles are spread to one a byte and turned into digits all at once, and stored by one write.
inline char* PutHex8(char* p, uint32_t v) {
    uint64_t x = v;
    x = ((x & 0xFFFF0000u) << 16) | (x & 0xFFFFu);
    x = ((x & 0x0000FF000000FF00u) << 8) | (x & 0x000000FF000000FFu);
    x = ((x & 0x00F000F000F000F0u) << 4) | (x & 0x000F000F000F000Fu);  // byte k holds nibble k
    const uint64_t letters = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;  // nibbles above 9
    x = __builtin_bswap64(x + 0x3030303030303030u + 7 * letters);  // the highest nibble first
    std::memcpy(p, &x, 8);
    return p + 8;
}

// Formats the lines of a view into one buffer kept from line to line, instead of a string each: a
// line is valid until the next is formatted.
class TLineFormat {
public:
    template <class... A>
    std::string_view operator()(std::string_view fmt, const A&... args) {
        line_.clear();
        platform::FormatTo(line_, fmt, args...);
        return line_;
    }

private:
    std::string line_;
};

// v as eight upper-case hexadecimal digits: Format("%8.8x", v), the program's IntToHex(v, 8).
inline std::string Hex8(uint32_t v) {
    std::string s(8, '0');
    PutHex8(s.data(), v);
    return s;
}

// The last line of a dump that DumpTextLimit ended, naming the file offset where it stopped and the
// limit: a long table may pass it without repeating anything, so the line says only what stopped it.
std::string DumpStoppedLine(int64_t at, int64_t limit);

// A name taken from the file, made safe to become a pane line or a label: every byte below $20
// becomes "?", so it can neither split a line nor add lines to the label file.
std::string SafeName(std::string name);

// A text of the program's own, written in UTF-8 in the source, as code page 932 bytes.
std::string Sjis(std::string_view utf8);

}  // namespace peview
