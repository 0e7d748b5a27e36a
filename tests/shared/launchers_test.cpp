#include "shared/launchers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/shell.h"

namespace shared {
namespace {

namespace fs = std::filesystem;

class LaunchersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // one folder per test: ctest runs the tests side by side
        dir = fs::path(::testing::TempDir()) /
              ("launchers_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetCurrentShell(&shell);
    }
    void TearDown() override {
        platform::SetCurrentShell(nullptr);
        fs::remove_all(dir);
    }
    void Touch(const char* name) { std::ofstream(dir / name) << "x"; }
    std::string Folder() const { return dir.string(); }

    fs::path dir;
    platform::RecordingShell shell;
};

TEST_F(LaunchersTest, HelpFileOrHomePage) {
    OpenHelpTopics("Quendrix.chm", Folder());
    Touch("Quendrix.chm");
    OpenHelpTopics("Quendrix.chm", Folder());
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].file, kHomePageAddress);
    EXPECT_EQ(shell.calls[1].file, Folder() + "\\Quendrix.chm");
}

TEST_F(LaunchersTest, SiblingProgram) {
    EXPECT_EQ(StartSibling("Scrivant", "", Folder()), "Scrivant\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B");
    EXPECT_TRUE(shell.calls.empty());
    Touch("Scrivant");  // programs here have no extension
    EXPECT_EQ(StartSibling("Scrivant", "", Folder()), "");
    EXPECT_EQ(StartSibling("Scrivant", "C:\\My Scripts\\a b.txt", Folder()), "");
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0], (platform::RecordingShell::Call{Folder() + "\\Scrivant.exe", ""}));
    EXPECT_EQ(shell.calls[1].parameters, "C:\\My Scripts\\a b.txt");  // one argument, as it is
}

TEST_F(LaunchersTest, ScrivantFromTheScriptTab) {
    Touch("Scrivant.exe");
    EXPECT_EQ(StartScrivantWithTab(false, "", Folder()),
              "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B");
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(StartScrivantWithTab(true, "", Folder()), "");  // a new script: no parameters
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].parameters, "");
}

}  // namespace
}  // namespace shared
