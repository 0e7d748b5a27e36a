/*
 * Drives the editor's window model without a window, through a fake user interface, a memory
 * clipboard and a memory registry, and checks tabs, status texts, result rows and the bytes on
 * disk. A test first queues the answers the dialogs are to give, then calls the menu or mouse
 * handler, then reads the state left behind. The fixture owns the fakes and builds the model on
 * first use, so registry values must be set before that. The search tests add three opened
 * documents, and the last tests call the file name and line writing helpers directly, with no
 * model.
 */
#include "editor/editor_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/document_files.h"
#include "editor/search.h"
#include "editor/support/fake_ui.h"
#include "platform/format.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::FakeUi;

// Reads in binary mode so that CR, LF and zero bytes arrive unchanged. A file that cannot be
// opened gives an empty string, so a comparison with non-empty text also fails when the file was
// never written.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EditorModelTest : public ::testing::Test {
protected:
    // The folder name joins suite, test and process id, so a SearchTest and an EditorModelTest
    // never share one.
    void SetUp() override {
        // one folder per test and process: ctest runs the tests side by side, and so may two checkouts
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              ("scrivant_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
        // Clears what an ended run with the same process id may have left, so that no test finds a
        // file it did not write.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary that ends with its statement, so the bytes are flushed and the
    // file is closed before the path is returned. The returned string is spelled exactly as
    // Path(name) gives it, which lets tests compare tab paths with either.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Builds the model on the first call and returns the same one afterwards. The model reads its
    // settings while it is constructed, so a registry value set after the first call no longer
    // reaches it.
    TEditorModel& Model() {
        if (!model) model = std::make_unique<TEditorModel>(ui, clipboard, registry);
        return *model;
    }
    // Call this before anything else that uses Model(), because the registry values must be in
    // place when the model is built. The last value decides whether start-up adds a new document;
    // the three folders are fixed so that tests can tell a changed folder from the starting one.
    void StartWith(std::vector<std::string> args, bool new_document = false) {
        registry.keys["Software\\Corvane\\Scrivant"] = {{"OpenFileDir", std::string("C:\\")},
                                                         {"ExecFileDir", std::string("C:\\")},
                                                         {"PathFileDir", std::string("C:\\")},
                                                         {"ExecStartMode", int32_t(new_document ? 1 : 0)}};
        Model().FormShow(args);
    }
    // Puts a "|" behind each caption, in tab order, so one string checks count, names and order
    // together: two tabs give "a.txt|b.txt|" and an empty row gives "".
    std::string Captions() {
        std::string s;
        for (int i = 0; i < Model().PageControl1.Count(); ++i) s += Model().PageControl1.Tab(i).Caption() + "|";
        return s;
    }

    fs::path dir;
    FakeUi ui;
    platform::MemoryClipboard clipboard;
    platform::MemoryRegistryStore registry;
    // Declared last and therefore destroyed first: the model works on the fakes above and must not
    // outlive them.
    std::unique_ptr<TEditorModel> model;
};

// ---- start-up, command line, drops

TEST_F(EditorModelTest, FirstStartMakesOneEmptyNewDocument) {
    // The registry is empty here, unlike after StartWith, so the built-in settings apply, and
    // these ask for a new document.
    Model().FormShow({});
    ASSERT_EQ(Model().PageControl1.Count(), 1);
    EXPECT_EQ(Model().PageControl1.Active()->Caption(), msg::kNew);
    EXPECT_EQ(Model().PageControl1.Active()->Path(), "");
    EXPECT_EQ(Model().Status(0), "");
    EXPECT_FALSE(Model().ResultPaneVisible());
}

TEST_F(EditorModelTest, StartWithoutNewDocument) {
    StartWith({}, false);
    EXPECT_EQ(Model().PageControl1.Count(), 0);
}

TEST_F(EditorModelTest, CommandLineOpensEveryExistingFile) {
    const std::string a = Write("a.txt", "A");
    const std::string b = Write("b.txt", "B");
    fs::create_directory(dir / "folder");
    // Of the five names, the missing one and the folder are skipped, and the repeated a.txt opens
    // a second tab. That gives tabs 0 to 2 for files and tab 3 for the new document, while the
    // last opened file, tab 2, stays active.
    StartWith({a, Path("missing.txt"), b, Path("folder"), a}, true);
    EXPECT_EQ(Model().Status(0), "5");  // skipped names are counted
    EXPECT_EQ(Captions(), "a.txt|b.txt|a.txt|" + std::string(msg::kNew) + "|");
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 2);  // the new document does not take over
    EXPECT_EQ(Model().PageControl1.Tab(2).Path(), a);
}

