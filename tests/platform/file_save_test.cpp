#include "platform/file_save.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/cp932.h"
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

// Every extended attribute of a file (the access control list among them) with its value.
std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> out;
    std::string names(4096, '\0');
    const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
    for (size_t i = 0; n > 0 && i < static_cast<size_t>(n); i = names.find('\0', i) + 1) {
        const std::string name = names.c_str() + i;
        std::string value(4096, '\0');
        const ssize_t v = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        out[name] = value.substr(0, static_cast<size_t>(std::max<ssize_t>(v, 0)));
    }
    return out;
}

// An access control list in the kernel's own form: a version, then tag, permissions and id a row.
std::string Acl(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> rows) {
    std::string out("\x02\0\0\0", 4);
    for (const auto& [tag, perm, id] : rows) {
        const char row[8] = {static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(perm), 0,
                             static_cast<char>(id), static_cast<char>(id >> 8), static_cast<char>(id >> 16), static_cast<char>(id >> 24)};
        out.append(row, 8);
    }
    return out;
}
constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr uint32_t kNobody = 65534;

class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_mask_ = ::umask(022);
        const char* cache = std::getenv("XDG_CACHE_HOME");
        old_cache_ = cache != nullptr ? cache : "";
        had_cache_ = cache != nullptr;
        ::setenv("XDG_CACHE_HOME", (d + "/cache").c_str(), 1);
    }
    void TearDown() override {
        ::umask(old_mask_);
        if (had_cache_) ::setenv("XDG_CACHE_HOME", old_cache_.c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
    }
    test::TempDir temp_;
    std::string d = temp_.path();
    mode_t old_mask_ = 0;
    std::string old_cache_;
    bool had_cache_ = false;

    // What is left in the cache folder of the backups.
    std::vector<std::string> Backups() const {
        return fs::exists(d + "/cache/Corvane") ? Entries(d + "/cache/Corvane") : std::vector<std::string>{};
    }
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
        {d + "/readonly.txt", "\" を作成できません。"},  // not replaced behind the user's back
        {d + "/folder", "\" を作成できません。"},
        {d + "/missing/x.txt", "\" を作成できません。"},
        {d + "/keep.txt", "\" に書き込めません。", true},
        {"", "\" を作成できません。"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool ok = c.body_gives_up
                            ? SaveFileAtomic(c.path, [](FileSink& f) { return f.Write("half") && false; }, &error)
                            : SaveFileAtomic(c.path, "new", &error);
        EXPECT_FALSE(ok) << c.path;
        EXPECT_EQ(error.rfind(cp932::FromUtf8("ファイル \"") + ShownPath(c.path) + cp932::FromUtf8(c.what), 0), 0u);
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
    EXPECT_EQ(report, "failed:" + cp932::FromUtf8("ファイル \"") + ShownPath(path) +
                          cp932::FromUtf8("\" に書き込めません。ファイルが大きすぎます。"));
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

// What the user sees of a file: its bytes, the bytes of its other names, its owner, group,
// permissions and attributes; and whether it is still the same file (in place) or a new one.
struct Seen {
    std::string text;
    std::string other_name_text;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    std::map<std::string, std::string> attributes;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << s.text << " | " << s.other_name_text << " | " << s.uid << ":" << s.gid << " " << std::oct << s.mode << std::dec
        << " links " << s.links << " |";
    for (const auto& [name, value] : s.attributes) out << " " << name << "(" << value.size() << ")";
    return out;
}

// Runs a save, as root in a child that has become the ordinary user "nobody" when as_user is set
// (root writes any folder and sets any owner, so the cases of an ordinary user need one); its report
// is "ok" or the message.
std::string SaveReport(const std::string& path, const std::string& text, bool as_user) {
    const auto save = [&] {
        std::string error;
        return SaveFileAtomic(path, text, &error) ? std::string("ok") : error;
    };
    if (!as_user || ::geteuid() != 0) return save();
    bool became_user = false;
    return test::ReportFromChild([&became_user] {
        became_user = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    }, [&] { return became_user ? save() : std::string("cannot become nobody"); });
}

// The cases where a rename would change what the file is, and those where it keeps it; each checks
// every byte and attribute a user sees, that no temporary file or backup is left, and which way the
// save went (in place keeps the file's inode).
TEST_F(FileSaveTest, TheSavedFileStaysWhatItWas) {
    const bool root = ::geteuid() == 0;
    const std::string acl = Acl({{0x01, 6, kNoId}, {0x02, 4, 1234}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 0, kNoId}});
    const std::string folder_acl = Acl({{0x01, 7, kNoId}, {0x02, 7, 1234}, {0x04, 5, kNoId}, {0x10, 7, kNoId}, {0x20, 5, kNoId}});
    struct Case {
        const char* name;
        // sets up the folder and the file "f.txt" in it (which holds the old text)
        std::function<void(const std::string& folder, const std::string& file)> arrange;
        const char* save_as = "f.txt";  // the name the save is given
        bool in_place = false;
        bool as_user = false;    // saved by an ordinary user (as root: by "nobody")
        bool needs_root = false;  // the case needs a file of another user
    };
    const Case cases[] = {
        {"one name", [](auto&, auto&) {}},
        {"two links", [](auto& folder, auto& file) { fs::create_hard_link(file, folder + "/other.txt"); }, "f.txt", true},
        {"an access control list", [&](auto&, auto& file) {
             ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0) << errno;
         }},
        {"a user attribute", [](auto&, auto& file) {
             ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "kept", 4, 0), 0) << errno;
         }},
        // a new file in the folder inherits a list the old file has not: it is taken away again
        {"a folder's default list", [&](auto& folder, auto&) {
             ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", folder_acl.data(), folder_acl.size(), 0), 0) << errno;
         }},
        {"a symbolic link", [](auto& folder, auto&) { fs::create_symlink("f.txt", folder + "/link"); }, "link"},
        {"a symbolic link to two links", [](auto& folder, auto& file) {
             fs::create_hard_link(file, folder + "/other.txt");
             fs::create_symlink("f.txt", folder + "/link");
         }, "link", true},
        // a writable file in a folder the user cannot write to
        {"an unwritable folder", [&](auto& folder, auto& file) {
             if (root) {
                 ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
             }
             ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
         }, "f.txt", true, true},
        // the user may write the file (by its group) but not give a new file its owner
        {"another user's file", [](auto& folder, auto& file) {
             ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
             ASSERT_EQ(::chown(file.c_str(), 0, kNobody), 0);
             ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
         }, "f.txt", true, true, true},
    };
    ASSERT_EQ(::chmod(d.c_str(), 0755), 0);  // the ordinary user reaches the folders below
    fs::create_directories(d + "/cache/Corvane");
    if (root) {  // the user's own cache folder
        ASSERT_EQ(::chown((d + "/cache").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((d + "/cache/Corvane").c_str(), kNobody, kNobody), 0);
    }
    int n = 0;
    for (const Case& c : cases) {
        if (c.needs_root && !root) continue;
        const std::string folder = d + "/case" + std::to_string(n++);
        const std::string file = folder + "/f.txt";
        fs::create_directory(folder);
        Write(file, "the old text, longer than the new one");
        c.arrange(folder, file);
        if (HasFatalFailure()) return;
        const auto seen = [&] {
            struct stat st {};
            ::stat(file.c_str(), &st);
            const std::string other = folder + "/other.txt";
            return std::pair(Seen{Read(file), fs::exists(other) ? Read(other) : "", st.st_uid, st.st_gid,
                                  st.st_mode & 07777, st.st_nlink, Attributes(file)},
                             st.st_ino);
        };
        const auto [before, inode] = seen();
        const std::vector<std::string> entries = Entries(folder);

        EXPECT_EQ(SaveReport(folder + "/" + c.save_as, "new text", c.as_user), "ok") << c.name;

        Seen expected = before;
        expected.text = "new text";
        if (!expected.other_name_text.empty()) expected.other_name_text = "new text";
        const auto [after, new_inode] = seen();
        EXPECT_EQ(after, expected) << c.name;
        EXPECT_EQ(new_inode == inode, c.in_place) << c.name;
        EXPECT_EQ(Entries(folder), entries) << c.name;
        EXPECT_EQ(Backups(), std::vector<std::string>{}) << c.name;
        ::chmod(folder.c_str(), 0755);
    }
}

