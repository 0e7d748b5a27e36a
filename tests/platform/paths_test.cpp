#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/cp932.h"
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

// ---- native paths

TEST(NativePaths, DisplayPath) {
    struct Case {
        const char* native;
        const char* shown;  // code page 932
    };
    const Case cases[] = {
        {"/home/u/a.txt", "/home/u/a.txt"},
        {"/d/\xE3\x83\xA1\xE3\x83\xA2.txt", "/d/\x83\x81\x83\x82.txt"},  // "メモ" has code page 932 bytes
        {"\xE3\x80\x9C", "\x81\x60"},         // U+301C wave dash shows as its twin "～"
        {"\xE2\x88\x92" "1", "\x81\x7C" "1"},      // U+2212 minus shows as "－"
        {"\xED\x95\x9C.txt", "?.txt"},          // "한" has none
        {"\xC3\xA9", "?"},                       // "é" has none
        {"\xF0\x9F\x98\x80", "?"},               // an emoji: one "?" for the one character
        {"a\xFF" "b", "a?b"},                     // a byte that is no UTF-8
        {"a\\b", "a\\b"},                        // a backslash is a character of the name
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayPath(c.native), c.shown) << c.native;
}

// Labels carry a name code page 932 cannot show exactly as its own bytes between two marks.
TEST(NativePaths, NamesInLabels) {
    struct Case {
        const char* native;
        std::string shown;  // ShownPath
        const char* plain;  // PlainText of it: DisplayPath
    };
    const Case cases[] = {
        {"/d/a.txt", "/d/a.txt", "/d/a.txt"},                                         // ASCII as it is
        {"\xE3\x83\xA1\xE3\x83\xA2", "\x83\x81\x83\x82", "\x83\x81\x83\x82"},  // "メモ" in code page 932
        {"\xE3\x80\x9C", "\x1B\xE3\x80\x9C\x1B", "\x81\x60"},  // the wave dash would show as its twin "～"
        {"caf\xC3\xA9.txt", "\x1B" "caf\xC3\xA9.txt\x1B", "caf?.txt"},
        {"\xFF.txt", "\x1B\xFF.txt\x1B", "?.txt"},            // bytes that are no UTF-8
        {"\xC3\xA9\x1B", "?\x1B", "?\x1B"},                   // a name holding the mark cannot be carried
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPath(c.native), c.shown) << c.native;
        EXPECT_EQ(PlainText(c.shown), c.plain) << c.native;
    }
    // A label of text and names, as the window shows it and as code page 932 text.
    const std::string label = "\x8aJ " + ShownPath("caf\xC3\xA9") + " / " + ShownPath("\xED\x95\x9C") + " \x95\xC2";
    EXPECT_EQ(LabelToUtf8(label), "\xE9\x96\x8B caf\xC3\xA9 / \xED\x95\x9C \xE9\x96\x89");  // 開 café / 한 閉
    EXPECT_EQ(PlainText(label), "\x8aJ caf? / ? \x95\xC2");
    EXPECT_EQ(LabelToUtf8("a\x1B" "b"), "a\x1B" "b");  // a lone mark is text
}