TEST_F(EditorModelTest, ABackslashIsACharacterOfAName) {
    // Paths come from the system here: only "/" separates folders (the workbench's launcher turns its
    // "\Script\..." form into the system's before it starts the editor).
    const std::string path = Write("a\\b.txt", "x");
    StartWith({path}, false);
    ASSERT_EQ(Model().PageControl1.Count(), 1);
    EXPECT_EQ(Model().PageControl1.Tab(0).Caption(), "a\\b.txt");
    EXPECT_EQ(Model().PageControl1.Tab(0).Path(), path);
}

TEST_F(EditorModelTest, PathWithBlanksIsOneArgument) {
    const std::string a = Write("my notes.txt", "x");
    StartWith({a}, false);
    ASSERT_EQ(Model().PageControl1.Count(), 1);
    EXPECT_EQ(Model().PageControl1.Tab(0).Caption(), "my notes.txt");
}

TEST_F(EditorModelTest, LoadKeepsBytesAndMakesLoneBreaksCrLf) {
    // The length 4 is needed because the third byte is zero and would end the string if only the
    // pointer were passed.
    const std::string bytes = std::string("\x82\xa0\x00\xff", 4) + "\r\nx\ry\nz";
    const std::string a = Write("a.txt", bytes);
    StartWith({a});
    platform::TextModel* memo = Model().PageControl1.Active()->Memo();
    EXPECT_EQ(memo->Text(), std::string("\x82\xa0\x00\xff", 4) + "\r\nx\r\ny\r\nz");
    // Turning the lone CR and LF into CR LF while loading does not count as an edit. The save
    // below still writes the changed breaks, and adds one after "z", although the document was
    // never marked modified.
    EXPECT_FALSE(memo->Modified());
    EXPECT_EQ(Model().SaveActiveDocument(), 0);
    EXPECT_EQ(ReadAll(a), std::string("\x82\xa0\x00\xff", 4) + "\r\nx\r\ny\r\nz\r\n");
}

TEST_F(EditorModelTest, CrLfFileIsWrittenBackByteForByte) {
    // Includes two-byte characters whose second byte is $5C, the code of a backslash, an empty
    // line, and single high bytes. The text already ends with a break, so saving must not add
    // another.
    const std::string bytes = std::string("one\r\n\x83\x5c\x95\x5c\r\n\r\n\x80\xa0\xfd\r\n");
    const std::string a = Write("a.txt", bytes);
    StartWith({a});
    Model().FileSaveMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kSaved);
    EXPECT_EQ(ReadAll(a), bytes);
}

TEST_F(EditorModelTest, DropOpensFilesAndRefusesAMove) {
    const std::string a = Write("a.txt", "A");
    const std::string b = Write("b.txt", "B");
    StartWith({}, false);
    Model().SetStatus(1, "old");
    // The second argument and the result are drop effects: 2 offers a move and gets 0 back, while
    // 1, a copy, gets 1 back. The files are opened in both cases; the result only tells the source
    // what happened to its data.
    EXPECT_EQ(Model().DropFiles({a, b, Path("gone.txt")}, 2), 0);
    EXPECT_EQ(Model().Status(0), "3");
    EXPECT_EQ(Model().Status(1), "");
    EXPECT_EQ(Captions(), "a.txt|b.txt|");
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 1);
    // Pending messages are handled once for each dropped name, the missing one included, hence 3
    // for two opened files.
    EXPECT_EQ(ui.pumps, 3);
    EXPECT_EQ(Model().DropFiles({a}, 1), 1);  // a copy stays a copy; the same path opens again
    EXPECT_EQ(Model().PageControl1.Count(), 3);
}

TEST_F(EditorModelTest, UnreadableFileLeavesNoTab) {
    // A file that exists but cannot be read: without read rights, or, for a user who may read
    // anything, the process's own memory file, whose reading fails at its start.
    std::string path = Write("locked.txt", "secret");
    fs::permissions(dir / "locked.txt", fs::perms::none);
    if (std::ifstream(dir / "locked.txt").good()) path = "/proc/self/mem";
    // The test goes on only if the chosen path counts as a regular file and reading it really
    // reports an error. Where neither candidate does, it is skipped instead of failing.
    if (!RegularFileExists(path) || ReadFileBytes(path).error.empty()) GTEST_SKIP() << "no unreadable file here";
    StartWith({path});
    EXPECT_EQ(Model().PageControl1.Count(), 0);
    // The user is told once, and no half-made tab remains.
    EXPECT_EQ(ui.errors.size(), 1u);
}

// ---- closing the window

