// Files made to be slow cost work bounded by their size: the work is counted (thunks read by the
// import index and the bytes it keeps, entries read by the resource tree, lines written by the
// dumps), never timed.
#include <gtest/gtest.h>

#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "peview/resource_viewer.h"
#include "pe/support/slow_files.h"

namespace {

using peview::TDumpView;

constexpr uint32_t kSize = 1u << 20;

struct Viewer {
    explicit Viewer(const std::string& bytes) : views(cv, panes) {
        cv.LoadFromBytes(bytes);
        opened = peview::OpenLoadedFile(cv, panes, "slow.exe");
    }
    peview::TCodeView cv;
    peview::TViewerPanes panes;
    peview::TPeViews views;
    bool opened = false;
};

// The import index's bound of steps for a file.
uint64_t IndexBound(const std::string& bytes) {
    return peview::TImportsPart::kIndexStepsAllowance + peview::TImportsPart::kIndexStepsPerDword * (bytes.size() / 4);
}

std::string LastLine(const std::string& text) {
    const size_t end = text.size() >= 2 ? text.size() - 2 : 0;  // before the final CR LF
    const size_t start = text.rfind("\r\n", end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}

TEST(SlowFiles, OpeningAndTheViewsBuildNoNameIndex) {
    // The import-name index and the export-name map are the listing's: opening and every view leave
    // them unbuilt.
    for (const std::string& bytes : {petest::ShiftedImportTables(kSize, false).bytes, petest::ManyExportNames(kSize, 1)}) {
        Viewer v(bytes);
        ASSERT_TRUE(v.opened);
        for (TDumpView view : {TDumpView::Dos, TDumpView::FileHeader, TDumpView::OptionalHeader, TDumpView::Directories,
                               TDumpView::Sections, TDumpView::Exports, TDumpView::Relocations, TDumpView::Resources})
            peview::DumpViewText(v.cv, v.panes, v.views, view);
        EXPECT_EQ(v.cv.Disassembler.Imports.IndexSteps(), 0u);
        EXPECT_FALSE(v.cv.Disassembler.Exports.NameMapBuilt());
    }
}

TEST(SlowFiles, ImportIndexKeepsNoNames) {
    // Every thunk names another offset of one run of 'R's: each name is 256 bytes of the file, and
    // the index keeps where it lies, a few bytes a slot.
    const auto slow = petest::ImportNamesInOneRun(kSize);
    Viewer v(slow.bytes);
    const auto& imports = v.cv.Disassembler.Imports;
    std::string name;
    ASSERT_TRUE(imports.FindImportName(slow.first_slot + 4 * (slow.table_entries - 1), &name));
    EXPECT_EQ(name, "RUN." + std::string(256, 'R'));
    EXPECT_LE(imports.IndexSteps(), IndexBound(slow.bytes) + 1);
    EXPECT_LE(imports.IndexBytes(), 16 * slow.bytes.size());  // 256 bytes of names a slot would be 64 times
}

TEST(SlowFiles, ImportIndexReadsEachSharedRunOnce) {
    // The walks meet at the same slots: each thunk is read once, and every slot gets its name.
    const auto slow = petest::ShiftedImportTables(kSize, true);
    Viewer v(slow.bytes);
    const auto& imports = v.cv.Disassembler.Imports;
    std::string name;
    ASSERT_TRUE(imports.FindImportName(slow.first_slot, &name));
    EXPECT_EQ(name, "SLOW.Same");
    EXPECT_LE(imports.IndexSteps(), uint64_t{slow.descriptors} * 2 + slow.table_entries + 2);
    for (uint32_t k : {1u, slow.table_entries / 2, slow.table_entries - 1}) {
        EXPECT_TRUE(imports.FindImportName(slow.first_slot + 4 * k, &name)) << k;
    }
    EXPECT_FALSE(imports.FindImportName(slow.first_slot + 4 * slow.table_entries, &name));
}

TEST(SlowFiles, ImportIndexStopsGrowingAtItsBound) {
    // Every walk crosses the table at other slots: the index ends after its bound of thunk reads.
    const auto slow = petest::ShiftedImportTables(kSize, false);
    Viewer v(slow.bytes);
    const auto& imports = v.cv.Disassembler.Imports;
    std::string name;
    ASSERT_TRUE(imports.FindImportName(slow.first_slot, &name));
    EXPECT_EQ(name, "SLOW.Same");
    const uint64_t bound = IndexBound(slow.bytes);
    EXPECT_LE(imports.IndexSteps(), bound + 1);
    EXPECT_GT(imports.IndexSteps(), bound - 1);  // today's walk would go on for ~slots x descriptors
    // The first walk, which names the whole table, is complete.
    EXPECT_TRUE(imports.FindImportName(slow.first_slot + 4 * (slow.table_entries - 1), &name));
}

TEST(SlowFiles, DumpsEndAtTheirTextLimitSayingWhere) {
    struct Case {
        const char* what;
        std::string bytes;
        TDumpView view;
    };
    const Case cases[] = {
        {"imports, one first slot", petest::ShiftedImportTables(kSize, false).bytes, TDumpView::Imports},
        {"imports, shifted slots", petest::ShiftedImportTables(kSize, true).bytes, TDumpView::Imports},
        {"resources", petest::OverlappingResourceDirectories(kSize), TDumpView::Resources},
        {"exports", petest::ManyExportNames(kSize), TDumpView::Exports},
        {"relocations", petest::LongRelocationBlock(kSize), TDumpView::Relocations},
    };
    for (const Case& c : cases) {
        Viewer v(c.bytes);
        const std::string text = peview::DumpViewText(v.cv, v.panes, v.views, c.view);
        const int64_t limit = peview::DumpTextLimit(static_cast<int64_t>(c.bytes.size()));
        // the limit, one more line, the closing lines of the open resource levels and the last line
        EXPECT_LE(static_cast<int64_t>(text.size()), limit + 4096) << c.what;
        EXPECT_GE(static_cast<int64_t>(text.size()), limit) << c.what;
        EXPECT_EQ(LastLine(text).rfind("*** stopped at ", 0), 0u) << c.what << ": " << LastLine(text);
        // what stopped it: the text's length, never a claim about the directory
        EXPECT_NE(LastLine(text).find(": more than " + std::to_string(limit) + " bytes of text ***"), std::string::npos)
            << c.what << ": " << LastLine(text);
    }
}

TEST(SlowFiles, ResourceTreeReadsEntriesBoundedByTheFile) {
    // Three nodes, and entries without nodes that a walk would follow 65534 x 65534 x 65534 times: the
    // build reads its bound of entries and says where it stopped, under the node being filled.
    const std::string bytes = petest::NodelessResourceTree(kSize);
    Viewer v(bytes);
    const uint32_t rva = v.cv.Disassembler.ReadNtHeaders().Directory(2).VirtualAddress;
    peview::TResourceViewer tree(v.cv.Stream, v.cv.Disassembler.RvaToFileOffset(rva), rva);
    tree.FormShow();
    EXPECT_TRUE(tree.Truncated());
    EXPECT_EQ(tree.Visits(), peview::TResourceViewer::VisitLimit(static_cast<int64_t>(bytes.size())) + 1);
    const std::string text = peview::ResourceTreeText(v.cv);
    EXPECT_EQ(text.substr(0, text.find("  ***")), "ResourceTabale\r\n  3(ICON)\r\n    1\r\n    ");
    EXPECT_EQ(LastLine(text).rfind("      *** stopped at ", 0), 0u) << LastLine(text);
    EXPECT_NE(LastLine(text).find(": more than "), std::string::npos);
}

TEST(SlowFiles, ExportNameMapStopsAtItsBound) {
    // Every name entry names one 255-byte name: the map keeps about twice the file's size of names.
    const std::string bytes = petest::ManyExportNames(kSize);
    Viewer v(bytes);
    const auto& names = v.cv.Disassembler.Exports.NameMap();
    const int64_t entry = 255 + 2;  // the name, "." and the ordinal
    EXPECT_LE(names.Count(), (2 * static_cast<int64_t>(bytes.size()) + 65536) / entry + 1);
    EXPECT_GT(names.Count(), 0);
}

TEST(SlowFiles, ListingOfSixtyFourKilobytes) {
    // 64 KB of calls through the slots: the first lookup builds the index within its bound, and every
    // call after it is named by one lookup.
    const auto slow = petest::ShiftedImportTables(kSize, false);
    Viewer v(slow.bytes);
    auto& dis = v.cv.Disassembler;
    platform::TextModel pane;
    dis.OutputMemo = &pane;
    const int32_t code = dis.RvaToFileOffset(0x1000);
    dis.Disassemble(code, 0x401000, 0x10000);
    EXPECT_LE(dis.Imports.IndexSteps(), IndexBound(slow.bytes) + 1);
    EXPECT_EQ(pane.Line(8), "00401000 FF1584654600       call    dword ptr [SLOW.Same]");
    EXPECT_EQ(pane.Line(8 + 0x10000 / 6 - 1), "00410FF6 FF1528104700       call    dword ptr [SLOW.Same]");
}

}  // namespace
