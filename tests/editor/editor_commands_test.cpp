// The editor model's box editing, string exchange, related execution, clipboard commands and menu
// enabling rules, driven the way the window drives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "editor/editor_model.h"
#include "editor/support/fake_ui.h"
#include "platform/shell.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::FakeUi;

// Runs the model the way the window would, on fake dialogs, an in-memory clipboard and registry,
// and a shell that records its calls. Tests queue dialog answers in ui, call the menu or mouse
// handlers, then read the memos, status texts and records.
class EditorCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name and process id make the folder unique, so tests running in parallel processes
        // do not delete each other's files.
        dir = fs::path(::testing::TempDir()) /
              ("scrivant_cmd_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetCurrentShell(&shell);
    }
    void TearDown() override {
        // The current shell is a global pointer to a fixture member; left set, it would dangle
        // after the test.
        platform::SetCurrentShell(nullptr);
        fs::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out. Binary mode keeps CR LF as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // A model started with no document; `texts` become new documents (the last one is not active).
    TEditorModel& Start(const std::vector<std::string>& texts = {}) {
        // Assigning the whole key drops whatever an earlier model stored there. With ExecStartMode
        // 0 FormShow makes no document of its own, so text i ends up in tab i.
        registry.keys["Software\\Corvane\\Scrivant"] = {{"OpenFileDir", std::string("C:\\")},
                                                         {"ExecFileDir", std::string("C:\\")},
                                                         {"PathFileDir", std::string("C:\\")},
                                                         {"ExecStartMode", int32_t(0)}};
        model = std::make_unique<TEditorModel>(ui, clipboard, registry);
        model->FormShow({});
        for (const std::string& t : texts) {
            model->NewDocument(std::string(msg::kNew));
            platform::TextModel& memo = *model->PageControl1.Tab(model->PageControl1.Count() - 1).Memo();
            memo.SetText(t);
        }
        return *model;
    }
    platform::TextModel& Memo(int i) { return *model->PageControl1.Tab(i).Memo(); }
    platform::TextSelection& Selection(int i) { return *model->PageControl1.Tab(i).Selection(); }
    // A drag of the mouse in a memo from one offset to another, as the memo events report it.
    void Drag(platform::TextSelection& memo, int64_t from, int64_t to) {
        // The press is a caret without a selection. The release selects from the lower offset with
        // a positive length, so `to` may lie before `from`.
        memo.Select(from, 0);
        model->OnMouseDownClick(memo);
        memo.Select(std::min(from, to), std::max(from, to) - std::min(from, to));
        model->OnMouseUpClick(memo);
    }
    // Keyed by name, so expected tables do not depend on menu order, while a missing or extra item
    // still fails the comparison.
    static std::map<std::string, bool> States(const std::vector<MenuItemState>& items) {
        std::map<std::string, bool> out;
        for (const MenuItemState& i : items) out[std::string(i.name)] = i.enabled;
        return out;
    }

    fs::path dir;
    FakeUi ui;
    platform::MemoryClipboard clipboard;
    platform::MemoryRegistryStore registry;
    platform::RecordingShell shell;
    // Declared last, so it is destroyed before the fakes it was built on.
    std::unique_ptr<TEditorModel> model;
};

// ---- corners

TEST_F(EditorCommandsTest, CornersFromTheMouseAndTheKeyboard) {
    TEditorModel& m = Start({"x\r\nabcdefghij\r\nab\r\nabcdefghij\r\n"});
    platform::TextSelection& sel = Selection(0);
    // from line 1 column 4 to line 3 column 7
    Drag(sel, 3 + 4, 3 + 12 + 4 + 7);
    EXPECT_EQ(m.Box(), (TBox{4, 1, 7, 3}));
    EXPECT_EQ(m.Status(0), "2,4 : 4,7");
    m.SquareCopyClick();
    EXPECT_EQ(clipboard.GetText(), "efg\r\n   \r\nefg\r\n");

    // A single click shows only the line.
    Drag(sel, 3 + 2, 3 + 2);
    EXPECT_EQ(m.Status(0), "2");

    // The keyboard moves the end corner only; the status bar stays.
    sel.Select(3 + 12 + 1, 0);
    m.OnMemoKeyUp(sel);
    EXPECT_EQ(m.Box(), (TBox{2, 1, 1, 2}));
    EXPECT_EQ(m.Status(0), "2");

    // The press alone shows the start line.
    sel.Select(3 + 12 + 4, 0);
    m.OnMouseDownClick(sel);
    EXPECT_EQ(m.Status(0), "4");
}