TEST_F(EditorModelTest, CloseQueryAsksOnceOnlyWhenSomethingIsModified) {
    StartWith({}, true);
    Model().NewMenuClick();
    // Two new documents are open but neither is modified, so the window may close without a
    // question.
    EXPECT_TRUE(Model().CloseQuery());
    EXPECT_TRUE(ui.questions.empty());
    Model().PageControl1.Tab(0).Memo()->SetText("x");
    Model().PageControl1.Tab(0).Memo()->SetModified(true);
    Model().PageControl1.Tab(1).Memo()->SetModified(true);
    // This is the answer to the next yes or no question. Both documents are modified by now, yet
    // each CloseQuery asks one question for all of them, which makes two after the two calls; the
    // answer becomes the result.
    ui.yes_no = {false};
    EXPECT_FALSE(Model().CloseQuery());
    ui.yes_no = {true};
    EXPECT_TRUE(Model().CloseQuery());
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0], shared::kCloseQuestion);
}

TEST_F(EditorModelTest, SettingsRoundTripThroughTheRegistry) {
    Model();  // first start: no key
    EXPECT_EQ(Model().Settings.OpenFileDir, "C:\\");
    Model().Settings.ExecStartMode = false;
    Model().Settings.Delmiter = "=";
    Model().FormClose();
    const auto& key = registry.keys.at("Software\\Corvane\\Scrivant");
    // FormClose writes the whole set of six values, not just the two changed here.
    EXPECT_EQ(key.size(), 6u);
    EXPECT_EQ(std::get<int32_t>(key.at("ExecStartMode")), 0);
    // A second model on the same registry stands for the next start. Its settings are read
    // straight after construction, with no FormShow in between.
    TEditorModel again(ui, clipboard, registry);
    EXPECT_FALSE(again.Settings.ExecStartMode);
    EXPECT_EQ(again.Settings.Delmiter, "=");
}

// ---- save, save as, save all

TEST_F(EditorModelTest, SaveReportsEachOutcome) {
    // Takes the save through its refusals in turn: no tab, a document that has no path yet, and a
    // path whose file has vanished.
    StartWith({}, false);
    Model().FileSaveMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNoFile);

    Model().NewMenuClick();
    Model().FileSaveMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNewFile);

    const std::string a = Write("a.txt", "A");
    Model().OpenDocument(a);
    // Changing a line with Put marks the document modified by itself. The failed save must leave
    // that mark, or the text could later be closed without a question.
    Model().PageControl1.Active()->Memo()->Put(0, "changed");
    fs::remove(a);
    Model().FileSaveMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kFileMissing);
    EXPECT_FALSE(fs::exists(a));  // never re-created
    EXPECT_TRUE(Model().PageControl1.Active()->Memo()->Modified());
}

TEST_F(EditorModelTest, SaveAllStopsAtTheFirstNewDocument) {
    const std::string a = Write("a.txt", "A");
    const std::string c = Write("c.txt", "C");
    StartWith({a});
    Model().NewMenuClick();
    Model().OpenDocument(c);
    // The tabs are a.txt, the new document and c.txt. Saving goes in tab order: a.txt is written,
    // the new document has no path and stops the run at tab 1, and c.txt keeps its old "C". The
    // tab that stopped it is left active, so the user sees which one needs a name.
    for (int i = 0; i < 3; ++i) Model().PageControl1.Tab(i).Memo()->SetText("edited");
    Model().AllFileSaveMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNewFile);
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 1);
    EXPECT_EQ(ReadAll(a), "edited\r\n");
    EXPECT_EQ(ReadAll(c), "C");
}

TEST_F(EditorModelTest, SaveAsExtensionByFilter) {
    // The filter is the index the dialog returns, and it decides the extension: 2 turns
    // "report.bak" into "report.txt", 6 gives ".c" and 12 ".htm". Indexes 1 and 14 leave the typed
    // name alone.
    struct Case {
        const char* typed;
        int filter;
        const char* written;
    } cases[] = {
        {"report.bak", 2, "report.txt"},  // a typed extension is replaced
        {"report", 6, "report.c"},
        {"page.x", 12, "page.htm"},
        {"keep.bak", 1, "keep.bak"},  // 全て keeps the name
        {"conf.bak", 14, "conf.bak"},  // and so does ini
    };
    StartWith({}, true);
    // The same document is saved under five names one after another, and its path and caption must
    // follow each time. The written names all differ and the folder starts empty, so no save meets
    // an existing file and none asks.
    for (const Case& c : cases) {
        Model().PageControl1.Active()->Memo()->SetText("t");
        Model().PageControl1.Active()->Memo()->SetModified(true);
        ui.save_as.push_back(SaveChoice{Path(c.typed), c.filter});
        Model().RenameSaveMenuClick();
        EXPECT_EQ(Model().Status(1), msg::kSaved) << c.typed;
        EXPECT_EQ(ReadAll(dir / c.written), "t\r\n") << c.typed;
        EXPECT_EQ(Model().PageControl1.Active()->Path(), Path(c.written));
        EXPECT_EQ(Model().PageControl1.Active()->Caption(), c.written);
        EXPECT_FALSE(Model().PageControl1.Active()->Memo()->Modified());
    }
    // The name offered in the dialog for a document that has no path yet.
    EXPECT_EQ(ui.save_names.front(), "NewName");
    EXPECT_TRUE(ui.questions.empty());
    Model().CloseFileMenuClick();  // saved: closing asks nothing
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(Model().PageControl1.Count(), 0);
}

