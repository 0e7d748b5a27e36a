// The views' effects beyond their text: tab captions, tree nodes, section names, status texts; the
// hex dump line; the shared helpers.
#include <gtest/gtest.h>

#include <random>

#include "pe/common.h"
#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "pe/support/fixtures.h"
#include "pe/support/pe_builder.h"
#include "peview/views.h"

namespace {

using namespace petest;
using peview::TNode;

struct Viewer {
    explicit Viewer(const std::string& bytes) : views(cv, panes) { Open(bytes); }
    void Open(const std::string& bytes) {
        cv.LoadFromBytes(bytes);
        peview::OpenLoadedFile(cv, panes, "t.exe");
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (int i = 0; i < 16; ++i) c.push_back(panes.TabCaption(i));
        return c;
    }
    peview::TCodeView cv;
    peview::TViewerPanes panes;
    peview::TPeViews views;
};

std::string Sections(int n) {
    PeFile pe;
    for (int i = 0; i < n; ++i) pe.sections.emplace_back("S" + std::to_string(i), 0x1000u * (i + 1), 0x10, std::string(16, 'x'));
    return pe.Build();
}

TEST(Views, SectionNamesAndCaptionsDescribeTheFileOnShow) {
    Viewer v(Sections(5));
    v.views.ShowSections();
    v.Open(Sections(3));
    v.views.ShowSections();
    v.views.ShowSectionDump(0, false);
    const auto c = v.Captions();
    EXPECT_EQ(c[2], "S2");
    EXPECT_EQ(c[3], "");
    EXPECT_EQ(c[4], "");
    EXPECT_EQ(v.views.SectionNames[3], "");
    EXPECT_EQ(v.panes.ActiveTab(), 0);
    EXPECT_EQ(v.cv.Disassembler.SegmentMemo, &v.panes.Segm[0]);
    EXPECT_EQ(v.panes.Tree.Children(TNode::Sections).size(), 3u);
    EXPECT_EQ(v.panes.Status(1), "");  // the busy note is gone after the view
}

TEST(Views, TwentySectionsShowSixteen) {
    Viewer v(FixtureNamed("sections20").bytes);
    v.views.ShowSections();
    EXPECT_EQ(v.views.SectionNames[3], "LONGNAME");  // all 8 name bytes
    EXPECT_EQ(v.Captions()[15], "S15");
    EXPECT_EQ(v.panes.Tree.Children(TNode::Sections).size(), 16u);
    v.views.ShowSections();  // a second time adds no nodes
    EXPECT_EQ(v.panes.Tree.Children(TNode::Sections).size(), 16u);
}

TEST(Views, DataDirectoryCaptionsAndNodes) {
    Viewer v(FixtureNamed("basic_exe").bytes);
    v.views.ShowDataDirectory();
    auto c = v.Captions();
    EXPECT_EQ(c[1], "IMPORT");
    EXPECT_EQ(c[2], "RESOURCE");
    EXPECT_EQ(c[5], "BASERELOC");
    EXPECT_EQ(c[12], "");  // a directory without a name
    for (TNode n : {TNode::CodeBase, TNode::Import, TNode::Resource, TNode::ResourceDetail, TNode::Relocation})
        EXPECT_TRUE(v.panes.Tree.Has(n)) << static_cast<int>(n);
    EXPECT_FALSE(v.panes.Tree.Has(TNode::Export));
    EXPECT_EQ(v.panes.Tree.Get(TNode::ResourceDetail)->parent, TNode::Resource);
    EXPECT_EQ(v.panes.Tree.Get(TNode::Import)->image, 1);

    // Five directories listed: the relocation directory that follows is neither named nor dumped.
    Viewer five(FixtureNamed("ordinal_only_exports").bytes);
    five.views.ShowDataDirectory();
    EXPECT_EQ(five.panes.Struct.Count(), 2 + 5);
    EXPECT_EQ(five.Captions()[5], "");
    EXPECT_FALSE(five.panes.Tree.Has(TNode::Relocation));
    five.views.ShowRelocations();
    EXPECT_TRUE(five.panes.Segm[5].Empty());
    // Exports are dumped, but with no names there is no ExportEntry node.
    five.views.ShowExports();
    EXPECT_FALSE(five.panes.Segm[0].Empty());
    EXPECT_FALSE(five.panes.Tree.Has(TNode::ExportEntry));
}

TEST(Views, SizeOfCodeZeroHidesCodeBaseAndExport) {
    PeFile pe;
    pe.size_of_code = 0;
    const std::string e = BuildExports(0x3000, "A.dll", 1, {0x1000}, {{"F", 0}});
    pe.sections = {Section(".text", 0x1000, 0x10, std::string(16, 'x'), 0x60000020), Section(".edata", 0x3000, 0, e)};
    pe.SetDirectory(0, 0x3000, static_cast<uint32_t>(e.size()));
    Viewer v(pe.Build());
    v.views.ShowDataDirectory();
    EXPECT_FALSE(v.panes.Tree.Has(TNode::CodeBase));
    EXPECT_FALSE(v.panes.Tree.Has(TNode::Export));
    v.views.ShowExports();  // the dump itself is still available
    EXPECT_TRUE(v.panes.Tree.Has(TNode::ExportEntry));
}

TEST(Views, FileHeaderNotes) {
    PeFile pe;
    pe.characteristics = 0x2103;
    Viewer v(pe.Build());
    v.views.ShowFileHeader();
    ASSERT_EQ(v.panes.EtcMemo.Count(), 3);
    EXPECT_EQ(v.panes.EtcMemo.Line(0), peview::Sjis("◆リロケーションはありません。"));
    EXPECT_EQ(v.panes.EtcMemo.Line(0).substr(0, 2), "\x81\x9F");  // code page 932 bytes
    EXPECT_EQ(v.panes.EtcMemo.Line(2), peview::Sjis("◆ダイナミックリンクライブラリ"));
}

TEST(Views, OpenStatusTexts) {
    struct Case {
        const char* fixture;
        const char* status0;
        const char* status1;
        size_t nodes;
    } cases[] = {
        {"basic_exe", "", "", 7},
        {"not_mz", "---", "*** Not Exe File Error ***", 0},
        {"ne_exe", "2", "fatal:unknown executable format!", 3},
    };
    for (const auto& c : cases) {
        Viewer v(FixtureNamed(c.fixture).bytes);
        EXPECT_EQ(v.panes.Status(0), c.status0) << c.fixture;
        EXPECT_EQ(v.panes.Status(1), c.status1) << c.fixture;
        EXPECT_EQ(v.panes.Tree.Nodes().size(), c.nodes) << c.fixture;
    }
}

// ---- section hex dump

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
