// Files made to be slow cost the viewer's own parts work bounded by their size: the resource
// dialog's tree counts the entries it reads, and the listing the import lookups it makes; never timed.
// The PE reader's are in tests/pe/slow_files_test.cpp.
#include <gtest/gtest.h>

#include "pe/support/slow_files.h"
#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "peview/resource_viewer.h"
#include "platform/text_model.h"

namespace {

constexpr uint32_t kSize = 1u << 20;

struct Viewer {
    explicit Viewer(const std::string& bytes) {
        cv.LoadFromBytes(bytes);
        cv.Attach();
    }
    peview::TCodeView cv;
};

std::string LastLine(const std::string& text) {
    const size_t end = text.size() >= 2 ? text.size() - 2 : 0;  // before the final CR LF
    const size_t start = text.rfind("\r\n", end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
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
    EXPECT_LE(dis.Imports.IndexSteps(), peview::TImportsPart::kIndexStepsAllowance +
                                             peview::TImportsPart::kIndexStepsPerDword * (slow.bytes.size() / 4) + 1);
    EXPECT_EQ(pane.Line(8), "00401000 FF1584654600       call    dword ptr [SLOW.Same]");
    EXPECT_EQ(pane.Line(8 + 0x10000 / 6 - 1), "00410FF6 FF1528104700       call    dword ptr [SLOW.Same]");
}

}  // namespace