TEST_F(EditorModelTest, SaveAsAsksBeforeReplacingAFileItRenamedTo) {
    Write("report.txt", "old");
    Write("picked.txt", "old picked");
    StartWith({}, true);
    Model().PageControl1.Active()->Memo()->SetText("new");

    // The user picked report.bak, but the filter makes it report.txt, a file the user never agreed
    // to replace. So the editor asks itself, naming the real target. On "no" neither the old file
    // nor the document's empty path may change.
    ui.save_as.push_back(SaveChoice{Path("report.bak"), 2});
    ui.yes_no = {false};
    Model().RenameSaveMenuClick();
    EXPECT_EQ(ReadAll(dir / "report.txt"), "old");
    EXPECT_EQ(Model().PageControl1.Active()->Path(), "");
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], Path("report.txt") + std::string(msg::kReplaceExisting));

    ui.save_as.push_back(SaveChoice{Path("report.bak"), 2});
    ui.yes_no = {true};
    Model().RenameSaveMenuClick();
    EXPECT_EQ(ReadAll(dir / "report.txt"), "new\r\n");

    // the name the user picked is replaced without a question
    ui.save_as.push_back(SaveChoice{Path("picked.txt"), 2});
    Model().RenameSaveMenuClick();
    EXPECT_EQ(ReadAll(dir / "picked.txt"), "new\r\n");
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(EditorModelTest, SaveAsCancelledOrWithoutTab) {
    StartWith({}, false);
    Model().RenameSaveMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNoFile);
    Model().NewMenuClick();
    // The fake has no queued choice left, and it answers a dialog without one as a cancel. Other
    // tests rely on this too when they open a dialog and queue nothing.
    Model().RenameSaveMenuClick();  // cancelled
    EXPECT_EQ(Model().Status(1), "");
    EXPECT_EQ(Model().PageControl1.Active()->Caption(), msg::kNew);
}

TEST_F(EditorModelTest, UnwritableFileKeepsTheDocumentModified) {
    // Without write rights, or, for a user who may write anything, a file of the kernel's.
    std::string path = Write("ro.txt", "A");
    fs::permissions(dir / "ro.txt", fs::perms::owner_read);
    // Opening for append tests the right to write without emptying the file, so its "A" survives
    // when the open succeeds.
    if (std::ofstream(dir / "ro.txt", std::ios::app).good()) path = "/proc/version";
    if (!RegularFileExists(path) || std::ofstream(path, std::ios::app).good()) GTEST_SKIP() << "no unwritable file here";
    StartWith({path});
    ASSERT_EQ(Model().PageControl1.Count(), 1);
    // Edits only the text in memory. When the save fails, one error is shown, the document keeps
    // its path and its modified mark, and no "saved" message appears, so the save can be tried
    // again.
    Model().PageControl1.Active()->Memo()->Put(0, "B");
    Model().FileSaveMenuClick();
    EXPECT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(Model().PageControl1.Active()->Memo()->Modified());
    EXPECT_EQ(Model().PageControl1.Active()->Path(), path);
    EXPECT_EQ(Model().Status(1), "");
}

// ---- open, close

TEST_F(EditorModelTest, OpenDialogRefusesAFileThatIsOpen) {
    const std::string a = Write("a.txt", "A");
    const std::string b = Write("b.txt", "B");
    StartWith({a});
    // The dialog returns two files at once: b.txt opens, and a.txt is refused because a tab
    // already has that path. The command line and a drop differ here, as they open the same path
    // again.
    ui.open_files.push_back(std::vector<std::string>{b, a});
    Model().FileOpenMenuClick();
    EXPECT_EQ(ui.dialog_dirs.back(), "C:\\");
    EXPECT_EQ(Captions(), "a.txt|b.txt|");
    EXPECT_EQ(Model().Status(1), a + std::string(msg::kAlreadyOpen));
    // The dialog started in the folder from the settings, and the folder of the picked files is
    // remembered for the next time.
    EXPECT_EQ(Model().Settings.OpenFileDir, dir.string());
}

