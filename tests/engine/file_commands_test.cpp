// Save and Load against real files in the fixture's folder. (Their messages and the cases that touch
// no file are golden cases under cases/clip-*.)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

// Binary mode keeps each CR and LF as stored, which the byte comparisons depend on. A file that
// cannot be opened reads as an empty string, just like an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileCommandTest : public EngineFixture {
protected:
    // Names of the files in the fixture's folder other than the start script.
    std::vector<std::string> OtherFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n != "start.txt") names.push_back(n);
        }
        // Directory iteration has no defined order, so the names are sorted before a test compares
        // the list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileCommandTest, SaveWritesTheOutputByteForByte) {
    struct Case {
        const char* name;
        const char* output;
        const char* script;
        std::string file;
    } cases[] = {
        {"no final break", "ab\r\ncd", "", "ab\r\ncd"},
        {"a final break is kept", "ab\r\ncd\r\n", "", "ab\r\ncd\r\n"},
        {"after Clear: two breaks", "old", "Clear\n", "\r\n\r\n"},
        {"an empty Output", "", "", ""},
    };
    // All cases share one path, so each later save must fully replace the earlier contents; the
    // empty Output has to cut the file to nothing.
    const std::string path = dir + "/out.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Output().SetText(c.output);
        // DispBool prints its label followed by the outcome of the Save before it, which is how
        // the script's own view of success reaches the trace.
        EXPECT_EQ(Run(std::string(c.script) + "Save('" + path + "')\nDispBool('saved:')\n"), kComplete);
        EXPECT_EQ(TraceText(), "saved:true\r\n");
        EXPECT_EQ(ReadAll(path), c.file);
    }
}

TEST_F(FileCommandTest, SaveReplacesAnExistingFileAndKeepsItsMode) {
    // The old text is longer than the new one, so a save that overwrote in place without
    // truncating would leave a visible tail.
    const std::string path = WriteFile("out.txt", "a much longer old text");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    host.Output().SetText("new");
    // Save without an argument takes its path from the dialog, so the answer must be queued before
    // the run starts.
    host.AddAnswer(path);  // through the Save dialog
    EXPECT_EQ(Run("Save\nDispBool('saved:')\n"), kComplete);
    EXPECT_EQ(TraceText(), "saved:true\r\n");
    EXPECT_EQ(ReadAll(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"out.txt"});  // no temporary file left
}

// Renaming a new file onto the link's own path would turn the link into a plain file and leave
// real.txt with "old"; the two final checks rule out both.
TEST_F(FileCommandTest, SaveThroughALinkReplacesTheFileItPointsAt) {
    const std::string target = WriteFile("real.txt", "old");
    const std::string link = dir + "/link.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    host.Output().SetText("new");
    EXPECT_EQ(Run("Save('" + link + "')\n"), kComplete);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(FileCommandTest, AFailedSaveKeepsTheOldFileAndTheRunGoesOn) {
    const std::string path = WriteFile("out.txt", "old");
    // 64 KiB is well past the 4096-byte limit set below, so the save fails after it could have
    // written a part.
    host.Output().SetText(std::string(64 * 1024, 'x'));
    // Writes beyond 4 KiB fail (EFBIG) while the limit holds.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. It must be ignored before the limit is set, so that an
    // oversized write returns an error instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit as it was, which lets the soft limit be raised
    // again afterwards without special rights.
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The status is only stored here and checked once the limit and the signal handler are back,
    // so the checks run under normal conditions.
    const std::string status = Run("Status(1)\nSave('" + path + "')\nDispBool('saved:')\n");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, kComplete);
    EXPECT_EQ(TraceText(), "saved:false\r\n");
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"out.txt"});
}

// A file marked read-only cannot be created anew: the save fails and the file keeps its text, also
// for a user whose rights would let a plain rename replace it.
TEST_F(FileCommandTest, SaveOverAReadOnlyFileFails) {
    const std::string path = WriteFile("out.txt", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    host.Output().SetText("new");
    EXPECT_EQ(Run("Status(1)\nSave('" + path + "')\nDispBool('saved:')\n"), kComplete);
    EXPECT_EQ(TraceText(), "saved:false\r\n");
    EXPECT_EQ(ReadAll(path), "old");
    // A refused save must not leave a temporary file beside the old one either.
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"out.txt"});
}

// The folder is empty, so a save that removed its target first could delete it; the last check
// shows that it survives.
TEST_F(FileCommandTest, SaveOverAFolderFails) {
    std::filesystem::create_directory(dir + "/sub");
    host.Output().SetText("x");
    EXPECT_EQ(Run("Status(1)\nSave('" + dir + "/sub')\nDispBool('saved:')\n"), kComplete);
    EXPECT_EQ(TraceText(), "saved:false\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/sub"));
}

// A lone LF becomes CR LF while an existing CR LF stays single, so "a\nb\r\n" arrives as
// "a\r\nb\r\n". Work's earlier text is replaced, not added to.
TEST_F(FileCommandTest, LoadReadsAFileOntoTheClipboardThroughWork) {
    const std::string path = WriteFile("in.txt", "a\nb\r\n");
    host.Work().SetText("left over");
    EXPECT_EQ(Run("Load('" + path + "')\nDispBool('loaded:')\n"), kComplete);
    EXPECT_EQ(TraceText(), "loaded:true\r\n");
    EXPECT_EQ(host.Memory().GetText(), "a\r\nb\r\n");
    EXPECT_EQ(host.Work().Text(), "a\r\nb\r\n");
}

// The cancelled load has to run first, because the missing file empties Work and would hide
// whether cancelling had kept it. The clipboard is checked last and must have survived both loads,
// neither of which aborts the run.
TEST_F(FileCommandTest, LoadOfAMissingFileEmptiesWorkButACancelledDialogDoesNot) {
    host.Memory().SetText("clip");
    host.Work().SetText("left over");
    EXPECT_EQ(Run("Load\n"), kComplete);  // no answer: the dialog is cancelled
    EXPECT_EQ(host.Work().Text(), "left over");
    EXPECT_EQ(Run("Load('" + dir + "/missing.txt')\n"), kComplete);
    EXPECT_EQ(host.Work().Text(), "");
    EXPECT_EQ(host.Memory().GetText(), "clip");
}

}  // namespace
}  // namespace engine_test
