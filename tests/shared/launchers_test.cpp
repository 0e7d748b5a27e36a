/*
 * Runs the launcher functions against a recording shell and compares what they asked it to open or
 * start. Each test works in its own folder, where creating a file stands for installing a program
 * or help file. A launcher returns an empty string on success and a message otherwise. Calls pile
 * up in the shell's list during a test, so an index counts from the test's start.
 */
#include "shared/launchers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/shell.h"

namespace shared {
namespace {

namespace fs = std::filesystem;

class LaunchersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // one folder per test and process: ctest runs the tests side by side, and so may two checkouts
        dir = fs::path(::testing::TempDir()) /
              ("launchers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left; a stale file
        // would break the tests that expect it to be absent.
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetCurrentShell(&shell);
    }
    void TearDown() override {
        // The shell is a member of the fixture and dies with it, so the global pointer must be
        // reset first.
        platform::SetCurrentShell(nullptr);
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next launcher call.
    void Touch(const char* name) { std::ofstream(dir / name) << "x"; }
    std::string Folder() const { return dir.string(); }

    fs::path dir;
    platform::RecordingShell shell;
};

using Call = platform::RecordingShell::Call;

TEST_F(LaunchersTest, HelpFileOrHomePageGoToTheOpener) {
    // Without the help file the home page is opened instead, and that still counts as success.
    EXPECT_EQ(OpenHelpTopics("Quendrix.chm", Folder()), "");
    Touch("Quendrix.chm");
    EXPECT_EQ(OpenHelpTopics("Quendrix.chm", Folder()), "");
    // ASSERT rather than EXPECT: a shorter list must end the test before it is indexed.
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0], (Call{Call::kOpen, std::string(kHomePageAddress), {}}));
    EXPECT_EQ(shell.calls[1], (Call{Call::kOpen, Folder() + "/Quendrix.chm", {}}));
    // An opener that fails is reported, naming what it was given.
    shell.succeed = false;
    EXPECT_EQ(OpenHelpTopics("Quendrix.chm", Folder()), OpenFailedMessage("Quendrix.chm"));
    EXPECT_EQ(OpenHomePage(), OpenFailedMessage(kHomePageAddress));
}

TEST_F(LaunchersTest, SiblingProgramStartsDirectlyWithOneArgument) {
    // The literal is split before "B" because a hex escape would otherwise take that letter as
    // another digit.
    EXPECT_EQ(StartSibling("Scrivant", "", Folder()), "Scrivant\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B");
    EXPECT_TRUE(shell.calls.empty());
    Touch("Scrivant");  // programs here have no extension
    const std::string blanks = "/My Scripts/a b;$(x).txt";
    const std::string not_cp932 = "/tmp/\xE3\x80\x9C\xED\x95\x9C \xFF.txt";  // "〜한 " and a byte that is no UTF-8
    EXPECT_EQ(StartSibling("Scrivant", "", Folder()), "");
    EXPECT_EQ(StartSibling("Scrivant", blanks, Folder()), "");
    EXPECT_EQ(StartSibling("Scrivant", not_cp932, Folder()), "");
    const std::string program = Folder() + "/Scrivant";
    ASSERT_EQ(shell.calls.size(), 3u);
    // An empty argument gives an empty list, not a list holding one empty string.
    EXPECT_EQ(shell.calls[0], (Call{Call::kStart, program, {}}));
    EXPECT_EQ(shell.calls[1], (Call{Call::kStart, program, {blanks}}));
    EXPECT_EQ(shell.calls[2], (Call{Call::kStart, program, {not_cp932}}));
    shell.succeed = false;
    EXPECT_EQ(StartSibling("Scrivant", "", Folder()), StartFailedMessage("Scrivant"));
}

TEST_F(LaunchersTest, ScrivantFromTheScriptTab) {
    Touch("Scrivant.exe");
    // The program file exists, so the false flag alone causes this message.
    EXPECT_EQ(StartScrivantWithTab(false, "", Folder()),
              "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B");
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(StartScrivantWithTab(true, "", Folder()), "");  // a new script: no argument
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0], (Call{Call::kStart, Folder() + "/Scrivant.exe", {}}));
}

}  // namespace
}  // namespace shared