TEST(NativePaths, SplittingAndChanging) {
    struct Case {
        const char* path;
        const char* folder;  // NativeFolder
        const char* name;    // NativeFileName
        const char* txt;     // NativeChangeExt(path, ".txt")
    };
    const Case cases[] = {
        {"/home/u/memo", "/home/u", "memo", "/home/u/memo.txt"},
        {"/home/u/a.b.c", "/home/u", "a.b.c", "/home/u/a.b.txt"},
        {"/a.dir/file", "/a.dir", "file", "/a.dir/file.txt"},     // a dot in a folder is no extension
        {"/x", "/", "x", "/x.txt"},                                 // the root keeps its "/"
        {"name.c", "", "name.c", "name.txt"},
        {"/d/a\\b.c", "/d", "a\\b.c", "/d/a\\b.txt"},                // "\" is no separator here
        {"/d/\x95\\", "/d", "\x95\\", "/d/\x95\\.txt"},              // nor after a byte >= 0x80
        {"/d/\xE3\x80\x9C\xFF", "/d", "\xE3\x80\x9C\xFF", "/d/\xE3\x80\x9C\xFF.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativeFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(NativeFileName(c.path), c.name) << c.path;
        EXPECT_EQ(NativeChangeExt(c.path, ".txt"), c.txt) << c.path;
    }
}

TEST(NativePaths, ReadingKeepsTheNameBytes) {
    test::TempDir dir;
    const std::string d = dir.path();
    const std::string names[] = {
        "\xE3\x80\x9C\xE3\x83\xA1\xE3\x83\xA2\xED\x95\x9C.txt",  // "〜メモ한.txt"
        "caf\xC3\xA9",                                       // "café"
        "\xF0\x9F\x98\x80.txt",                                // an emoji
        "\xFF\xFE raw",                                        // no UTF-8 at all
        "?\xE3\x83\xA1\xE3\x83\xA2?.txt",                          // what the first one showed as before
    };
    for (const std::string& name : names) {
        const std::string path = d + "/" + name;
        std::ofstream(path, std::ios::binary) << name;
        std::string bytes = "old";
        std::string error;
        EXPECT_TRUE(NativeFileExists(path)) << name;
        ASSERT_TRUE(ReadNativeFile(path, bytes, &error)) << error;
        EXPECT_EQ(bytes, name);  // each file read is its own, no two names met
    }

    ASSERT_EQ(mkfifo((d + "/pipe").c_str(), 0600), 0);
    struct Failure {
        std::string path;
        const char* reason;  // UTF-8
    };
    const Failure failures[] = {
        {d + "/\xED\x95\x9C missing", "ファイルまたはフォルダがありません。"},
        {d, "フォルダです。"},
        {d + "/pipe", "通常のファイルではありません。"},  // turned away, not waited on
    };
    for (const Failure& f : failures) {
        std::string bytes = "kept";
        std::string error;
        EXPECT_FALSE(ReadNativeFile(f.path, bytes, &error)) << f.path;
        EXPECT_EQ(bytes, "kept");
        EXPECT_EQ(error, cp932::FromUtf8("ファイル \"") + ShownPath(f.path) + cp932::FromUtf8("\" を開けません。") +
                             cp932::FromUtf8(f.reason));
    }
    EXPECT_FALSE(NativeFileExists(d));
    EXPECT_TRUE(NativePathExists(d));
    ASSERT_EQ(symlink("nowhere", (d + "/dangling").c_str()), 0);
    EXPECT_TRUE(NativePathExists(d + "/dangling"));
    EXPECT_FALSE(NativeFileExists(d + "/dangling"));
}

TEST(NativePaths, ReadingSizesAndSystemFiles) {
    test::TempDir dir;
    std::string big(3 * 65536 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    for (const std::string& content : {std::string(), std::string("x"), big}) {
        const std::string path = dir.path() + "/f";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        std::string bytes = "old";
        ASSERT_TRUE(ReadNativeFile(path, bytes));
        EXPECT_EQ(bytes, content);
    }
    // A system file that reports no size still gives its text.
    std::string status;
    ASSERT_TRUE(ReadNativeFile("/proc/self/status", status));
    EXPECT_EQ(status.rfind("Name:", 0), 0u);
}

// The buffer form reads what the string form reads, a large file in slices at once, and fails alike.
TEST(NativePaths, ReadingIntoABufferForAModel) {
    test::TempDir dir;
    std::string big(40 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    for (const std::string& content : {std::string(), std::string("x"), big}) {
        const std::string path = dir.path() + "/f";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        ByteBuffer bytes(std::string("old"));
        ASSERT_TRUE(ReadNativeFile(path, bytes));
        EXPECT_TRUE(bytes.view() == content) << content.size();
    }
    ByteBuffer status;
    ASSERT_TRUE(ReadNativeFile("/proc/self/status", status));
    EXPECT_EQ(status.view().rfind("Name:", 0), 0u);

    for (const std::string& path : {dir.path() + "/missing", dir.path()}) {
        ByteBuffer bytes(std::string("kept"));
        std::string error;
        std::string string_error;
        std::string string_bytes;
        EXPECT_FALSE(ReadNativeFile(path, bytes, &error));
        EXPECT_FALSE(ReadNativeFile(path, string_bytes, &string_error));
        EXPECT_EQ(bytes.view(), "kept");
        EXPECT_EQ(error, string_error);
    }
}

TEST(NativePaths, ProgramArgumentsKeepTheirBytes) {
    const char* argv[] = {"prog", "a.txt", "\xE3\x80\x9C.txt", "\xFF"};
    SetProgramArguments(4, argv);
    EXPECT_EQ(ProgramArguments(), (std::vector<std::string>{"a.txt", "\xE3\x80\x9C.txt", "\xFF"}));
    SetProgramArguments(1, argv);
    EXPECT_TRUE(ProgramArguments().empty());
}

}  // namespace
}  // namespace platform
