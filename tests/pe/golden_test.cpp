// Every dump of every test file against its golden text (tests/pe/golden/NAME.txt): the DOS header,
// the header views, the directory dumps and the section hex dumps, as the viewer's views put them into
// their panes. The viewer's own parts (the open step's status texts, the resource dialog's tree) are
// tests/peview/golden_test.cpp's. Set QDX_UPDATE_GOLDEN=1 to rewrite the golden files from the
// current output, then review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "pe/components.h"
#include "pe/header_dumps.h"
#include "pe/pe_file.h"
#include "pe/support/fixtures.h"
#include "pe/support/golden.h"
#include "platform/text_model.h"

namespace {

using peview::TMemoWriter;

// The text of the panes a dump writes: the main pane, then the notes pane below it.
std::string Panes(const std::function<void(TMemoWriter& main, TMemoWriter& notes)>& write) {
    platform::TextModel main;
    platform::TextModel notes;
    {
        TMemoWriter main_out(&main);
        TMemoWriter notes_out(&notes);
        write(main_out, notes_out);
    }
    return main.Text() + notes.Text();
}

// The text of a directory's dump (nothing when the header does not list it).
std::string DirectoryDump(peview::TComponents& parts, int i,
                          const std::function<void(platform::TextModel* memo)>& show_in) {
    if (!peview::HasDirectory(parts.ReadNtHeaders(), i)) return {};
    platform::TextModel memo;
    show_in(&memo);
    return memo.Text();
}

std::string Render(const petest::Fixture& f) {
    peview::TExe exe;
    exe.LoadFromBytes(f.bytes);
    std::string out = "### --dos\r\n" + Panes([&](TMemoWriter& o, TMemoWriter&) {
        for (const auto& line : exe.DosDump) o.Add(line);
    });
    if (!exe.IsPe()) return out;
    peview::TComponents parts;
    parts.Attach(&exe.Stream, exe.PeOffset);
    const peview::NtHeaders nt = parts.ReadNtHeaders();
    const std::pair<const char*, std::function<std::string()>> kViews[] = {
        {"--file-header", [&] { return Panes([&](auto& o, auto& n) { DumpFileHeader(nt, exe.PeOffset, o, n); }); }},
        {"--optional-header", [&] { return Panes([&](auto& o, auto&) { DumpOptionalHeader(nt, exe.PeOffset, o); }); }},
        {"--directories", [&] { return Panes([&](auto& o, auto& n) { DumpDataDirectory(nt, o, n); }); }},
        {"--sections", [&] { return Panes([&](auto& o, auto&) { DumpSections(parts, o); }); }},
        {"--exports", [&] { return DirectoryDump(parts, 0, [&](auto* m) { parts.Exports.ShowIn(m); }); }},
        {"--imports", [&] { return DirectoryDump(parts, 1, [&](auto* m) { parts.Imports.ShowIn(m); }); }},
        {"--relocations", [&] { return DirectoryDump(parts, 5, [&](auto* m) { parts.Relocations.ShowIn(m); }); }},
        {"--resources", [&] { return DirectoryDump(parts, 2, [&](auto* m) { parts.Resources.ShowIn(m); }); }},
    };
    for (const auto& [name, dump] : kViews) out += std::string("### ") + name + "\r\n" + dump();
    const int sections = std::min<int>(nt.NumberOfSections(), 16);
    for (int i = 0; i < sections; ++i) {
        platform::TextModel memo;
        parts.SegmentMemo = &memo;
        parts.DumpSectionNumber(i);
        out += "### --section " + std::to_string(i + 1) + "\r\n" + memo.Text();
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
