// CorvexPalvero's settings: the reading order in which the first missing value stops the load, the
// registry error of a value of the wrong type, and the save.
#include <gtest/gtest.h>

#include "peview/settings.h"
#include "platform/registry.h"

namespace {

using platform::MemoryRegistryStore;
using platform::RegistryValues;
using peview::TRegistory;

const std::string kKey = "Software\\Corvane\\CorvexPalvero5";

RegistryValues AllValues() {
    return {{"MapFile", std::string("C:\\a.map")}, {"Dialogfilter", 2}, {"LongWord", 1},
            {"FilterMode", 0}, {"UpperMode", 1}, {"IasmAddress", 0x401000},
            {"CommentMode", 1}, {"TargetPath", std::string("C:\\a.exe")}};
}

TEST(PeviewSettings, EveryValueRead) {
    MemoryRegistryStore store;
    store.keys[kKey] = AllValues();
    TRegistory s;
    std::string error;
    EXPECT_EQ(s.Load(store, &error), 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.MapFile, "C:\\a.map");
    EXPECT_EQ(s.Dialogfilter, 2);
    EXPECT_TRUE(s.LongWord);
    EXPECT_FALSE(s.FilterMode);
    EXPECT_TRUE(s.UpperMode);
    EXPECT_EQ(s.IasmAddress, 0x401000);
    EXPECT_TRUE(s.CommentMode);
    EXPECT_EQ(s.TargetPath, "C:\\a.exe");
}

TEST(PeviewSettings, MissingKey) {
    MemoryRegistryStore store;
    TRegistory s;
    EXPECT_EQ(s.Load(store), 1);
    EXPECT_TRUE(s.FilterMode);
    EXPECT_EQ(s.IasmAddress, 0);
}

TEST(PeviewSettings, FirstMissingValueEndsTheReading) {
    // every value but LongWord: the two before it are read, the rest keep their defaults
    MemoryRegistryStore store;
    store.keys[kKey] = AllValues();
    store.keys[kKey].erase("LongWord");
    TRegistory s;
    EXPECT_EQ(s.Load(store), 2);
    EXPECT_EQ(s.MapFile, "C:\\a.map");
    EXPECT_EQ(s.Dialogfilter, 2);
    EXPECT_FALSE(s.LongWord);
    EXPECT_TRUE(s.FilterMode);
    EXPECT_FALSE(s.UpperMode);
    EXPECT_EQ(s.IasmAddress, 0);
    EXPECT_FALSE(s.CommentMode);
    EXPECT_EQ(s.TargetPath, "");
}

TEST(PeviewSettings, WrongTypeIsTheRegistryError) {
    MemoryRegistryStore store;
    store.keys[kKey] = AllValues();
    store.keys[kKey]["IasmAddress"] = std::string("401000");
    TRegistory s;
    std::string error;
    EXPECT_EQ(s.Load(store, &error), 2);
    EXPECT_NE(error, "");
    EXPECT_TRUE(s.UpperMode);       // read before it
    EXPECT_EQ(s.IasmAddress, 0);    // it and the later ones keep their defaults
    EXPECT_FALSE(s.CommentMode);
}

TEST(PeviewSettings, SaveOfDefaults) {
    MemoryRegistryStore store;
    TRegistory().Save(store);
    const RegistryValues& v = store.keys[kKey];
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v.at("FilterMode"), platform::RegistryValue(int32_t{1}));
    EXPECT_EQ(v.at("MapFile"), platform::RegistryValue(std::string()));
    TRegistory back;
    EXPECT_EQ(back.Load(store), 0);
}

}  // namespace