TEST_F(EditorModelTest, CloseAllKeepsWhatTheUserKeeps) {
    StartWith({}, true);
    Model().NewMenuClick();
    Model().NewMenuClick();
    Model().PageControl1.Tab(1).Memo()->SetText("keep");
    Model().PageControl1.Tab(1).Memo()->SetModified(true);
    Model().WMemo.Add("old result");
    // One answer is enough, since only the middle document is modified. The two untouched ones
    // close without a question, and "no" keeps the middle one.
    ui.yes_no = {false};
    Model().FileAllClearMenuClick();
    EXPECT_EQ(Model().PageControl1.Count(), 1);
    EXPECT_EQ(Model().PageControl1.Tab(0).Memo()->Text(), "keep");
    // The result rows are emptied even though a document stays open.
    EXPECT_EQ(Model().WMemo.Count(), 0);
    Model().PageControl1.Remove(0);
    Model().FileAllClearMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNoFile);
}

TEST_F(EditorModelTest, SaveAndCloseOnAModifiedNewDocument) {
    StartWith({}, true);
    Model().PageControl1.Active()->Memo()->SetText("x");
    Model().PageControl1.Active()->Memo()->SetModified(true);
    ui.yes_no = {false};
    // Saves, then closes. The save cannot work because the document has no path, so it is still
    // modified when the close asks; "no" keeps the tab.
    Model().N9Click();
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(Model().PageControl1.Count(), 1);
    EXPECT_EQ(Model().Status(1), "");  // the close emptied the save's message
}

TEST_F(EditorModelTest, FileNameAndPathCopies) {
    const std::string a = Write("a.txt", "A");
    StartWith({a}, true);
    clipboard.SetText("before");
    Model().PageControl1.SetActive(1);
    Model().FileNameCopyMenuClick();  // a new document: the clipboard keeps its text
    EXPECT_EQ(clipboard.GetText(), "before");
    Model().PageControl1.SetActive(0);
    Model().FileNameCopyMenuClick();
    EXPECT_EQ(clipboard.GetText(), a);

    Model().FilePathCopyClick();  // cancelled
    EXPECT_EQ(clipboard.GetText(), a);
    // The file and its folder "sub" do not exist. The command only copies the picked path and
    // remembers its folder; it opens no tab, so the count below stays at 2.
    ui.path_files.push_back(Path("sub/other.dat"));
    Model().FilePathCopyClick();
    EXPECT_EQ(clipboard.GetText(), Path("sub/other.dat"));
    EXPECT_EQ(Model().Settings.PathFileDir, Path("sub"));
    EXPECT_EQ(Model().PageControl1.Count(), 2);
}

// ---- the tab row

TEST_F(EditorModelTest, TabReleaseShowsThePath) {
    const std::string a = Write("a.txt", "A");
    StartWith({a}, true);
    Model().PageControl1.SetActive(0);
    EXPECT_FALSE(Model().TabMouseDown(false, 10));  // the pop-up button starts no drag
    Model().TabMouseUp(false, 10, 1);
    EXPECT_EQ(Model().Status(1), a);
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 0);
    EXPECT_TRUE(Model().TabMouseDown(true, 10));
    // Ends the drag begun at 10 over tab place 1: a.txt moves behind the new document, and the
    // status shows the path of the moved tab.
    Model().TabMouseUp(true, 90, 1);
    EXPECT_EQ(Captions(), std::string(msg::kNew) + "|a.txt|");
    EXPECT_EQ(Model().Status(1), a);
}

// ---- search

class SearchTest : public EditorModelTest {
protected:
    // The same two letters appear in different places: "Ab" in mixed case, "xxabyyab" with two
    // matches on one line, and a caption longer than the caption column of the result rows. A
    // search for "ab" that minds case finds three lines, one that ignores it finds four.
    void Open3() {
        StartWith({Write("a.txt", "one\r\nAb\r\nxxabyyab\r\n"), Write("b.txt", "ab\r\nnone"),
                   Write("a-caption-that-is-thirty.txt", "cab")});
    }
};

TEST_F(SearchTest, ResultLinesAndHits) {
    Open3();
    Model().PageControl1.SetActive(0);
    // The numbers after the text choose the scope, 0 for the active document and 1 for every
    // document, and whether case is ignored, 1 for yes.
    ui.searches.push_back(SearchChoice{"ab", 0, 0});
    Model().SearchStrMenuClick();
    ASSERT_EQ(Model().WMemo.Count(), 1);
    // The caption is filled with blanks to 25 characters, here 5 + 20, before the line number. A
    // line gives one row and one hit even if the text occurs twice in it.
    EXPECT_EQ(Model().WMemo.Line(0), "a.txt" + std::string(20, ' ') + "3->xxabyyab");
    ASSERT_EQ(Model().FindList.Count(), 1);
    const FindHit hit = Model().FindList.GetItem(0);
    EXPECT_EQ(hit.Page, Model().PageControl1.Tab(0).Id());
    // Lines of a hit count from 0 and columns from 1: the third line is 2, though its row shows
    // "3->", and "ab" after "xx" is column 3.
    EXPECT_EQ(hit.Line, 2);
    EXPECT_EQ(hit.Column, 3);
    EXPECT_EQ(hit.Length, 2);
    EXPECT_TRUE(Model().ResultPaneVisible());
    EXPECT_EQ(Model().SearchText, "ab");
}