TEST_F(EditorCommandsTest, CornersTakenInOneTabServeAnother) {
    TEditorModel& m = Start({"0123456789\r\n0123456789\r\n", "abcdefgh\r\nABCDEFGH\r\n"});
    Drag(Selection(0), 2, 12 + 5);  // (2, 0) to (5, 1) in the first tab
    m.PageControl1.SetActive(1);
    m.SquareCopyClick();
    EXPECT_EQ(clipboard.GetText(), "cde\r\nCDE\r\n");
    m.SquareCutClick();
    EXPECT_EQ(Memo(1).Text(), "abfgh\r\nABFGH\r\n");
    EXPECT_TRUE(Memo(1).Modified());
    EXPECT_EQ(Memo(0).Text(), "0123456789\r\n0123456789\r\n");
}

TEST_F(EditorCommandsTest, MouseUpOverAMemoEndsATabDrag) {
    TEditorModel& m = Start({"a", "b"});
    ASSERT_TRUE(m.TabMouseDown(true, 10));
    EXPECT_EQ(m.Drag.TabDragging, 1);
    // The button is released over the memo here, not over the tabs, so the memo's handler must end
    // the drag or it would go on with no button held.
    m.OnMouseUpClick(Selection(0));
    EXPECT_EQ(m.Drag.TabDragging, 0);
}

TEST_F(EditorCommandsTest, InvalidBoxCopiesAndCutsNothing) {
    TEditorModel& m = Start({"abcdefghij\r\nabcdefghij\r\n"});
    Drag(Selection(0), 8, 12 + 3);  // column 8 of line 0 to column 3 of line 1
    clipboard.SetText("kept");
    m.SquareCopyClick();
    m.SquareCutClick();
    EXPECT_EQ(clipboard.GetText(), "kept");
    EXPECT_EQ(Memo(0).Text(), "abcdefghij\r\nabcdefghij\r\n");
    EXPECT_FALSE(Memo(0).Modified());
}

// ---- paste and fixed string

TEST_F(EditorCommandsTest, BoxPasteAtTheStartCorner) {
    TEditorModel& m = Start({"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"});
    m.BoxStartCol = 5;
    m.BoxStartLine = 9;
    m.SetStatus(1, "old message");
    clipboard.SetText("a\r\nb\r\nc\r\n");
    m.SquarePasteClick();
    EXPECT_EQ(m.Status(1), "");
    EXPECT_EQ(Memo(0).Text(), "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n     a\r\n     b\r\n     c\r\n");
    EXPECT_TRUE(Memo(0).Modified());
}

TEST_F(EditorCommandsTest, FixedStringFromTheDialog) {
    TEditorModel& m = Start({"abc\r\nd\r\nefgh\r\nij\r\n"});
    clipboard.SetText("first line\r\nsecond");
    ui.fixed_strings = {std::nullopt, FixedStringChoice{"#", 3}, FixedStringChoice{"x", 0}};
    m.SquareStringClick();  // cancelled
    EXPECT_EQ(ui.fixed_texts, std::vector<std::string>{"first line"});
    EXPECT_FALSE(Memo(0).Modified());
    m.SquareStringClick();
    EXPECT_EQ(Memo(0).Text(), "#abc\r\n#d\r\n#efgh\r\nij\r\n");
    Memo(0).SetModified(false);
    m.SquareStringClick();  // a count of 0 does nothing
    EXPECT_EQ(Memo(0).Text(), "#abc\r\n#d\r\n#efgh\r\nij\r\n");
    EXPECT_FALSE(Memo(0).Modified());

    clipboard.SetText("");
    ui.fixed_strings = {std::nullopt};
    m.SquareStringClick();
    EXPECT_EQ(ui.fixed_texts.back(), "");
}

// ---- string exchange

TEST_F(EditorCommandsTest, StringExchangeKeepsItsDelimiterInTheSettings) {
    TEditorModel& m = Start({"key=value\r\n"});
    Selection(0).SelectAll();
    ui.exchanges = {ExchangeChoice{"=", ";"}};
    m.StringExchangeClick();
    // The two sides of = change places on the clipboard only; the document is not marked as
    // modified.
    EXPECT_EQ(clipboard.GetText(), "value=key\r\n");
    EXPECT_EQ(m.Settings.Delmiter, "=");
    EXPECT_EQ(m.Settings.Endstring, ";");
    EXPECT_FALSE(Memo(0).Modified());

    // An empty delimiter is refused with a message, but it is still stored and so reaches the
    // registry at the end.
    ui.exchanges = {ExchangeChoice{"", ";"}};
    m.StringExchangeClick();
    ASSERT_EQ(ui.exchange_shown.size(), 2u);
    EXPECT_EQ(ui.exchange_shown[1].delimiter, "=");  // the dialog starts from the stored values
    EXPECT_EQ(m.Status(1), msg::kNoDelimiter);
    EXPECT_EQ(m.Settings.Delmiter, "");

    // The settings reach the registry when the program ends.
    m.FormClose();
    TRegistory reread;
    reread.Load(registry);
    EXPECT_EQ(reread.Delmiter, "");
    EXPECT_EQ(reread.Endstring, ";");
}

