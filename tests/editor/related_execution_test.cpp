/*
 * Runs RelatedExecution against real files in a temporary folder, while a scripted dialog object
 * and a recording shell take the place of the user and the system, so no document is really
 * started. A test fills tabs and files, sets the answers, calls Run and then compares the returned
 * text, the bytes on disk, the memo's modified flag and the recorded calls. Some outcomes come
 * back as returned text and others as a box with an empty return, so an empty return alone does
 * not prove that a document was started.
 */
#include "editor/related_execution.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "editor/editor_model.h"
#include "platform/paths.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// The answers are plain members, not queues: one value serves every call until the test changes
// it. By default the user agrees to save and then cancels the file dialog.
class FakeRelExecUi : public RelExecUi {
public:
    bool AskSaveAndRun(const std::string& question) override {
        questions.push_back(question);
        return save;
    }
    std::optional<std::string> ChooseExecFile(const std::string& initial_dir) override {
        dialog_dirs.push_back(initial_dir);
        return chosen;
    }
    void AbortBox(std::string_view message) override { abort_boxes.emplace_back(message); }
    void ErrorBox(std::string_view message) override { errors.emplace_back(message); }

    bool save = true;
    std::optional<std::string> chosen;
    std::vector<std::string> questions, dialog_dirs, abort_boxes, errors;
};

class RelatedExecutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id keep simultaneous runs apart; the removal below clears what an
        // earlier run with the same id may have left.
        dir = fs::path(::testing::TempDir()) /
              ("scrivant_relexec_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Read(const std::string& path) const {
        // Binary mode keeps CR LF as written, so line ends are compared too. A file that cannot be
        // opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A saved document: its file holds `on_disk`, its memo `text`.
    platform::TextModel& Saved(const std::string& name, const std::string& on_disk, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the tab is used.
        std::ofstream(dir / name, std::ios::binary) << on_disk;
        shared::TDocumentTab& tab = tabs.Add(name, Path(name));
        tab.Memo()->SetText(text);
        // Set after SetText, so that the flag depends only on the two texts: "same" and "same"
        // give unmodified, "old" and "new" modified.
        tab.Memo()->SetModified(on_disk != text);
        return *tab.Memo();
    }
    // exec_dir is passed by reference and may come back changed; the tests read it after the call.
    std::string Run() { return RelatedExecution(tabs, exec_dir, ui, shell); }

    fs::path dir;
    shared::TDocumentTabs tabs;
    std::string exec_dir = "C:\\";
    FakeRelExecUi ui;
    platform::RecordingShell shell;
};

TEST_F(RelatedExecutionTest, NoTab) {
    EXPECT_EQ(Run(), msg::kNoFile);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(RelatedExecutionTest, AnUnmodifiedSavedDocumentStartsAtOnce) {
    Saved("run.bat", "echo\r\n", "echo\r\n");
    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(ui.questions.empty());
    // Opened as a file with no parameters: never handed to a command interpreter.
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0], (platform::RecordingShell::Call{platform::RecordingShell::Call::kOpen, Path("run.bat"), {}}));
}

TEST_F(RelatedExecutionTest, AnExecutableTextFileGoesToTheOpenerAndAFailedOpenIsSaid) {
    Saved("run.sh", "#!/bin/sh\ntouch ran\n", "#!/bin/sh\ntouch ran\n");
    // With the execute bit set the system could run the file directly; the expected call is still
    // a plain open.
    fs::permissions(dir / "run.sh", fs::perms::owner_all);
    EXPECT_EQ(Run(), "");
    using Call = platform::RecordingShell::Call;
    EXPECT_EQ(shell.calls, (std::vector<Call>{{Call::kOpen, Path("run.sh"), {}}}));
    // From here the recorder reports failure. The expected literal below is split before B because
    // B is a hex digit and would otherwise be taken into the \x81 escape.
    shell.succeed = false;
    // "...を開けませんでした。"
    EXPECT_EQ(Run(), platform::DisplayPath(Path("run.sh")) +
                         "\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81" "B");
    EXPECT_FALSE(fs::exists(dir / "ran"));
}

