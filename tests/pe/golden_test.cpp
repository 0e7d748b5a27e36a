// Every dump of every test file against its golden text (tests/pe/golden/NAME.txt): the DOS header,
// the header views, the directory dumps and the section hex dumps, as the viewer's views put them into
// their panes. The viewer's own parts (the open step's status texts, the resource dialog's tree) are
// tests/peview/golden_test.cpp's. Set QDX_UPDATE_GOLDEN=1 to rewrite the golden files from the
// current output, then review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pe/support/dumps.h"
#include "pe/support/fixtures.h"
#include "pe/support/golden.h"

namespace {

std::string Render(const petest::Fixture& f) {
    petest::LoadedPe pe(f.bytes);
    std::string out = "### --dos\r\n" + DumpText(pe, "--dos");
    if (!pe.exe.IsPe()) return out;
    for (const char* view : {"--file-header", "--optional-header", "--directories", "--sections", "--exports", "--imports",
                             "--relocations", "--resources"})
        out += std::string("### ") + view + "\r\n" + DumpText(pe, view);
    const int sections = std::min<int>(pe.parts.ReadNtHeaders().NumberOfSections(), 16);
    for (int i = 1; i <= sections; ++i) {
        const std::string view = "--section " + std::to_string(i);
        out += "### " + view + "\r\n" + DumpText(pe, view);
    }
    return out;
}

// The views this test renders, and those a fixture's statements may name that are the viewer's,
// checked by its golden test.
const std::set<std::string> kViews = [] {
    std::set<std::string> views = {"--dos",     "--file-header", "--optional-header", "--directories", "--sections",
                                   "--exports", "--imports",     "--relocations",     "--resources"};
    for (int i = 1; i <= 16; ++i) views.insert("--section " + std::to_string(i));
    return views;
}();
const std::set<std::string> kViewerViews = {"status", "--resource-tree"};

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesDump) {
    const petest::Fixture& f = petest::FixtureNamed(GetParam());
    ASSERT_FALSE(f.shows.empty() && f.ends.empty()) << f.name << " states nothing that its dumps must show";
    std::set<std::string> stated;
    for (const auto& statement : f.shows) stated.insert(statement.first);
    for (const auto& statement : f.ends) stated.insert(statement.first);
    for (const std::string& view : stated)
        EXPECT_TRUE(kViews.count(view) || kViewerViews.count(view)) << f.name << " states lines of " << view
                                                                    << ", which no golden test renders";
    petest::ExpectGolden(f, Render(f), kViews, std::string(QDX_TEST_DATA) + "/golden/" + f.name + ".txt");
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& f : petest::AllFixtures()) names.push_back(f.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(Names()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
