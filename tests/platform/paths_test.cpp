#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_dir.h"

namespace platform {
namespace {

TEST(Paths, SplittingAndChanging) {
    struct Case {
        const char* path;
        const char* dir;   // ExtractFilePath
        const char* name;  // ExtractFileName
        const char* ext;   // ExtractFileExt
        const char* map;   // ChangeFileExt(path, ".map")
    };
    const Case cases[] = {
        {"C:\\work\\prog.exe", "C:\\work\\", "prog.exe", ".exe", "C:\\work\\prog.map"},
        {"/home/u/prog.dll", "/home/u/", "prog.dll", ".dll", "/home/u/prog.map"},
        {"/home/u\\mixed.txt", "/home/u\\", "mixed.txt", ".txt", "/home/u\\mixed.map"},
        {"C:\\", "C:\\", "", "", "C:\\.map"},
        {"C:\\*.*", "C:\\", "*.*", ".*", "C:\\*.map"},
        {"C:name.txt", "C:", "name.txt", ".txt", "C:name.map"},        // a drive ends the folder part
        {"/a.dir/file", "/a.dir/", "file", "", "/a.dir/file.map"},     // a dot in a folder is no extension
        {"a.b.c", "", "a.b.c", ".c", "a.b.map"},                        // the last dot counts
        {"name", "", "name", "", "name.map"},
        {"", "", "", "", ".map"},
        // "\x95\x5C" is one character (a kanji whose second byte is 0x5C), never a separator
        {"C:\\d\\\x95\x5C.txt", "C:\\d\\", "\x95\x5C.txt", ".txt", "C:\\d\\\x95\x5C.map"},
        {"\x95\x5C", "", "\x95\x5C", "", "\x95\x5C.map"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".map"), c.map) << c.path;
    }
}

TEST(Paths, NativeForm) {
    struct Case {
        const char* path;
        const char* native;
    };
    const Case cases[] = {
        {"/opt/q/bin\\Script", "/opt/q/bin/Script"},   // program folder + "\Script"
        {"C:\\", "/"},                                   // the drive's root is the root
        {"c:\\*.*", "/*.*"},
        {"C:", ""},
        {"Script\\a.txt", "Script/a.txt"},              // relative stays relative
        {"/already/native", "/already/native"},
        {"\x95\x5C\\a", "\xE8\xA1\xA8/a"},                  // code page 932 to UTF-8; the trail 0x5C stays
        {"\x82\xA0.txt", "\xE3\x81\x82.txt"},                 // "あ.txt"
        {"\xFF", "\xEF\x9F\xBF"},                              // a byte without a character: U+F7FF
    };
    for (const auto& c : cases) EXPECT_EQ(ToNativePath(c.path), c.native) << c.path;
}

TEST(Paths, ExistenceOnTheFileSystem) {
    test::TempDir dir;
    const std::string d = dir.path();
    ASSERT_TRUE(WriteFileBytes(d + "\\file.txt", "x"));
    ASSERT_TRUE(CreateDir(d + "\\Script"));
    EXPECT_FALSE(CreateDir(d + "\\Script"));  // already there
    EXPECT_FALSE(CreateDir(d + "\\a\\b"));    // no parent
    ASSERT_EQ(mkfifo((d + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((d + "/file.txt").c_str(), (d + "/link").c_str()), 0);

    struct Case {
        std::string path;
        bool file;
        bool dir;
    };
    const Case cases[] = {
        {d + "\\file.txt", true, false},  // "\" separators reach the file
        {d + "/file.txt", true, false},
        {d + "/link", true, false},       // a link to a file is the file
        {d + "\\Script", false, true},
        {d + "/pipe", false, false},      // a device or pipe is not a file
        {d + "/missing", false, false},
        {"", false, false},
        {"/dev/null", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(DirectoryExists(c.path), c.dir) << c.path;
    }
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(d + "/pipe", bytes));  // turned away, not waited on
    EXPECT_FALSE(ReadFileBytes(d + "/Script", bytes));
}

TEST(Paths, ProgramFolderAndSiblingPrograms) {
    const std::string& folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(DirectoryExists(folder));

    test::TempDir dir;
    const std::string d = dir.path();
    ASSERT_TRUE(WriteFileBytes(d + "/Scrivant", ""));
    ASSERT_TRUE(WriteFileBytes(d + "/Other.exe", ""));
    EXPECT_EQ(ExecutablePath(d + "\\Scrivant.exe"), d + "/Scrivant");  // programs have no extension
    EXPECT_EQ(ExecutablePath(d + "\\Other.exe"), d + "/Other.exe");     // a real .exe file stays
    EXPECT_EQ(ExecutablePath(d + "\\Missing.exe"), d + "/Missing.exe");
    EXPECT_EQ(ExecutablePath(d + "\\Scrivant"), d + "/Scrivant");
}

}  // namespace
}  // namespace platform
