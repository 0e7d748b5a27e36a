// The views' effects beyond their text: tab captions, tree nodes, section names, status texts. Their
// text is the PE reader's dumps' (tests/pe).
#include <gtest/gtest.h>

#include "pe/common.h"
#include "pe/support/fixtures.h"
#include "pe/support/pe_builder.h"
#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "peview/views.h"

namespace {

using namespace petest;
using peview::TNode;

// Opens a file on construction, so a test starts where a user would after opening it, with no view
// shown yet.
struct Viewer {
    explicit Viewer(const std::string& bytes) : views(cv, panes) { Open(bytes); }
    // Can be called again on the same viewer, which is how a test checks what one file leaves
    // behind for the next. The bytes must be loaded before OpenLoadedFile works on cv.
    void Open(const std::string& bytes) {
        cv.LoadFromBytes(bytes);
        peview::OpenLoadedFile(cv, panes, "t.exe");
    }
    // A snapshot of the 16 tabs; a test has to take it after the views whose captions it checks.
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (int i = 0; i < 16; ++i) c.push_back(panes.TabCaption(i));
        return c;
    }
    // Members are constructed in the order declared, so cv and panes must stay above views, which
    // is constructed from them.
    peview::TCodeView cv;
    peview::TViewerPanes panes;
    peview::TPeViews views;
};

// Sections S0, S1 and so on, one page apart from 0x1000, each with 16 bytes of data.
std::string Sections(int n) {
    PeFile pe;
    for (int i = 0; i < n; ++i) pe.sections.emplace_back("S" + std::to_string(i), 0x1000u * (i + 1), 0x10, std::string(16, 'x'));
    return pe.Build();
}

TEST(Views, SectionNamesAndCaptionsDescribeTheFileOnShow) {
    Viewer v(Sections(5));
    v.views.ShowSections();
    // Going from five sections to three leaves S3 and S4 without a successor, so their captions
    // and names must be cleared, not merely overwritten.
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
    // Sections S16 to S19 have no tab and, as the node count shows, no tree node either.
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
    // The fixture does set directory 12, so the empty caption comes from the missing name and not
    // from an empty directory.
    EXPECT_EQ(c[12], "");  // a directory without a name
    for (TNode n : {TNode::CodeBase, TNode::Import, TNode::Resource, TNode::ResourceDetail, TNode::Relocation})
        EXPECT_TRUE(v.panes.Tree.Has(n)) << static_cast<int>(n);
    // The fixture leaves directory 0 unset, so there is nothing to export.
    EXPECT_FALSE(v.panes.Tree.Has(TNode::Export));
    EXPECT_EQ(v.panes.Tree.Get(TNode::ResourceDetail)->parent, TNode::Resource);
    EXPECT_EQ(v.panes.Tree.Get(TNode::Import)->image, 1);

    // Five directories listed: the relocation directory that follows is neither named nor dumped.
    Viewer five(FixtureNamed("ordinal_only_exports").bytes);
    five.views.ShowDataDirectory();
    // Two lines and one for each of the five directories counted in the header.
    EXPECT_EQ(five.panes.Struct.Count(), 2 + 5);
    EXPECT_EQ(five.Captions()[5], "");
    EXPECT_FALSE(five.panes.Tree.Has(TNode::Relocation));
    // Called directly, without its tree node, the view must still respect the directory count; the
    // fixture fills in entry 5 to test this.
    five.views.ShowRelocations();
    EXPECT_TRUE(five.panes.Segm[5].Empty());
    // Exports are dumped, but with no names there is no ExportEntry node.
    five.views.ShowExports();
    EXPECT_FALSE(five.panes.Segm[0].Empty());
    EXPECT_FALSE(five.panes.Tree.Has(TNode::ExportEntry));
}

// The file has a usable export directory with one name, so the missing Export node is not for want
// of exports.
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
    // One exported name, "F", is enough for this node, unlike the file above that exports by
    // ordinal only.
    EXPECT_TRUE(v.panes.Tree.Has(TNode::ExportEntry));
}

TEST(Views, FileHeaderNotes) {
    PeFile pe;
    // 0x2103 sets bit 0x0001, relocations stripped, which the first note reports, and bit 0x2000,
    // a DLL, which the last one reports.
    pe.characteristics = 0x2103;
    Viewer v(pe.Build());
    v.views.ShowFileHeader();
    // An assertion that ends the test, so the lines below are not asked for when there are fewer.
    ASSERT_EQ(v.panes.EtcMemo.Count(), 3);
    EXPECT_EQ(v.panes.EtcMemo.Line(0), peview::Sjis("◆リロケーションはありません。"));
    // Compared with raw bytes, because a wrong conversion in Sjis could affect both sides of the
    // check above and go unnoticed.
    EXPECT_EQ(v.panes.EtcMemo.Line(0).substr(0, 2), "\x81\x9F");  // code page 932 bytes
    EXPECT_EQ(v.panes.EtcMemo.Line(2), peview::Sjis("◆ダイナミックリンクライブラリ"));
}

// Checks the state straight after opening, before any view runs, so the node counts are those
// OpenLoadedFile leaves. A file without the MZ mark gets no nodes, while one that fails only at
// its second header still gets three.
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
        // A fresh viewer for each case, so no status text or node carries over from the file
        // before.
        Viewer v(FixtureNamed(c.fixture).bytes);
        EXPECT_EQ(v.panes.Status(0), c.status0) << c.fixture;
        EXPECT_EQ(v.panes.Status(1), c.status1) << c.fixture;
        EXPECT_EQ(v.panes.Tree.Nodes().size(), c.nodes) << c.fixture;
    }
}

}  // namespace
