/*
 * Checks how TRegistory moves its six settings to and from an in-memory registry. Load goes
 * through the folders, then the flag, then the two strings, and stops at the first failure, so
 * later fields keep their defaults. Save writes the whole set under one key, or nothing when the
 * key is refused.
 */
#include "editor/settings.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

using platform::RegistryValues;

const char* const kKey = "Software\\Corvane\\Scrivant";

// The cases fill this by position, so a new or moved field shifts the values of every case.
struct Expected {
    std::string open, exec, path;
    bool mode;
    std::string delim, end;
};

void ExpectFields(const TRegistory& s, const Expected& e, const char* name) {
    EXPECT_EQ(s.OpenFileDir, e.open) << name;
    EXPECT_EQ(s.ExecFileDir, e.exec) << name;
    EXPECT_EQ(s.PathFileDir, e.path) << name;
    EXPECT_EQ(s.ExecStartMode, e.mode) << name;
    EXPECT_EQ(s.Delmiter, e.delim) << name;
    EXPECT_EQ(s.Endstring, e.end) << name;
}

TEST(EditorSettingsTest, LoadStopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        std::optional<RegistryValues> key;
        Expected expected;
    } cases[] = {
        {"no key", std::nullopt, {"C:\\", "C:\\", "C:\\", true, "", ""}},
        // missing strings read as empty, then the missing flag ends the load
        {"only OpenFileDir", RegistryValues{{"OpenFileDir", std::string("/d")}}, {"/d", "", "", true, "", ""}},
        {"flag 0", RegistryValues{{"ExecStartMode", int32_t(0)}, {"Delmiter", std::string("=")}},
         {"", "", "", false, "=", ""}},
        {"any non-zero is true", RegistryValues{{"ExecStartMode", int32_t(7)}}, {"", "", "", true, "", ""}},
        // a value of the wrong type ends the load there
        {"number for a folder", RegistryValues{{"OpenFileDir", std::string("/o")}, {"ExecFileDir", int32_t(1)},
                                               {"PathFileDir", std::string("/p")}},
         {"/o", "C:\\", "C:\\", true, "", ""}},
        {"string for the flag", RegistryValues{{"ExecStartMode", std::string("0")}, {"Delmiter", std::string(",")}},
         {"", "", "", true, "", ""}},
        {"all six", RegistryValues{{"OpenFileDir", std::string("/o")}, {"ExecFileDir", std::string("/e")},
                                   {"PathFileDir", std::string("/p")}, {"ExecStartMode", int32_t(0)},
                                   {"Delmiter", std::string("=")}, {"Endstring", std::string(";")}},
         {"/o", "/e", "/p", false, "=", ";"}},
    };
    for (const Case& c : cases) {
        platform::MemoryRegistryStore store;
        // Without a value the key itself is absent, which is not the same as a key that lacks some
        // values.
        if (c.key) store.keys[kKey] = *c.key;
        TRegistory s;
        s.Load(store);
        ExpectFields(s, c.expected, c.name);
    }
}

TEST(EditorSettingsTest, SaveWritesAllSixOrNothing) {
    platform::MemoryRegistryStore store;
    TRegistory s;
    s.ExecStartMode = false;
    s.Endstring = "\x81\x42";
    s.Save(store);
    const RegistryValues& v = store.keys.at(kKey);
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(std::get<std::string>(v.at("OpenFileDir")), "C:\\");
    // The flag is stored as a 32-bit integer, the type that Load requires; a string there would
    // end the load.
    EXPECT_EQ(std::get<int32_t>(v.at("ExecStartMode")), 0);
    EXPECT_EQ(std::get<std::string>(v.at("Endstring")), "\x81\x42");

    platform::MemoryRegistryStore refused;
    refused.refused.insert(kKey);
    s.Save(refused);
    EXPECT_TRUE(refused.keys.empty());
    // A new object is needed: s holds false, so only a fresh one can show that the default true
    // survives.
    TRegistory d;
    d.Load(refused);  // a key that cannot be opened keeps the defaults
    EXPECT_TRUE(d.ExecStartMode);
}

}  // namespace
}  // namespace editor