TEST_F(SearchTest, EveryDocumentCaseBlindInTabOrder) {
    Open3();
    Model().PageControl1.SetActive(1);
    // Tab 1 is active when the search starts, but the results still begin with a.txt: the order is
    // that of the tabs, not from the active one onwards.
    ui.searches.push_back(SearchChoice{"AB", 1, 1});
    Model().SearchStrMenuClick();
    ASSERT_EQ(Model().WMemo.Count(), 4);
    EXPECT_EQ(Model().WMemo.Line(0).substr(25), "2->Ab");
    EXPECT_EQ(Model().WMemo.Line(1).substr(25), "3->xxabyyab");
    EXPECT_EQ(Model().WMemo.Line(2).substr(25), "1->ab");
    EXPECT_EQ(Model().WMemo.Line(3), "a-caption-that-is-thirty.txt 1->cab");  // a long caption is kept whole
    EXPECT_EQ(Model().FindList.GetItem(3).Column, 2);
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 2);  // the last tab stays active
}

// The hit list keeps each hit's tab and length once for a run of hits: each hit still gives its own.
TEST_F(SearchTest, EachHitKeepsItsTab) {
    Open3();
    ui.searches.push_back(SearchChoice{"AB", 1, 1});
    Model().SearchStrMenuClick();
    const auto& tabs = Model().PageControl1;
    struct Expected {
        // Tab and line count from 0, the column from 1. The first two hits share a tab and the
        // next two change it each time, which covers both a run and its end.
        int tab, line, column;
    } const expected[] = {{0, 1, 1}, {0, 2, 3}, {1, 0, 1}, {2, 0, 2}};
    ASSERT_EQ(Model().FindList.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const FindHit hit = Model().FindList.GetItem(i);
        EXPECT_EQ(hit.Page, tabs.Tab(expected[i].tab).Id()) << i;
        EXPECT_EQ(hit.Line, expected[i].line) << i;
        EXPECT_EQ(hit.Column, expected[i].column) << i;
        EXPECT_EQ(hit.Length, 2) << i;
    }
}

// A hit never starts on the second byte of a character, whether case matters or not: the "A" of
// ア ($83 $41) and the "\" of ソ ($83 $5C) are no hits; the leftmost real one is listed.
TEST_F(SearchTest, HitsStartOnCharacters) {
    // The literal is split before "a" because a hex escape takes in every hex digit that follows;
    // unsplit, \x41 and the letter would be read as one number.
    StartWith({Write("k.txt", "\x83\x41\r\n\x83\x41" "a\r\n\x83\x5c\r\n\x83\x5c\\")});
    struct Case {
        const char* search;
        int distinct;
        std::vector<std::pair<int, int>> hits;  // line, column
    } const cases[] = {
        {"A", 0, {}},
        {"a", 1, {{1, 3}}},
        {"\\", 0, {{3, 3}}},
    };
    for (const Case& c : cases) {
        ui.searches.push_back(SearchChoice{c.search, 0, c.distinct});
        Model().SearchStrMenuClick();
        std::vector<std::pair<int, int>> hits;
        for (int i = 0; i < Model().FindList.Count(); ++i)
            hits.emplace_back(Model().FindList.GetItem(i).Line, Model().FindList.GetItem(i).Column);
        EXPECT_EQ(hits, c.hits) << c.search;
        EXPECT_EQ(Model().WMemo.Count(), static_cast<int>(c.hits.size())) << c.search;
    }
}

