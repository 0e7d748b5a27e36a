// Quendrix's settings against the registry: defaults, the guarded reads, and what a save writes.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "workbench/settings.h"

namespace {

using platform::MemoryRegistryStore;
using platform::RegistryValues;
using workbench::TRegistory;

// Runs TRegistory against a MemoryRegistryStore, so no real registry is touched. The load tests
// fill kKey with typed values, or leave it out, then compare the public fields after Load. They
// keep apart a missing key, a missing value and a value of the wrong type. The save tests inspect
// the store itself after Save.
const std::string kKey = "Software\\Corvane\\Quendrix30";

struct Sizes {
    int32_t source, output, script;
};

struct SizeCase {
    const char* name;
    RegistryValues values;
    Sizes expected;
};

class SizesTest : public testing::TestWithParam<SizeCase> {};

// Load takes the sizes in the order source, output, script and stops at the first that is missing
// or not an integer. That one and those after it stay at 250: output_missing stores ScriptHeight
// 90 yet expects {300, 250, 250}.
TEST_P(SizesTest, FirstBadSizeEndsTheSizes) {
    MemoryRegistryStore store;
    store.keys[kKey] = GetParam().values;
    TRegistory s;
    s.Load(store);
    EXPECT_EQ(s.SourceWidth, GetParam().expected.source);
    EXPECT_EQ(s.OutputWidth, GetParam().expected.output);
    EXPECT_EQ(s.ScriptHeight, GetParam().expected.script);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SizesTest,
    testing::Values(
        SizeCase{"all", {{"SourceWidth", 1}, {"OutputWidth", 2}, {"ScriptHeight", 3}}, {1, 2, 3}},
        SizeCase{"only_source", {{"SourceWidth", 300}}, {300, 250, 250}},
        SizeCase{"output_missing", {{"SourceWidth", 300}, {"ScriptHeight", 90}}, {300, 250, 250}},
        SizeCase{"source_a_string", {{"SourceWidth", std::string("9")}, {"OutputWidth", 2}}, {250, 250, 250}},
        SizeCase{"script_a_string", {{"SourceWidth", 1}, {"OutputWidth", 2}, {"ScriptHeight", std::string("x")}},
                 {1, 2, 250}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, MissingKeyKeepsEveryDefault) {
    MemoryRegistryStore store;
    TRegistory s;
    // Moved off its default, so the check shows that Load puts the default back even without a
    // key.
    s.Source = "changed";
    s.Load(store);
    EXPECT_EQ(s.Source, "C:\\");
    EXPECT_EQ(s.SourceType, 1);
    EXPECT_EQ(s.ExecScript, "C:\\*.*");
    EXPECT_EQ(s.Quick[9], "C:\\");
    EXPECT_EQ(s.Hint[0], "");
    EXPECT_EQ(s.ScriptHeight, 250);
}

TEST(Settings, MissingStringsEmptyTheirFields) {
    MemoryRegistryStore store;
    // One value makes the key exist; absent strings then load as empty, not as their defaults.
    store.keys[kKey] = {{"SourceWidth", 300}};
    TRegistory s;
    s.Load(store);
    EXPECT_EQ(s.Source, "");
    EXPECT_EQ(s.ExecScript, "");
    EXPECT_EQ(s.Quick[3], "");
    EXPECT_EQ(s.UtilFile, "");
    EXPECT_EQ(s.SourceType, 1);  // an integer keeps its default
}

TEST(Settings, BadValuesDoNotEndTheStartUp) {
    MemoryRegistryStore store;
    // Source and SourceType hold the wrong types, yet the values after them must still load.
    store.keys[kKey] = {{"Source", 5}, {"SourceType", std::string("2")}, {"Output", std::string("D:\\out")},
                        {"Quick4", std::string("D:\\q.txt")}};
    TRegistory s;
    s.Load(store);
    EXPECT_EQ(s.SourceType, 1);
    EXPECT_EQ(s.Output, "D:\\out");
    EXPECT_EQ(s.Quick[4], "D:\\q.txt");
}

TEST(Settings, SaveWritesAllValuesAndLoadsBack) {
    MemoryRegistryStore store;
    TRegistory s;
    s.Hint[2] = "\x83\x71\x83\x93\x83\x67";  // a tool tip in code page 932
    s.OutputWidth = 123;
    s.Save(store);
    // Grows with each value added to Save.
    ASSERT_EQ(store.keys[kKey].size(), 29u);
    EXPECT_EQ(store.keys[kKey]["SourceType"], platform::RegistryValue(int32_t{1}));
    TRegistory back;
    back.Load(store);
    EXPECT_EQ(back.Hint[2], s.Hint[2]);
    EXPECT_EQ(back.OutputWidth, 123);
    EXPECT_EQ(back.ExecScript, "C:\\*.*");
}

TEST(Settings, RefusedKeyWritesNothing) {
    MemoryRegistryStore store;
    // A refused key must not be left behind even as an empty entry.
    store.refused.insert(kKey);
    TRegistory().Save(store);
    EXPECT_TRUE(store.keys.empty());
}

}  // namespace