TEST_F(RelatedExecutionTest, AModifiedSavedDocumentIsSavedWhenTheUserAgrees) {
    platform::TextModel& memo = Saved("a.txt", "old\r\n", "new\r\nlast");
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], "a.txt" + std::string(msg::kSaveAndRun));
    // The memo ends in "last" without a break; the written file gains a final CR LF.
    EXPECT_EQ(Read(Path("a.txt")), "new\r\nlast\r\n");
    EXPECT_FALSE(memo.Modified());
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, Path("a.txt"));
}

TEST_F(RelatedExecutionTest, NoAnswerCancelsWithoutWriting) {
    platform::TextModel& memo = Saved("a.txt", "old\r\n", "new");
    ui.save = false;
    EXPECT_EQ(Run(), msg::kExecCancelled);
    EXPECT_EQ(Read(Path("a.txt")), "old\r\n");
    // Refusing leaves the flag set, so the text still counts as unsaved.
    EXPECT_TRUE(memo.Modified());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(RelatedExecutionTest, SavingBringsBackADeletedFile) {
    Saved("a.txt", "old\r\n", "new");
    // The memo differs from the deleted text and so is modified: the save comes first and creates
    // the file again, and the start then finds it.
    fs::remove(dir / "a.txt");
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(Read(Path("a.txt")), "new\r\n");
    EXPECT_EQ(shell.calls.size(), 1u);
}

TEST_F(RelatedExecutionTest, AnUnmodifiedDocumentWhoseFileIsGoneShowsTheAbortBox) {
    Saved("a.txt", "same", "same");
    fs::remove(dir / "a.txt");
    // The return is empty because the box has already told the user; compare the modified case,
    // where saving restores the file.
    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.abort_boxes, std::vector<std::string>{std::string(msg::kExecFileMissing)});
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(RelatedExecutionTest, AFileThatCannotBeWrittenStartsNothing) {
    platform::TextModel& memo = Saved("a.txt", "old", "new");
    fs::remove(dir / "a.txt");
    fs::create_directories(dir / "a.txt");  // a folder where the file was: the write fails
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(ui.errors.size(), 1u);
    // A failed write must not clear the flag, or the unsaved text would pass for saved.
    EXPECT_TRUE(memo.Modified());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(RelatedExecutionTest, ANewDocumentAsksEvenUnmodifiedAndStaysNew) {
    // An empty path is what marks the document as new; the question then comes even with the flag
    // cleared below.
    shared::TDocumentTab& tab = tabs.Add(std::string(msg::kNew), "");
    tab.Memo()->SetText("echo hi");
    tab.Memo()->SetModified(false);
    ui.chosen = Path("job.bat");
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(ui.questions, std::vector<std::string>{std::string(msg::kNew) + std::string(msg::kSaveAndRun)});
    EXPECT_EQ(ui.dialog_dirs, std::vector<std::string>{"C:\\"});
    EXPECT_EQ(Read(Path("job.bat")), "echo hi\r\n");
    // The dialog opened in the old folder; the folder of the chosen file is stored for the next
    // time.
    EXPECT_EQ(exec_dir, dir.string());
    // The text was written to job.bat, but the tab does not take over that name or path.
    EXPECT_EQ(tab.Caption(), msg::kNew);
    EXPECT_EQ(tab.Path(), "");
    EXPECT_FALSE(tab.Memo()->Modified());
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0], (platform::RecordingShell::Call{platform::RecordingShell::Call::kOpen, Path("job.bat"), {}}));
}

// The two cancels differ: No at the question returns a message and opens no dialog, while a
// cancelled dialog returns an empty text. Both leave exec_dir alone and start nothing.
TEST_F(RelatedExecutionTest, ANewDocumentCancelledAtTheQuestionOrTheDialog) {
    tabs.Add(std::string(msg::kNew), "");
    ui.save = false;
    EXPECT_EQ(Run(), msg::kExecCancelled);
    EXPECT_TRUE(ui.dialog_dirs.empty());

    ui.save = true;
    ui.chosen = std::nullopt;
    EXPECT_EQ(Run(), "");  // a cancelled dialog says nothing
    EXPECT_EQ(ui.dialog_dirs.size(), 1u);
    EXPECT_EQ(exec_dir, "C:\\");
    EXPECT_TRUE(shell.calls.empty());
}

}  // namespace
}  // namespace editor
