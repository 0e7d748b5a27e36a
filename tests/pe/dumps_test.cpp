// The section hex dump's lines and the helpers the dumps share: name tables, time stamps, safe names.
#include <gtest/gtest.h>

#include <random>

#include "pe/common.h"
#include "pe/components.h"
#include "pe/host.h"
#include "platform/text_model.h"

namespace {

std::string Line16(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    s.resize(16, '.');
    return s;
}

TEST(HexDump, CharacterPart) {
    struct Case {
        std::string bytes;
        std::string chars;
    } cases[] = {
        {Line16({0x81, 0x20}), ". " + std::string(14, '.')},                   // lead byte without trail
        {Line16({0x0A}), std::string(16, '.')},                                 // control byte
        {Line16({0xB1}), "\xB1" + std::string(15, '.')},                        // half-width katakana
        {Line16({0x82, 0xA0}), "\x82\xA0" + std::string(14, '.')},              // a double-byte pair
        {Line16({0x7F, 0xFF, 0xE0, 0x20}), ".." ". " + std::string(12, '.')},     // E0 20: lead then no trail
        {Line16({0x9F, 0xE0}), "\x9F\xE0" + std::string(14, '.')},             // 9F E0: a pair
        {std::string(15, 'a') + "\x82", std::string(15, 'a')},                 // a lead byte left at the end is dropped
        {std::string(14, 'a') + "\x82\xA0", std::string(14, 'a') + "\x82\xA0"},  // a pair that ends the line
        {std::string(14, 'a') + "\x82\x7F", std::string(16, 'a').replace(14, 2, "..")},  // 82 7F: no pair
    };
    for (const auto& c : cases) {
        peview::TComponents parts;
        peview::TFileBytes f;
        f.Assign(c.bytes);
        parts.Attach(&f, 0);
        const std::string line = parts.HexDumpLine(0);
        EXPECT_EQ(line.substr(48), c.chars) << line;
    }
}

// Lines of lead bytes, trail bytes and others in every mix against the rule taken a byte at a time:
// a lead byte and a trail byte after it show as they are, a lead byte with any other byte after it
// shows both in printable form, a lead byte left at the end is dropped.
TEST(HexDump, CharacterPartFollowsTheRuleByteByByte) {
    const uint8_t alphabet[] = {0x81, 0x9F, 0xE0, 0xEF, 0x40, 0x7E, 0x80, 0xFC, 0xF0, 0xA1, 'a', 0x0A, 0x7F};
    std::mt19937 rng(7);
    for (int n = 0; n < 20000; ++n) {
        std::string bytes;
        for (int i = 0; i < 16; ++i) bytes += static_cast<char>(alphabet[rng() % sizeof alphabet]);
        std::string expected;
        for (size_t i = 0; i < 16; ++i) {
            const auto v = static_cast<uint8_t>(bytes[i]);
            if (!peview::IsSjisLeadByte(v)) {
                expected += peview::PrintableChar(v);
            } else if (i + 1 < 16) {
                const auto next = static_cast<uint8_t>(bytes[++i]);
                const bool pair = peview::IsSjisTrailByte(next);
                expected += pair ? static_cast<char>(v) : peview::PrintableChar(v);
                expected += pair ? static_cast<char>(next) : peview::PrintableChar(next);
            }
        }
        peview::TComponents parts;
        peview::TFileBytes f;
        f.Assign(bytes);
        parts.Attach(&f, 0);
        ASSERT_EQ(parts.HexDumpLine(0).substr(48), expected) << n;
    }
}

TEST(HexDump, HexPartAndLineCounts) {
    peview::TComponents parts;
    peview::TFileBytes f;
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i + 0x41);
    f.Assign(bytes);
    parts.Attach(&f, 0);
    EXPECT_EQ(parts.HexDumpLine(0).substr(0, 12), "41 42 43 44 ");
    parts.LongWord = true;
    EXPECT_EQ(parts.HexDumpLine(0).substr(0, 36), "44434241 48474645 4C4B4A49 504F4E4D ");
    parts.LongWord = false;
    // Past the end of the file the bytes read as zeros.
    EXPECT_EQ(parts.HexDumpLine(32).substr(0, 48), "61 62 63 64 65 66 67 68 00 00 00 00 00 00 00 00 ");
    struct Case {
        int64_t offset;
        int32_t size;
        int lines;  // header included
    } cases[] = {
        {0, 17, 3},          // VirtualSize 17: two lines
        {0, 0, 1},           // header only
        {0, INT32_MIN, 1},   // high bit set: header only
        {0, 0x7FFFFFF0, 4},  // ends at the end of the file
        {100, 16, 1},        // starts past the end
    };
    for (const auto& c : cases) {
        platform::TextModel memo;
        parts.SegmentMemo = &memo;
        parts.DumpSection(c.offset, c.size, 0x401000);
        EXPECT_EQ(memo.Count(), c.lines) << c.size;
    }
    platform::TextModel memo;
    parts.SegmentMemo = &memo;
    parts.DumpSection(0, 17, 0x401000);
    EXPECT_EQ(memo.Line(0), "Position Address    Hex Dump                                        String");
    EXPECT_EQ(memo.Line(2).substr(0, 20), "00000010 00401010   ");
}

TEST(HexDump, EscapeEndsAfterTheLineInProgress) {
    struct Always : peview::TViewerHost {
        bool EscapeHeld() override { return true; }
    } host;
    peview::TComponents parts;
    peview::TFileBytes f;
    f.Assign(std::string(64, 'x'));
    parts.Attach(&f, 0);
    parts.Host = &host;
    platform::TextModel memo;
    parts.SegmentMemo = &memo;
    parts.DumpSection(0, 64, 0);
    EXPECT_EQ(memo.Count(), 2);
}

// ---- helpers

TEST(Common, TimeDateStamps) {
    struct Case {
        uint32_t stamp;
        const char* text;
    } cases[] = {
        {0, "1969/12/31 16:00:00"},
        {8 * 3600, "1970/01/01"},               // exactly midnight: no time
        {0x80000000u, "1901/12/13 12:45:52"},   // read as signed: before 1970
        {0xFFFFFFFFu, "1969/12/31 15:59:59"},
        {0x7FFFFFFFu, "2038/01/18 19:14:07"},
        {951782400 + 8 * 3600, "2000/02/29"},  // a leap day
    };
    for (const auto& c : cases) EXPECT_EQ(peview::FormatTimeDateStamp(c.stamp), c.text) << c.stamp;
}

TEST(Common, NameTables) {
    EXPECT_EQ(peview::SubsystemName(9), "Native");
    EXPECT_EQ(peview::MachineName(0x8664), "Unknown CPU");
    EXPECT_EQ(peview::MachineName(0x1C0), "ARM");
    EXPECT_EQ(peview::RelocationTypeName(10), "unknown");
    EXPECT_EQ(peview::ResourceTypeName(14), "GROOP ICON");
    EXPECT_EQ(peview::ResourceTypeName(11), "?");
    EXPECT_EQ(peview::ResourceTypeName(24), "?");
    EXPECT_EQ(peview::DataDirectoryName(8), "GLOBALPTR(Mips GP reg)");
    EXPECT_EQ(peview::SafeName(std::string("a\r\nb\x1F\x7F", 6)), "a??b?\x7F");
}

}  // namespace