// A full disk in either way of saving leaves the old text, says so, and leaves nothing behind. The
// disk is made full by a size limit in a child process, which fails writes, reservations and the
// backup copy past it as a full disk does.
TEST_F(FileSaveTest, AFullDiskInEitherWayLeavesTheOldText) {
    struct Case {
        const char* name;
        bool two_links;    // two links: written in place; one: by a rename
        size_t old_size;
        size_t new_size;
        const char* message;  // after the step, UTF-8
    };
    const Case cases[] = {
        {"rename", false, 1000, 5000, "ファイルが大きすぎます。"},
        // the reservation fails before a byte of the old text is overwritten
        {"in place, reserving", true, 1000, 5000, "ファイルが大きすぎます。元の内容は書き戻しました。"},
        // the old text cannot be copied to the backup: nothing is touched
        {"in place, the backup", true, 5000, 100, "ファイルが大きすぎます。"},
    };
    fs::create_directory(d + "/cache");
    for (const Case& c : cases) {
        const std::string folder = d + "/" + c.name;
        const std::string file = folder + "/f.txt";
        fs::create_directory(folder);
        const std::string old_text(c.old_size, 'o');
        Write(file, old_text);
        if (c.two_links) fs::create_hard_link(file, folder + "/other.txt");
        const std::string report = test::ReportUnderSizeLimit(3000, [&] {
            std::string error;
            return SaveFileAtomic(file, std::string(c.new_size, 'n'), &error) ? std::string("ok") : error;
        });
        const char* what = std::string_view(c.name) == "in place, the backup" ? "\" のバックアップを作れません。" : "\" に書き込めません。";
        EXPECT_EQ(report, cp932::FromUtf8("ファイル \"") + ShownPath(file) + cp932::FromUtf8(what) + cp932::FromUtf8(c.message))
            << c.name;
        EXPECT_EQ(Read(file), old_text) << c.name;
        if (c.two_links) {
            EXPECT_EQ(Read(folder + "/other.txt"), old_text) << c.name;
        }
        EXPECT_EQ(fs::file_size(file), c.old_size) << c.name;
        EXPECT_EQ(Entries(folder).size(), c.two_links ? 2u : 1u) << c.name;
        EXPECT_EQ(Backups(), std::vector<std::string>{}) << c.name;
    }
}

// A write in place that fails after it has begun to overwrite (the text's source gives up half-way)
// writes the old text back from the backup and says so.
TEST_F(FileSaveTest, AWriteInPlaceThatFailsHalfWayPutsTheOldTextBack) {
    const std::string file = d + "/f.txt";
    const std::string old_text = "old line 1\r\nold line 2\r\n";
    Write(file, old_text);
    fs::create_hard_link(file, d + "/other.txt");
    int calls = 0;
    std::string error;
    EXPECT_FALSE(SaveFileAtomic(file, [&calls](FileSink& f) {
        // the measuring pass goes through; the writing pass stops after a large first piece
        return f.Write(std::string(3 << 20, 'x')) && ++calls == 1;
    }, &error));
    EXPECT_EQ(error, cp932::FromUtf8("ファイル \"") + ShownPath(file) +
                         cp932::FromUtf8("\" に書き込めません。入出力エラーが起きました。元の内容は書き戻しました。"));
    EXPECT_EQ(Read(file), old_text);
    EXPECT_EQ(Read(d + "/other.txt"), old_text);
    EXPECT_EQ(Backups(), std::vector<std::string>{});
}

}  // namespace
}  // namespace platform