TEST_F(EditorCommandsTest, StringExchangeWithoutTabAsksNothing) {
    TEditorModel& m = Start();
    ui.exchanges = {ExchangeChoice{"=", ""}};
    m.StringExchangeClick();
    EXPECT_TRUE(ui.exchange_shown.empty());
}

// ---- related execution

TEST_F(EditorCommandsTest, RelatedExecutionThroughTheShell) {
    TEditorModel& m = Start();
    // Without a tab only the message appears. The count of one call further down also proves that
    // this click started nothing.
    m.RelExecMenuClick();
    EXPECT_EQ(m.Status(1), msg::kNoFile);

    m.OpenDocument(Write("run.bat", "echo\r\n"));
    m.RelExecMenuClick();
    EXPECT_EQ(m.Status(1), "");
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0], (platform::RecordingShell::Call{platform::RecordingShell::Call::kOpen, (dir / "run.bat").string(), {}}));

    m.NewDocument(std::string(msg::kNew));
    m.PageControl1.SetActive(1);
    // A document without a file name has to be saved first: the user agrees, then picks a path in
    // a dialog that opens in the stored ExecFileDir.
    ui.save_and_run = {true};
    ui.exec_files = {(dir / "copy.bat").string()};
    m.RelExecMenuClick();
    EXPECT_EQ(ui.dialog_dirs.back(), "C:\\");
    EXPECT_EQ(m.Settings.ExecFileDir, dir.string());
    EXPECT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(m.PageControl1.Active()->Caption(), msg::kNew);
}

// ---- clipboard commands

TEST_F(EditorCommandsTest, ClipboardCommands) {
    TEditorModel& m = Start({"abc\r\ndef"});
    platform::TextModel& memo = Memo(0);
    platform::TextSelection& sel = Selection(0);
    clipboard.SetText("kept");
    m.CopyMenuClick();  // no selection: the clipboard keeps its text
    EXPECT_EQ(clipboard.GetText(), "kept");
    m.CutMenuClick();
    EXPECT_FALSE(memo.Modified());

    sel.Select(1, 2);
    m.CopyMenuClick();
    EXPECT_EQ(clipboard.GetText(), "bc");
    m.CutMenuClick();
    EXPECT_EQ(memo.Text(), "a\r\ndef");
    EXPECT_TRUE(memo.Modified());

    memo.SetModified(false);
    // After the cut the text is a, CR, LF, def, so def starts at offset 3; the pasted bc replaces
    // it.
    sel.Select(3, 3);  // "def"
    m.PasteMenuClick();
    EXPECT_EQ(memo.Text(), "a\r\nbc");
    EXPECT_TRUE(memo.Modified());

    memo.SetModified(false);
    clipboard.SetText("");
    m.PasteMenuClick();  // the flag is set even when nothing was pasted
    EXPECT_EQ(memo.Text(), "a\r\nbc");
    EXPECT_TRUE(memo.Modified());

    m.AllSelectMenuClick();
    EXPECT_EQ(sel.SelStart(), 0);
    EXPECT_EQ(sel.SelLength(), memo.Length());
}

// ---- menus

