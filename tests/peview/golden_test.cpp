// The viewer's parts of every test file against its golden text (tests/peview/golden/NAME.txt): the
// status texts the open step leaves for a file it does not take, and the resource dialog's tree for
// one it does. The dumps themselves are tests/pe/golden_test.cpp's. Set QDX_UPDATE_GOLDEN=1 to rewrite
// the golden files from the current output, then review the diff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/support/fixtures.h"
#include "pe/support/golden.h"
#include "peview/dump_text.h"
#include "peview/pe_model.h"

namespace {

std::string Render(const petest::Fixture& f) {
    peview::TCodeView cv;
    cv.LoadFromBytes(f.bytes);
    peview::TViewerPanes panes;
    if (!peview::OpenLoadedFile(cv, panes, f.name + ".exe"))
        return "### status\r\n" + panes.Status(0) + "\r\n" + panes.Status(1) + "\r\n";
    return "### --resource-tree\r\n" + peview::ResourceTreeText(cv);
}

class ViewerGolden : public testing::TestWithParam<std::string> {};

TEST_P(ViewerGolden, MatchesDump) {
    const petest::Fixture& f = petest::FixtureNamed(GetParam());
    petest::ExpectGolden(f, Render(f), {"status", "--resource-tree"},
                         std::string(QDX_TEST_DATA) + "/golden/" + f.name + ".txt");
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& f : petest::AllFixtures()) names.push_back(f.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ViewerGolden, testing::ValuesIn(Names()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
