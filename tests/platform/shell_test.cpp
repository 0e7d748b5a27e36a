/*
 * Checks which texts count as web addresses, how ShellOpen passes requests to the installed shell,
 * and how StartDetached runs a real program. A recording shell catches the requests, so nothing is
 * opened. The started script runs on its own, so the test polls for its output file.
 */
#include "platform/shell.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/temp_dir.h"

namespace platform {
namespace {

TEST(Shell, WebAddressesAndPaths) {
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"https://example.com/", true},
        {"mailto:x@example.com", true},
        {"svn+ssh://host/x", true},
        {"C:\\help.chm", false},  // a drive, not a scheme
        {"/home/u/a:b", false},
        {"a.txt", false},
        {"", false},
        {":x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.text), c.address) << c.text;
}

TEST(Shell, TheOlderOpenNeverStartsAnything) {
    RecordingShell shell;
    SetCurrentShell(&shell);
    EXPECT_TRUE(ShellOpen("C:\\dir\\run.bat", "ignored"));
    EXPECT_TRUE(ShellOpen("https://example.com/"));
    EXPECT_FALSE(ShellOpen(""));
    // The installed pointer refers to a local object, so it is cleared before that object goes
    // away.
    SetCurrentShell(nullptr);
    EXPECT_FALSE(ShellOpen("https://example.com/"));  // no shell installed: nothing opens
    using Call = RecordingShell::Call;
    // The drive is dropped, backslashes become slashes, and the second argument is not passed on.
    // The empty text recorded no call.
    EXPECT_EQ(shell.calls, (std::vector<Call>{{Call::kOpen, "/dir/run.bat", {}}, {Call::kOpen, "https://example.com/", {}}}));
}

TEST(Shell, StartDetachedPassesEachArgumentAndReportsFailures) {
    test::TempDir dir;
    const std::string d = dir.path();
    const std::string out = d + "/out";
    const std::string program = d + "/echo args";
    // The script writes to a temporary name and renames it, so the awaited file appears only once
    // complete.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << out << ".tmp'\nmv '"
                           << out << ".tmp' '" << out << "'\n";
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(StartDetached(program, {"a b", "$(x);|", "\xE3\x80\x9C\xFF", ""}, &error)) << error;
    // Waits at most 500 times 10 ms, about five seconds.
    for (int i = 0; i < 500 && ::access(out.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "[a b][$(x);|][\xE3\x80\x9C\xFF][]");

    std::ofstream(d + "/text.txt") << "not a program";
    // The file exists but lacks execute permission, which gives a different message from a missing
    // file.
    EXPECT_FALSE(StartDetached(d + "/text.txt", {}, &error));
    EXPECT_EQ(error, cp932::FromUtf8("アクセスが拒否されました。"));
    EXPECT_FALSE(StartDetached(d + "/missing", {}, &error));
    EXPECT_EQ(error, cp932::FromUtf8("ファイルまたはフォルダがありません。"));
}

}  // namespace
}  // namespace platform