// The result rows are written in batches into room the pane hands out: rows longer than a batch,
// rows with a lone CR or LF, and rows added after a pane's earlier results are the rows that adding
// each result line gives.
TEST(SearchPageTest, ResultRowsAreTheLinesAddedOneByOne) {
    // 9 << 20 is 9437184, so this one line holds 9 MiB of "x" before its only match, and the hit's
    // column is 9437185.
    const std::string long_line = std::string(9 << 20, 'x') + "hit";
    platform::TextModel memo;
    // SetText is used instead of loading a file, since loading would turn the lone CR and LF into
    // full breaks. Five of the six lines contain "hit", so the two searches give 10 hits, and the
    // last belongs to page 8.
    memo.SetText("hit\r\n" + long_line + "\r\nno\r\na\rhit\r\n\nhit\r\nhit\r");
    platform::TextModel results("earlier");
    TFindList hits;
    SearchPage(memo, "t.txt", 7, "hit", false, results, hits);
    SearchPage(memo, "u.txt", 8, "hit", false, results, hits);

    // Builds the expected text the slow way, with one Add for each matching line, starting from
    // the same earlier content.
    platform::TextModel expected("earlier");
    for (const char* caption : {"t.txt", "u.txt"}) {
        for (int i = 0; i < memo.Count(); ++i) {
            if (memo.Line(i).find("hit") == std::string_view::npos) continue;
            expected.Add(ResultLinePrefix(caption) + std::to_string(i + 1) + "->" + std::string(memo.Line(i)));
        }
    }
    // Compares to a bool so that a failure does not print two texts of many megabytes.
    EXPECT_EQ(results.Text() == expected.Text(), true);
    EXPECT_EQ(results.RowCount(), expected.RowCount());
    EXPECT_EQ(hits.Count(), 10);
    EXPECT_EQ(hits.GetItem(1).Column, (9 << 20) + 1);
    EXPECT_EQ(hits.GetItem(9).Page, 8u);
}

TEST_F(SearchTest, CancelledSearchClearsOldResults) {
    Open3();
    ui.searches.push_back(SearchChoice{"ab", 1, 0});
    Model().SearchStrMenuClick();
    ASSERT_GT(Model().WMemo.Count(), 0);
    Model().Label1Click();
    // The old rows and hits go before the dialog's answer counts, so a cancelled search leaves
    // none of them behind.
    Model().SearchStrMenuClick();  // cancelled
    EXPECT_EQ(Model().WMemo.Count(), 0);
    EXPECT_EQ(Model().FindList.Count(), 0);
    EXPECT_FALSE(Model().ResultPaneVisible());
    ui.searches.push_back(SearchChoice{"", 1, 0});
    Model().SearchStrMenuClick();  // an empty text ends quietly
    EXPECT_FALSE(Model().ResultPaneVisible());
    ui.searches.push_back(SearchChoice{"zzz", 1, 0});
    Model().SearchStrMenuClick();  // nothing found: the empty pane is shown
    EXPECT_TRUE(Model().ResultPaneVisible());
    EXPECT_EQ(Model().WMemo.Count(), 0);
}

TEST_F(SearchTest, SelectionPresetsTheSearchText) {
    Open3();
    Model().PageControl1.SetActive(0);
    // The first three characters are "one". A selection is offered as the search text, while an
    // empty one offers nothing at all, which is not the same as offering an empty text.
    Model().PageControl1.Active()->Selection()->Select(0, 3);
    Model().SearchStrMenuClick();
    Model().PageControl1.Active()->Selection()->Select(0, 0);
    Model().SearchStrMenuClick();
    ASSERT_EQ(ui.presets.size(), 2u);
    EXPECT_EQ(ui.presets[0], std::optional<std::string>("one"));
    EXPECT_EQ(ui.presets[1], std::nullopt);
    // Offset 5 lies behind "one" and its two break characters, so two characters from there are
    // "Ab".
    Model().PageControl1.Active()->Selection()->Select(5, 2);
    Model().AddStringMenuClick();
    EXPECT_EQ(ui.words, (std::vector<std::string>{"Ab"}));
}

TEST_F(SearchTest, DoubleClickSelectsTheHit) {
    Open3();
    ui.searches.push_back(SearchChoice{"ab", 1, 0});
    Model().SearchStrMenuClick();  // hits: a.txt line 2, b.txt line 0, the third tab line 0
    Model().PageControl1.SetActive(2);
    // Puts the caret in the middle of the first row. The row number alone picks the hit with the
    // same index, so any column in the row will do.
    Model().WMemoSel.Select(shared::MemoTextOffset(Model().WMemo, 0, 5), 0);
    Model().WMemoDblClick();
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 0);
    platform::TextSelection* memo = Model().PageControl1.Tab(0).Selection();
    EXPECT_EQ(memo->SelStart(), 3 + 2 + 2 * 2 + 3 - 1);  // the lines before, their breaks, the column
    EXPECT_EQ(memo->SelText(), "ab");

    // below the last result line: nothing
    Model().PageControl1.SetActive(1);
    Model().WMemoSel.Select(Model().WMemo.Length(), 0);
    Model().WMemoDblClick();
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 1);

    // a hit of a tab closed since the search is not followed
    Model().PageControl1.SetActive(0);
    // A hit holds the id of its tab, not its place. After the removal b.txt stands at place 0, and
    // the first hit must not be applied to it.
    Model().PageControl1.Remove(0);
    Model().WMemoSel.Select(0, 0);
    Model().WMemoDblClick();
    EXPECT_EQ(Model().PageControl1.Count(), 2);
}

