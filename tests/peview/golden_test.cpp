// Every view of every test file against its golden dump (tests/peview/golden/NAME.txt). Set
// QDX_UPDATE_GOLDEN=1 to rewrite the golden files from the current output, then review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "pe/support/fixtures.h"

namespace {

using peview::TDumpView;

std::string Render(const petest::Fixture& f) {
    peview::TCodeView cv;
    cv.LoadFromBytes(f.bytes);
    peview::TViewerPanes panes;
    peview::TPeViews views(cv, panes);
    std::string out;
    if (!peview::OpenLoadedFile(cv, panes, f.name + ".exe")) {
        out += "### status\r\n" + panes.Status(0) + "\r\n" + panes.Status(1) + "\r\n";
        if (cv.Signature == "MZ") out += "### --dos\r\n" + peview::DumpViewText(cv, panes, views, TDumpView::Dos);
        return out;
    }
    const std::pair<const char*, TDumpView> kViews[] = {
        {"--dos", TDumpView::Dos},
        {"--file-header", TDumpView::FileHeader},
        {"--optional-header", TDumpView::OptionalHeader},
        {"--directories", TDumpView::Directories},
        {"--sections", TDumpView::Sections},
        {"--exports", TDumpView::Exports},
        {"--imports", TDumpView::Imports},
        {"--relocations", TDumpView::Relocations},
        {"--resources", TDumpView::Resources},
    };
    for (const auto& [name, view] : kViews) out += std::string("### ") + name + "\r\n" + DumpViewText(cv, panes, views, view);
    out += "### --resource-tree\r\n" + peview::ResourceTreeText(cv);
    const int sections = std::min<int>(cv.Disassembler.ReadNtHeaders().NumberOfSections(), 16);
    for (int i = 0; i < sections; ++i)
        out += "### --section " + std::to_string(i + 1) + "\r\n" + DumpViewText(cv, panes, views, TDumpView::Section, i);
    return out;
}

class Golden : public testing::TestWithParam<std::string> {};

// The lines of a rendered dump's part "### VIEW" (or "### status").
std::vector<std::string> PartLines(const std::string& dump, const std::string& view) {
    std::vector<std::string> lines;
    bool in = false;
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find("\r\n", at);
        if (end == std::string::npos) end = dump.size();
        const std::string line = dump.substr(at, end - at);
        at = end + 2;
        if (line.rfind("### ", 0) == 0) {
            in = line == "### " + view;
        } else if (in) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_P(Golden, MatchesDump) {
    const petest::Fixture& f = petest::FixtureNamed(GetParam());
    const std::string actual = Render(f);
    // The generator's statements first: a golden file rewritten from a faulty dump fails here.
    ASSERT_FALSE(f.shows.empty() && f.ends.empty()) << f.name << " states nothing that its dumps must show";
    for (const auto& [view, line] : f.shows) {
        const std::vector<std::string> lines = PartLines(actual, view);
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << f.name << " " << view << " lacks: " << line;
    }
    for (const auto& [view, tail] : f.ends) {
        const std::vector<std::string> lines = PartLines(actual, view);
        const size_t from = lines.size() >= tail.size() ? lines.size() - tail.size() : 0;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()), tail)
            << f.name << " " << view << " does not end as stated";
    }
    const std::string path = std::string(QDX_TEST_DATA) + "/golden/" + f.name + ".txt";
    const char* update = std::getenv("QDX_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), actual) << "dump of " << f.name << " differs from " << path;
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& f : petest::AllFixtures()) names.push_back(f.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(Names()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
