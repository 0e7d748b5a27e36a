#include "platform/file_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "support/size_limit.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every entry of the folder: a save leaves nothing of its own behind.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override { old_mask_ = ::umask(022); }
    void TearDown() override { ::umask(old_mask_); }
    test::TempDir temp_;
    std::string d = temp_.path();
    mode_t old_mask_ = 0;
};

TEST_F(FileSaveTest, AnyNameIsCreatedAndReplacedUnderItsOwnBytes) {
    const std::string names[] = {
        "plain.txt",
        "\xE3\x80\x9C\xE3\x83\xA1\xE3\x83\xA2\xED\x95\x9C.txt",  // "〜メモ한.txt"
        "\xC3\xA9t\xC3\xA9",                                     // "été"
        "\xF0\x9F\x98\x80",                                      // an emoji
        "\xFF\xFE",                                              // no UTF-8
        "a\\b.txt",                                              // a backslash is part of the name
        std::string(250, 'n'),                                   // near the longest name
    };
    for (const std::string& name : names) {
        const std::string path = d + "/" + name;
        std::string error;
        ASSERT_TRUE(SaveFileAtomic(path, "first", &error)) << error;
        EXPECT_EQ(Mode(path), 0644u);  // a new file: 0666 under the umask
        ASSERT_TRUE(SaveFileAtomic(path, "second", &error)) << error;
        EXPECT_EQ(Read(path), "second");
        EXPECT_EQ(Entries(d), std::vector<std::string>{name});
        fs::remove(path);
    }
}

TEST_F(FileSaveTest, TheTargetKeepsItsPermissionsAndItsLinks) {
    // permissions
    Write(d + "/group.txt", "old");
    ASSERT_EQ(::chmod((d + "/group.txt").c_str(), 0640), 0);
    ASSERT_TRUE(SaveFileAtomic(d + "/group.txt", "new"));
    EXPECT_EQ(Mode(d + "/group.txt"), 0640u);
    Write(d + "/script.sh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((d + "/script.sh").c_str(), 0755), 0);
    ASSERT_TRUE(SaveFileAtomic(d + "/script.sh", "#!/bin/sh\necho\n"));
    EXPECT_EQ(Mode(d + "/script.sh"), 0755u);

    // links, absolute, relative, chained and dangling: the file pointed at is written, links stay links
    fs::create_directory(d + "/real");
    Write(d + "/real/target.txt", "old");
    fs::create_symlink(d + "/real/target.txt", d + "/absolute");
    fs::create_symlink("real/target.txt", d + "/relative");
    fs::create_symlink("relative", d + "/chained");
    fs::create_symlink("real/created.txt", d + "/dangling");
    const struct {
        const char* link;
        const char* target;
    } links[] = {
        {"/absolute", "/real/target.txt"},
        {"/relative", "/real/target.txt"},
        {"/chained", "/real/target.txt"},
        {"/dangling", "/real/created.txt"},
    };
    for (const auto& l : links) {
        std::string error;
        ASSERT_TRUE(SaveFileAtomic(d + l.link, std::string("via ") + l.link, &error)) << error;
        EXPECT_TRUE(fs::is_symlink(d + l.link)) << l.link;
        EXPECT_EQ(Read(d + l.target), std::string("via ") + l.link);
    }
    EXPECT_EQ(Entries(d + "/real"), (std::vector<std::string>{"created.txt", "target.txt"}));
}

TEST_F(FileSaveTest, FailuresLeaveTheOldFileWholeAndSaySo) {
    Write(d + "/keep.txt", "old text");
    Write(d + "/readonly.txt", "protected");
    ASSERT_EQ(::chmod((d + "/readonly.txt").c_str(), 0444), 0);
    fs::create_directory(d + "/folder");
    struct Case {
        std::string path;
        const char* what;  // the message's start
        bool body_gives_up = false;
    };
    const Case cases[] = {
        {d + "/readonly.txt", "Cannot create file"},  // not replaced behind the user's back
        {d + "/folder", "Cannot create file"},
        {d + "/missing/x.txt", "Cannot create file"},
        {d + "/keep.txt", "Write error on file", true},
        {"", "Cannot create file"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool ok = c.body_gives_up
                            ? SaveFileAtomic(c.path, [](FileSink& f) { return f.Write("half") && false; }, &error)
                            : SaveFileAtomic(c.path, "new", &error);
        EXPECT_FALSE(ok) << c.path;
        EXPECT_EQ(error.rfind(std::string(c.what) + " \"" + DisplayPath(c.path) + "\". ", 0), 0u) << error;
    }
    EXPECT_EQ(Read(d + "/keep.txt"), "old text");
    EXPECT_EQ(Read(d + "/readonly.txt"), "protected");
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"folder", "keep.txt", "readonly.txt"}));

    // The program's own files may be replaced though marked read-only.
    SaveOptions options;
    options.replace_read_only = true;
    options.new_file_mode = 0600;
    ASSERT_TRUE(SaveFileAtomic(d + "/readonly.txt", options, [](FileSink& f) { return f.Write("mine"); }));
    EXPECT_EQ(Read(d + "/readonly.txt"), "mine");
    EXPECT_EQ(Mode(d + "/readonly.txt"), 0444u);
    ASSERT_TRUE(SaveFileAtomic(d + "/settings", options, [](FileSink& f) { return f.Write("s"); }));
    EXPECT_EQ(Mode(d + "/settings"), 0600u);
}

TEST_F(FileSaveTest, AWriteThatFailsPartWayUnderASizeLimitKeepsTheOldFile) {
    const std::string path = d + "/\xE3\x80\x9C\xE3\x83\xA1\xE3\x83\xA2.txt";
    const std::string old_text(5000, 'o');
    Write(path, old_text);
    const std::string report = test::ReportUnderSizeLimit(3000, [&path] {
        std::string error;
        const bool ok = SaveFileAtomic(path, [](FileSink& f) {
            // many small pieces and one large one
            for (int i = 0; i < 1000; ++i)
                if (!f.Write("0123456789")) return false;
            return f.Write(std::string(3 << 20, 'x'));
        }, &error);
        return (ok ? "ok:" : "failed:") + error;
    });
    EXPECT_EQ(report, "failed:Write error on file \"" + DisplayPath(path) + "\". File too large");
    EXPECT_EQ(Read(path), old_text);
    EXPECT_EQ(Entries(d).size(), 1u);
}

TEST_F(FileSaveTest, LargeAndSmallPiecesArriveInOrder) {
    std::string expected;
    ASSERT_TRUE(SaveFileAtomic(d + "/big", [&expected](FileSink& f) {
        for (int i = 0; i < 3; ++i) {
            const std::string small = "row " + std::to_string(i) + "\r\n";
            const std::string large((size_t{1} << 20) + 7, static_cast<char>('a' + i));
            expected += small + large;
            if (!f.Write(small) || !f.Write(large)) return false;
        }
        return true;
    }));
    EXPECT_EQ(Read(d + "/big"), expected);
}

}  // namespace
}  // namespace platform