// ---- replace

TEST_F(SearchTest, ReplaceRefusesEmptyTexts) {
    Open3();
    Model().SearchStrMenuClick();
    // An empty search text and an empty replacement are each refused with their own message,
    // before any question is asked or any document is touched.
    ui.replaces.push_back(ReplaceChoice{"", "x", 0, 0});
    Model().ChangeStrMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNoSearchText);
    ui.replaces.push_back(ReplaceChoice{"ab", "", 0, 0});
    Model().ChangeStrMenuClick();
    EXPECT_EQ(Model().Status(1), msg::kNoReplaceText);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(Model().PageControl1.Tab(0).Memo()->Modified());
}

TEST_F(SearchTest, ReplaceOverEveryDocument) {
    Open3();
    ui.searches.push_back(SearchChoice{"ab", 0, 0});
    Model().SearchStrMenuClick();
    ASSERT_TRUE(Model().ResultPaneVisible());
    // a.txt: cancel at its first hit; b.txt: asked again, then all for the rest
    ui.replaces.push_back(ReplaceChoice{"ab", "AB", 1, 0});
    // One answer for each question. The 2 ends the work in a.txt only, before its first change;
    // the 8 replaces that hit in b.txt and everything after it, so the third document is changed
    // without a question.
    ui.confirms = {2, 8};
    Model().ChangeStrMenuClick();
    EXPECT_FALSE(Model().ResultPaneVisible());
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(Model().PageControl1.Tab(0).Memo()->Text(), "one\r\nAb\r\nxxabyyab\r\n");
    EXPECT_EQ(Model().PageControl1.Tab(1).Memo()->Text(), "AB\r\nnone");
    EXPECT_EQ(Model().PageControl1.Tab(2).Memo()->Text(), "cAB");
    EXPECT_EQ(Model().PageControl1.ActiveIndex(), 2);
    EXPECT_EQ(Model().ReplaceAnswer, 8);
    EXPECT_EQ(Model().SearchText, "ab");
    EXPECT_EQ(Model().ReplaceText, "AB");
}

// ---- helpers of the file names

TEST(DocumentFilesTest, EveryLineIsWrittenWithItsBreak) {
    // An empty text has no lines and gives an empty file, whereas a text of one break has one
    // empty line and gives one break. A final break is neither doubled nor lost.
    const struct {
        const char* text;
        const char* file;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},             // the last line gets its break
        {"a\r\n", "a\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"\r\n", "\r\n"},
        {"\r\n\r\nx", "\r\n\r\nx\r\n"},
    };
    // a name of this process's own: another checkout may run the same test at the same time
    const std::string path = ::testing::TempDir() + "/scrivant_write_lines_" + std::to_string(::getpid()) + ".txt";
    for (const auto& c : cases) {
        platform::TextModel memo;
        memo.SetText(c.text);
        // An empty result means success. Each case writes to the same path, so the file must be
        // replaced, not added to.
        ASSERT_EQ(WriteMemoLines(memo, path), "");
        EXPECT_EQ(ReadAll(path), c.file) << c.text;
    }
    fs::remove(path);
}

TEST(DocumentFilesTest, NamesAndExtensions) {
    EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
    EXPECT_EQ(ExtractFileName("b.txt"), "b.txt");
    EXPECT_EQ(ExtractFileDir("/a/b.txt"), "/a");
    EXPECT_EQ(ExtractFileDir("/b.txt"), "/");
    EXPECT_EQ(ExtractFileName("/d/\x95\x5c.txt"), "\x95\x5c.txt");  // 表.txt: its second byte is no separator
    // The dot belongs to the folder, so the name has no extension and gets one added. In the next
    // case only the part from the last dot is replaced, and ".x" stays.
    EXPECT_EQ(ChangeFileExt("/a.b/c", ".txt"), "/a.b/c.txt");
    EXPECT_EQ(ChangeFileExt("/a/c.x.bak", ".txt"), "/a/c.x.txt");
    // Only "/" separates folders: a "\" is part of a name.
    EXPECT_EQ(ExtractFileName("/d/a\\b.txt"), "a\\b.txt");
    EXPECT_EQ(ExtractFileDir("/d/a\\b.txt"), "/d");
    EXPECT_EQ(ChangeFileExt("/d.x/a\\b", ".txt"), "/d.x/a\\b.txt");
    // Indexes 0 and 15 give an empty extension instead of failing.
    EXPECT_EQ(FilterExtension(0), "");
    EXPECT_EQ(FilterExtension(15), "");
    EXPECT_EQ(FilterExtension(13), ".php");
}

}  // namespace
}  // namespace editor
