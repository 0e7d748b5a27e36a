/*
 * Checks the registry layer first over an in-memory store, then over one that keeps keys as text
 * files in a folder. A test opens a key through a Registry, reads or writes values, and closes it.
 * Writes reach the store at CloseKey or on destruction, so stored results are looked at only after
 * that. The file tests also call the store directly to pin down file names, the text format and
 * the handling of keys that cannot be read.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cp932.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using Error = RegistryRead<int32_t>::Error;

// The leading backslash is not part of the name the stores use, so the tests look the key up there
// without it.
constexpr const char* kKey = "\\Software\\Corvane\\Quendrix30";

TEST(Registry, ReadsTellMissingFromWrongType) {
    MemoryRegistryStore store;
    store.keys["Software\\Corvane\\Quendrix30"] = {
        {"Text", std::string("C:\\")}, {"Number", 250}, {"Zero", 0}, {"Minus", -7}};
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));

    EXPECT_TRUE(reg.ValueExists("Text"));
    EXPECT_FALSE(reg.ValueExists("text"));  // value names are compared exactly
    EXPECT_FALSE(reg.ValueExists("Gone"));

    const auto text = reg.ReadString("Text");
    EXPECT_TRUE(text.ok());
    EXPECT_EQ(text.value, "C:\\");
    const auto missing_text = reg.ReadString("Gone");  // a missing string reads as empty
    EXPECT_TRUE(missing_text.ok());
    EXPECT_EQ(missing_text.value, "");
    const auto number_as_text = reg.ReadString("Number");
    EXPECT_EQ(number_as_text.error, RegistryRead<std::string>::Error::WrongType);
    EXPECT_EQ(number_as_text.message, cp932::FromUtf8("設定値 'Number' の型が正しくありません。"));

    // One row drives both ReadInteger and ReadBool, which must report the same error. The value
    // and flag are compared only after a successful read, so in the failing rows they are mere
    // fillers.
    struct IntCase {
        const char* name;
        Error error;
        int32_t value;
        bool flag;
    };
    const IntCase cases[] = {
        {"Number", Error::None, 250, true},     // an integer
        {"Zero", Error::None, 0, false},        // 0 is false
        {"Minus", Error::None, -7, true},       // any non-zero integer is true
        {"Gone", Error::Missing, 0, false},     // a missing integer is an error, unlike a string
        {"Text", Error::WrongType, 0, false},   // a string is not an integer
    };
    for (const auto& c : cases) {
        const auto i = reg.ReadInteger(c.name);
        EXPECT_EQ(i.error, c.error) << c.name;
        if (i.ok()) {
            EXPECT_EQ(i.value, c.value) << c.name;
        }
        const auto b = reg.ReadBool(c.name);
        // The Error enum is nested in a template, so the bool and integer reads have distinct enum
        // types, and the casts make them comparable.
        EXPECT_EQ(static_cast<int>(b.error), static_cast<int>(c.error)) << c.name;
        if (b.ok()) {
            EXPECT_EQ(b.value, c.flag) << c.name;
        }
    }
    EXPECT_EQ(reg.ReadInteger("Gone").message, cp932::FromUtf8("設定値 'Gone' を読み取れません。"));
}

TEST(Registry, OpeningAndCreatingKeys) {
    // The store outlives the scoped Registry objects, so what one block saves is what the next one
    // finds.
    MemoryRegistryStore store;
    {
        Registry reg(store);
        EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
        EXPECT_FALSE(reg.OpenKey(kKey, false));  // opening without creating leaves no key behind
        EXPECT_FALSE(reg.HasOpenKey());
        EXPECT_FALSE(reg.WriteString("Source", "x"));  // nothing open
    }
    EXPECT_TRUE(store.keys.empty());

    {
        Registry reg(store);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        EXPECT_TRUE(reg.CloseKey());  // a created key exists even with no values
    }
    ASSERT_EQ(store.keys.count("Software\\Corvane\\Quendrix30"), 1u);

    {
        Registry reg(store);
        // Create is false here, so the open succeeds only if this spelling leads to the key made
        // above.
        ASSERT_TRUE(reg.OpenKey("Software\\Corvane\\Quendrix30\\", false));  // the same key
        EXPECT_TRUE(reg.WriteString("Source", "D:\\work"));
        EXPECT_TRUE(reg.WriteInteger("SourceType", 2));
        EXPECT_TRUE(reg.WriteBool("Flag", true));
    }  // closing on destruction saves
    {
        Registry reg(store);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        EXPECT_EQ(reg.ReadString("Source").value, "D:\\work");
        EXPECT_EQ(reg.ReadInteger("SourceType").value, 2);
        EXPECT_EQ(reg.ReadInteger("Flag").value, 1);  // a flag is stored as 1
        EXPECT_FALSE(reg.WriteString("Source", "x"));  // read-only
        // The same object moves from read-only to writable without a CloseKey in between.
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        EXPECT_TRUE(reg.WriteInteger("Source", 5));  // writing another kind replaces the value
        reg.CloseKey();
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        // Source held the text D:\work and now holds the integer 5, so a string read reports the
        // wrong type, not the old text or an empty string.
        EXPECT_EQ(reg.ReadString("Source").error, RegistryRead<std::string>::Error::WrongType);
    }
}

TEST(Registry, RefusedKeyIsNeitherOpenedNorReplaced) {
    MemoryRegistryStore store;
    store.refused.insert("Software\\Corvane\\Scrivant");
    Registry reg(store);
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Corvane\\Scrivant"));
    // Even with create set, a refused key must not count as missing, or an empty key could be
    // saved over data that merely could not be read.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Corvane\\Scrivant", true));
    EXPECT_TRUE(store.keys.empty());
}

TEST(Registry, FailedSaveIsReportedByClose) {
    MemoryRegistryStore store;
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger("A", 1);
    // The refusal has to come after OpenKey, since a key refused earlier would not open; this way
    // only the save is left to fail.
    store.refused.insert("Software\\Corvane\\Quendrix30");  // e.g. the disk filled up meanwhile
    EXPECT_FALSE(reg.CloseKey());
}

class FileRegistryTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in declaration
    // order.
    FileRegistryStore store_{dir_.path()};
};

TEST_F(FileRegistryTest, KeysMapToReadableFiles) {
    // A leading Software part is dropped, the other parts become folders, and the last one gets
    // .reg. A key outside Software keeps all its parts.
    EXPECT_EQ(store_.KeyFile("Software\\Corvane\\Quendrix30"), dir_.path() + "/Corvane/Quendrix30.reg");
    EXPECT_EQ(store_.KeyFile("Software\\Corvane\\CorvexPalvero5"), dir_.path() + "/Corvane/CorvexPalvero5.reg");
    EXPECT_EQ(store_.KeyFile("Other\\Key"), dir_.path() + "/Other/Key.reg");
    // Parts that are empty, a dot or two dots, or that contain a slash give no file name.
    // Otherwise Software\..\x would lead to a file outside the store's folder.
    for (const char* bad : {"Software\\..\\x", "Software\\a/b", "Software\\\\x", "Software\\."})
        EXPECT_EQ(store_.KeyFile(bad), "") << bad;

    {
        Registry reg(store_);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString("Source", "C:\\");
        reg.WriteInteger("SourceType", 1);
        reg.WriteString("Hint0", "\x82\xa0");  // "あ"
        ASSERT_TRUE(reg.CloseKey());
    }
    std::ifstream in(dir_.path() + "/Corvane/Quendrix30.reg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newlines around each searched entry make it fill a whole line, and the backslash is
    // expected unescaped.
    EXPECT_NE(text.find("\nSource:string=C:\\\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSourceType:integer=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nHint0:string=\u3042\n"), std::string::npos) << text;  // UTF-8 in the file

    // Only the key's file is left: the temporary file was renamed over it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path() + "/Corvane")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(FileRegistryTest, EveryByteStringAndIntegerSurvives) {
    std::string all_bytes;
    for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
    // These values are easy to lose in a text format. For example, the literal %41 must come back
    // as three characters, not as the letter A.
    const RegistryValues values = {
        {"All", all_bytes},
        {"Lead\x82", std::string("\x82")},          // a lone lead byte at the end
        {"a:b=c%d\n", std::string("%41 = : \r\n")}, // separators and escapes in names and strings
        {"Empty", std::string()},
        {"Blanks", std::string("  x  ")},
        {"Min", INT32_MIN},
        {"Max", INT32_MAX},
    };
    ASSERT_TRUE(store_.Save("Software\\Corvane\\Scrivant", values));
    const auto back = store_.Load("Software\\Corvane\\Scrivant");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, values);
}

TEST_F(FileRegistryTest, ParsePassesOverBrokenLines) {
    // A carriage return before the line break is dropped, so Good reads as 12. The number
    // 4294967296 is 2^32, too large for 32 bits, and is skipped, not wrapped to 0. Text splits at
    // its first equals sign, leaving a=b. Last needs no final line break, and its malformed
    // escapes stay as written.
    const RegistryValues values = FileRegistryStore::Parse(
        "# comment\n"
        "Good:integer=12\r\n"
        "NoType=1\n"
        "Bad:integer=12x\n"
        "Big:integer=4294967296\n"
        "Odd:float=1.5\n"
        "Text:string=a=b\n"
        "Last:string=%zz%4");
    const RegistryValues expected = {
        {"Good", 12}, {"Text", std::string("a=b")}, {"Last", std::string("%zz%4")}};
    EXPECT_EQ(values, expected);
}

TEST_F(FileRegistryTest, MissingAndUnreadableKeys) {
    Registry reg(store_);
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Corvane\\Scrivant"));
    // A failed read-only open must not create folders on the way.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/Corvane"));

    // A folder where the key's file should be is not a key and is not replaced.
    std::filesystem::create_directories(dir_.path() + "/Corvane/Scrivant.reg");
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Corvane\\Scrivant"));
    EXPECT_FALSE(reg.OpenKey("\\Software\\Corvane\\Scrivant", true));

    if (geteuid() != 0) {  // permissions do not stop the superuser
        ASSERT_TRUE(store_.Save("Software\\Corvane\\Quendrix30", {{"A", 1}}));
        const std::string file = dir_.path() + "/Corvane/Quendrix30.reg";
        chmod(file.c_str(), 0);
        EXPECT_FALSE(reg.OpenKey(kKey, true));
        chmod(file.c_str(), 0600);
        // The value saved earlier is still there, so the failed open with create did not replace
        // the unreadable file.
        EXPECT_EQ(store_.Load("Software\\Corvane\\Quendrix30")->count("A"), 1u);
    }
}

TEST(FileRegistryFolder, FollowsXdgConfigHome) {
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old_xdg serves only
    // to tell set from unset.
    const std::string saved = old_xdg ? old_xdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(FileRegistryStore::DefaultFolder(), "/tmp/xdg-here");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // a relative value is ignored, as the standard asks
    const char* home = std::getenv("HOME");
    EXPECT_EQ(FileRegistryStore::DefaultFolder(), std::string(home ? home : ".") + "/.config");
    // The environment is shared by the whole process, so it is put back for later tests, and a
    // variable that was unset is removed, not left empty.
    if (old_xdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace platform