TEST_F(EditorCommandsTest, EditMenuEnabling) {
    const std::string a = Write("a.txt", "text\r\n");
    // What the items need in these cases: CopyMenu, AddStringMenu, CutMenu, SquareCopy and
    // SquareCut a selection; PasteMenu and SquarePaste clipboard text; AllSelectMenu text in the
    // document; FileNameCopyMenu a named document. FilePathCopy, SquareString and StringExchange
    // need only an open tab.
    const struct {
        const char* name;
        bool open_file;       // a named document, else a new one
        std::string text;
        int64_t selection;    // bytes selected from the start
        std::string clip;
        std::map<std::string, bool> expected;
    } cases[] = {
        {"a new empty document, empty clipboard", false, "", 0, "",
         {{"CopyMenu", false}, {"AddStringMenu", false}, {"FileNameCopyMenu", false}, {"FilePathCopy", true},
          {"CutMenu", false}, {"PasteMenu", false}, {"AllSelectMenu", false}, {"SquareCopy", false},
          {"SquareCut", false}, {"SquarePaste", false}, {"SquareString", true}, {"StringExchange", true}}},
        {"a named document with a selection and clipboard text", true, "", 2, "x",
         {{"CopyMenu", true}, {"AddStringMenu", true}, {"FileNameCopyMenu", true}, {"FilePathCopy", true},
          {"CutMenu", true}, {"PasteMenu", true}, {"AllSelectMenu", true}, {"SquareCopy", true},
          {"SquareCut", true}, {"SquarePaste", true}, {"SquareString", true}, {"StringExchange", true}}},
        {"text without selection", false, "abc", 0, "x",
         {{"CopyMenu", false}, {"AddStringMenu", false}, {"FileNameCopyMenu", false}, {"FilePathCopy", true},
          {"CutMenu", false}, {"PasteMenu", true}, {"AllSelectMenu", true}, {"SquareCopy", false},
          {"SquareCut", false}, {"SquarePaste", true}, {"SquareString", true}, {"StringExchange", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new model with the registry key reset, so tab 0 is the document opened
        // just below.
        TEditorModel& m = Start();
        if (c.open_file) {
            m.OpenDocument(a);
        } else {
            m.NewDocument(std::string(msg::kNew));
            Memo(0).SetText(c.text);
        }
        Selection(0).Select(0, c.selection);
        clipboard.SetText(c.clip);
        m.SetStatus(1, "old");
        EXPECT_EQ(States(m.EditMenuClick()), c.expected);
        EXPECT_EQ(m.Status(1), "");
    }
}

TEST_F(EditorCommandsTest, WithoutTabsTheMenusDisableTheirItems) {
    TEditorModel& m = Start();
    // Clipboard text would enable PasteMenu if a document were open; without a tab it must stay
    // disabled.
    clipboard.SetText("x");
    for (const MenuItemState& item : m.EditMenuClick()) EXPECT_FALSE(item.enabled) << item.name;
    EXPECT_EQ(m.Status(1), msg::kNoFile);
    const auto file = States(m.FileMenuClick());
    EXPECT_EQ(m.Status(1), "");
    EXPECT_TRUE(file.at("NewMenu"));
    EXPECT_TRUE(file.at("FileOpenMenu"));
    for (const char* name : {"FileSaveMenu", "RenameSaveMenu", "AllFileSaveMenu", "CloseFileMenu", "FileAllClearMenu"})
        EXPECT_FALSE(file.at(name)) << name;
    for (const MenuItemState& item : m.SearchMenuClick()) EXPECT_FALSE(item.enabled) << item.name;
    for (const MenuItemState& item : m.N5Click()) EXPECT_FALSE(item.enabled) << item.name;

    m.NewDocument(std::string(msg::kNew));
    for (const MenuItemState& item : m.FileMenuClick()) EXPECT_TRUE(item.enabled) << item.name;
    for (const MenuItemState& item : m.SearchMenuClick()) EXPECT_TRUE(item.enabled) << item.name;
    for (const MenuItemState& item : m.N5Click()) EXPECT_TRUE(item.enabled) << item.name;
    // Edit items also depend on selection, text and file name, so only one that an open tab alone
    // enables is checked.
    EXPECT_TRUE(States(m.EditMenuClick()).at("FilePathCopy"));
}

TEST_F(EditorCommandsTest, StartUpOptionToggledAndStored) {
    TEditorModel& m = Start();  // stored off
    EXPECT_TRUE(m.CreatNewFileChecked);  // checked until the menu first opens
    // Opening the menu copies the stored setting into the check mark; until then the two disagree.
    m.FileMenuClick();
    EXPECT_FALSE(m.CreatNewFileChecked);
    m.CreatNewFileClick();
    EXPECT_TRUE(m.CreatNewFileChecked);
    EXPECT_TRUE(m.Settings.ExecStartMode);
    m.CreatNewFileClick();
    EXPECT_FALSE(m.Settings.ExecStartMode);
    m.FormClose();

    // The next start makes no new document.
    TEditorModel again(ui, clipboard, registry);
    // This model is built by hand on the same store: Start would overwrite the key that FormClose
    // has just written.
    again.FormShow({});
    EXPECT_EQ(again.PageControl1.Count(), 0);
}

}  // namespace
}  // namespace editor
