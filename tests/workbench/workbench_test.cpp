// The Quendrix window's commands without widgets: start-up and close, source and result files, the
// script tabs, the Execute menu and its keys, the debug dialog's check, the quick-script buttons,
// find-next, the edit commands, the launchers and the utility dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/registry.h"
#include "platform/shell.h"
#include "shared/memo_helpers.h"
#include "engine/messages.h"
#include "workbench/messages.h"
#include "workbench/support/fake_ui.h"
#include "workbench/workbench.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using testing::FakeUi;

class WorkbenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("quendrix_wb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "prog");
        platform::SetCurrentShell(&shell);
        wb = std::make_unique<TWorkbench>(ui, clipboard, (dir / "prog").string());
        wb->FormCreate(registry);
        wb->FormShow();
    }
    void TearDown() override {
        platform::SetCurrentShell(nullptr);
        fs::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens files into tabs through the open dialog.
    void Open(std::vector<std::string> paths) {
        ui.open_choice = std::move(paths);
        wb->ScriptOpenClick();
    }
    platform::TextModel& Memo(int i) { return *wb->PageControl1.Tab(i).Memo(); }
    platform::TextSelection& Selection(int i) { return *wb->PageControl1.Tab(i).Selection(); }
    // Chooses a start script, which enables the Execute menu.
    void ChooseStart(const std::string& path) {
        ui.load_choice = path;
        wb->ScriptLoadClick();
    }

    fs::path dir;
    FakeUi ui;
    platform::MemoryClipboard clipboard;
    platform::MemoryRegistryStore registry;
    platform::RecordingShell shell;
    std::unique_ptr<TWorkbench> wb;
};

// ---- start-up, centre view and close

TEST_F(WorkbenchTest, ShowMakesTheScriptFolderAndStartsWithTheGreeting) {
    EXPECT_TRUE(fs::is_directory(dir / "prog" / "Script"));
    EXPECT_EQ(wb->Engine.Ctx.RootPath, (dir / "prog").string() + "\\Script");
    EXPECT_EQ(wb->Engine.Panes.SourceCursor, (engine::TTextPos{0, 1}));
    EXPECT_FALSE(wb->ExecMenuEnabled());
    EXPECT_EQ(wb->CentreView(), Centre::Greeting);
    wb->Timer1Timer();
    EXPECT_EQ(wb->CentreView(), Centre::StartPage);
    wb->ScriptNewClick();
    EXPECT_EQ(wb->CentreView(), Centre::Tabs);
}

TEST_F(WorkbenchTest, TabsShownDuringTheGreetingAppearWhenItEnds) {
    wb->ScriptNewClick();
    EXPECT_EQ(wb->CentreView(), Centre::Greeting);
    wb->Timer1Timer();
    EXPECT_EQ(wb->CentreView(), Centre::Tabs);
}

TEST_F(WorkbenchTest, ScriptFolderOfAProgramFolderThatCannotHoldIt) {
    // A program folder that cannot hold the Script folder (an installed program's is not the user's
    // to write; here a file stands in for it) gives the user's data folder's, made with its parents;
    // when that cannot be made either, the program folder itself with the error message.
    Write("file", "x");
    const std::string prog = (dir / "file").string();
    struct Case {
        std::string data_home;
        std::string root;
        bool error;
    };
    const Case cases[] = {
        {(dir / "data").string(), (dir / "data").string() + "/Corvane/Quendrix/Script", false},
        {prog, prog, true},  // XDG_DATA_HOME is a file too
    };
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const Case& c : cases) {
        ::setenv("XDG_DATA_HOME", c.data_home.c_str(), 1);
        FakeUi other_ui;
        TWorkbench other(other_ui, clipboard, prog);
        other.FormCreate(registry);
        other.FormShow();
        EXPECT_EQ(other.Status(), c.error ? msg::kScriptFolderError : "") << c.data_home;
        EXPECT_EQ(other.Engine.Ctx.RootPath, c.root);
        if (!c.error) {
            EXPECT_TRUE(fs::is_directory(c.root));
        }
    }
    if (old) {
        ::setenv("XDG_DATA_HOME", old->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(WorkbenchTest, CloseWithAModifiedTabAsksOnceAndNoKeepsTheWindow) {
    wb->ScriptNewClick();
    wb->ScriptNewClick();
    Memo(0).SetText("a");
    Memo(0).Replace(0, 0, "x");
    Memo(1).Replace(0, 0, "y");
    ui.yes_no = {false};
    EXPECT_FALSE(wb->CloseQuery());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], shared::kCloseQuestion);
    ui.yes_no = {true};
    EXPECT_TRUE(wb->CloseQuery());
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(WorkbenchTest, SettingsAreSavedOnlyByTheCloseThatGoesAhead) {
    wb->Settings.UtilFile = "changed";
    EXPECT_TRUE(wb->CloseQuery());  // nothing modified: no question
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(registry.keys.count("Software\\Corvane\\Quendrix30"));
    wb->FormClose(registry);
    EXPECT_EQ(std::get<std::string>(registry.keys["Software\\Corvane\\Quendrix30"]["UtilFile"]), "changed");
}

// ---- source and result

TEST_F(WorkbenchTest, LoadSourceTakesFolderAndFilterAndKeepsTheCursor) {
    const std::string path = Write("src.dat", "one\r\ntwo\nthree");
    wb->Engine.Panes.SourceCursor = engine::TTextPos{5, 3};
    ui.source_choice = SourceChoice{path, 2};
    wb->LoadClick();
    EXPECT_EQ(ui.dialog_dirs.back(), "C:\\");
    EXPECT_EQ(wb->SourcePane.Count(), 3);
    EXPECT_EQ(wb->SourcePane.Line(2), "three");
    EXPECT_EQ(wb->Settings.Source, dir.string());
    EXPECT_EQ(wb->Settings.SourceType, 2);
    EXPECT_EQ(wb->Engine.Panes.SourceCursor, (engine::TTextPos{5, 3}));
}

TEST_F(WorkbenchTest, SourceThatCannotBeReadLeavesPaneAndSettings) {
    wb->SourcePane.SetText("kept");
    ui.source_choice = SourceChoice{(dir / "missing.txt").string(), 2};
    wb->LoadClick();
    EXPECT_EQ(wb->SourcePane.Text(), "kept");
    EXPECT_EQ(wb->Settings.Source, "C:\\");
    EXPECT_EQ(wb->Settings.SourceType, 1);
    EXPECT_EQ(ui.errors.size(), 1u);
}

TEST_F(WorkbenchTest, SaveResultWritesTheOutputLines) {
    wb->OutputPane.SetText("r1\r\nr2\r\n");
    ui.output_choice = (dir / "out.txt").string();
    wb->SaveClick();
    EXPECT_EQ(Read((dir / "out.txt").string()), "r1\r\nr2\r\n");
    EXPECT_EQ(wb->Settings.Output, dir.string());
    ui.output_choice = (dir / "no" / "out.txt").string();
    wb->SaveClick();
    EXPECT_EQ(ui.errors.size(), 1u);
}

// Every save of a pane writes each of its lines followed by CR LF, the last one too.
TEST_F(WorkbenchTest, EverySaveEndsEveryLine) {
    struct Save {
        const char* name;
        std::function<std::string(const std::string& text)> run;  // saves text, returns the file written
    };
    const std::string a = Write("a.txt", "");
    const auto in_tab = [&](const std::string& text) {
        wb->ScriptAllCloseClick();
        Open({a});
        Memo(0).SetText(text);
    };
    const Save saves[] = {
        {"result", [&](const std::string& text) {  // 結果の保存
             wb->OutputPane.SetText(text);
             ui.output_choice = (dir / "out.txt").string();
             wb->SaveClick();
             return *ui.output_choice;
         }},
        {"save", [&](const std::string& text) {  // 保存
             in_tab(text);
             wb->ScriptSaveClick();
             return a;
         }},
        {"save as", [&](const std::string& text) {  // 名前を付けて保存
             in_tab(text);
             fs::remove(dir / "b.txt");
             ui.save_choice = (dir / "b.txt").string();
             wb->ScriptRenameClick();
             return *ui.save_choice;
         }},
        {"save all", [&](const std::string& text) {  // 全て保存
             in_tab(text);
             wb->ScriptAllSaveClick();
             return a;
         }},
    };
    const std::pair<std::string, std::string> texts[] = {
        {"abc", "abc\r\n"},            // the last line gets its break
        {"abc\r\nd\r\n", "abc\r\nd\r\n"},  // and keeps the one it has
        {"", ""},                      // no line, no break
        {"\r\n\r\n", "\r\n\r\n"},          // two empty lines
    };
    for (const Save& save : saves) {
        for (const auto& [text, file] : texts) {
            SCOPED_TRACE(std::string(save.name) + ": " + text);
            EXPECT_EQ(Read(save.run(text)), file);
            EXPECT_TRUE(ui.errors.empty());
        }
    }
}

// ---- script tabs

TEST_F(WorkbenchTest, StartScriptAlreadyOpenAnsweredNoChangesNothing) {
    const std::string a = Write("a.txt", "Clear\r\n");
    Open({a});
    wb->SetStatus("before");
    ui.load_choice = a;
    ui.load_conform = false;
    wb->ScriptLoadClick();
    EXPECT_EQ(wb->Settings.ExecScript, "C:\\*.*");
    EXPECT_FALSE(wb->ExecMenuEnabled());
    EXPECT_EQ(wb->Status(), "");  // the command cleared it before asking
    ui.load_conform = true;
    Memo(0).SetText("edited");
    wb->ScriptLoadClick();
    EXPECT_EQ(wb->Settings.ExecScript, a);
    EXPECT_TRUE(wb->ExecMenuEnabled());
    EXPECT_EQ(wb->Status(), "Load : " + a);
    EXPECT_EQ(Memo(0).Text(), "edited");  // the open tab is not reloaded
    EXPECT_EQ(wb->PageControl1.Count(), 1);
}

TEST_F(WorkbenchTest, StartScriptThatCannotBeReadIsNotTaken) {
    // A regular file whose every read fails, whatever the rights the tests run with.
    const std::string a = (dir / "unreadable.txt").string();
    fs::create_symlink("/proc/self/mem", a);
    wb->SetStatus("before");
    ChooseStart(a);
    EXPECT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(wb->PageControl1.Count(), 0);
    EXPECT_EQ(wb->Settings.ExecScript, "C:\\*.*");
    EXPECT_FALSE(wb->ExecMenuEnabled());
    EXPECT_EQ(wb->Status(), "");
}

TEST_F(WorkbenchTest, StartScriptOfAnotherExtensionGetsATabWithoutMemo) {
    const std::string conv = Write("conv.scr", "Clear\r\n");
    ChooseStart(conv);
    ASSERT_EQ(wb->PageControl1.Count(), 1);
    EXPECT_EQ(wb->PageControl1.Tab(0).Caption(), "conv.scr");
    EXPECT_EQ(wb->PageControl1.Tab(0).Memo(), nullptr);
    wb->ScriptSaveClick();
    EXPECT_EQ(wb->Status(), msg::kCannotSave);
    wb->ScriptCloseClick();
    EXPECT_EQ(wb->PageControl1.Count(), 0);
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(WorkbenchTest, OpenSeveralSkipsOpenFilesAndOtherExtensions) {
    const std::string a = Write("a.txt", "A");
    const std::string b = Write("b.txt", "B");
    const std::string c = Write("c.bat", "C");
    Open({b});
    Open({a, b, c});
    ASSERT_EQ(wb->PageControl1.Count(), 2);
    EXPECT_EQ(wb->PageControl1.Tab(1).Caption(), "a.txt");
    EXPECT_EQ(wb->PageControl1.ActiveIndex(), 1);
    EXPECT_EQ(wb->Status(), b + std::string(msg::kAlreadyOpen));
    EXPECT_EQ(wb->Settings.ScriptDir, dir.string());
    EXPECT_EQ(Memo(1).Text(), "A");
    EXPECT_FALSE(Memo(1).Modified());
}

TEST_F(WorkbenchTest, NewTabDoesNotTakeTheActivePlace) {
    Open({Write("a.txt", "A")});
    wb->ScriptNewClick();
    EXPECT_EQ(wb->PageControl1.Count(), 2);
    EXPECT_EQ(wb->PageControl1.Tab(1).Caption(), msg::kNew);
    EXPECT_EQ(wb->PageControl1.ActiveIndex(), 0);
}

TEST_F(WorkbenchTest, SaveWritesTheActiveTabOrSaysWhyNot) {
    wb->ScriptSaveClick();
    EXPECT_EQ(ui.errors, std::vector<std::string>{std::string(msg::kCannotSave)});
    EXPECT_EQ(wb->Status(), msg::kCannotSave);

    wb->ScriptNewClick();
    wb->ScriptSaveClick();
    EXPECT_EQ(wb->Status(), msg::kNewFileCannotSave);
    EXPECT_EQ(ui.errors.back(), msg::kNewFileCannotSave);
    EXPECT_EQ(ui.events.back(), std::string("error"));  // status first, then the dialog

    wb->ScriptCloseClick();
    const std::string a = Write("a.txt", "old");
    Open({a});
    Memo(0).SetText("new\r\ntext");
    Memo(0).SetModified(true);
    wb->ScriptSaveClick();
    EXPECT_EQ(Read(a), "new\r\ntext\r\n");
    EXPECT_FALSE(Memo(0).Modified());
    EXPECT_EQ(wb->Status(), msg::kSaved);
}

struct RenameCase {
    const char* name;
    std::string file;            // the name chosen in the dialog ("" for an empty name)
    bool exists;                 // the chosen file exists already
    bool overwrite;              // the answer to the overwrite question
    std::string_view status;     // the status afterwards
    bool renamed;                // the tab took the new name
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class RenameTest : public WorkbenchTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, SaveAs) {
    const RenameCase& c = GetParam();
    Open({Write("a.txt", "A")});
    Memo(0).Replace(1, 0, "B");
    const std::string chosen = c.file.empty() ? dir.string() + "/" : (dir / c.file).string();
    if (c.exists) Write(c.file, "on disk");
    ui.save_choice = chosen;
    ui.yes_no = {c.overwrite};
    wb->ScriptRenameClick();
    EXPECT_EQ(wb->Status(), c.status);
    EXPECT_EQ(wb->PageControl1.Tab(0).Caption(), c.renamed ? c.file : "a.txt");
    EXPECT_EQ(Memo(0).Modified(), !c.renamed);
    if (c.renamed) {
        EXPECT_EQ(Read(chosen), "AB\r\n");
    } else if (c.exists) {
        EXPECT_EQ(Read(chosen), "on disk");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, RenameTest,
    ::testing::Values(
        RenameCase{"upper_case_txt", "B.TXT", false, false, msg::kSaved, true},              // extension test ignores case
        RenameCase{"bat_refused", "b.bat", false, false, msg::kBadExtension, false},          // not a script name
        RenameCase{"empty_name", "", false, false, msg::kNoFileName, false},                  // a folder, no name
        RenameCase{"exists_no", "c.txt", true, false, msg::kSaveCancelled, false},             // overwrite refused
        RenameCase{"exists_yes", "c.txt", true, true, msg::kSaved, true}),                     // overwrite accepted
    [](const auto& info) { return info.param.name; });

TEST_F(WorkbenchTest, SaveAllStopsAtANewScriptAndPassesOverTabsWithoutMemo) {
    const std::string a = Write("a.txt", "A");
    const std::string scr = Write("conv.scr", "S");
    const std::string c = Write("c.txt", "C");
    Open({a});
    ChooseStart(scr);  // a tab without memo between two text tabs
    Open({c});
    Memo(0).SetText("A2");
    Memo(0).SetModified(true);
    Memo(2).SetText("C2");
    wb->ScriptAllSaveClick();
    EXPECT_EQ(Read(a), "A2\r\n");
    EXPECT_EQ(Read(c), "C2\r\n");
    EXPECT_EQ(Read(scr), "S");
    EXPECT_EQ(wb->Status(), msg::kSaved);
    EXPECT_TRUE(ui.errors.empty());

    // A new script as the second of three tabs: the first is saved, the third is not.
    wb->ScriptAllCloseClick();
    Open({a});
    wb->ScriptNewClick();
    Open({c});
    Memo(0).SetText("A3");
    Memo(2).SetText("C3");
    Memo(2).SetModified(true);
    wb->ScriptAllSaveClick();
    EXPECT_EQ(Read(a), "A3\r\n");
    EXPECT_EQ(Read(c), "C2\r\n");
    EXPECT_TRUE(Memo(2).Modified());
    EXPECT_EQ(wb->Status(), msg::kNewFileInAll);
    EXPECT_EQ(ui.errors, std::vector<std::string>{std::string(msg::kNewFileInAll)});
}

TEST_F(WorkbenchTest, SaveAllNamesATabThatCannotBeWritten) {
    const std::string a = Write("a.txt", "A");
    Open({a});
    fs::remove(a);
    fs::create_directory(a);  // a folder now stands where the file was
    wb->ScriptAllSaveClick();
    EXPECT_EQ(wb->Status(), a + std::string(msg::kCannotSaveAfterPath));
}

TEST_F(WorkbenchTest, CloseAndCloseAll) {
    wb->ScriptCloseClick();
    EXPECT_EQ(wb->Status(), msg::kNoFileOpen);
    wb->ScriptAllCloseClick();
    EXPECT_EQ(wb->Status(), msg::kNoFileOpen);
    for (int i = 0; i < 3; ++i) wb->ScriptNewClick();
    Memo(1).Replace(0, 0, "typed");
    ui.yes_no = {false};
    wb->ScriptAllCloseClick();
    ASSERT_EQ(wb->PageControl1.Count(), 1);
    EXPECT_EQ(Memo(0).Text(), "typed");
    EXPECT_EQ(ui.questions.size(), 1u);
}

// ---- every change to a script memo marks its tab, so neither the run nor the close skips it

TEST_F(WorkbenchTest, EveryEditMarksTheTabModified) {
    struct Edit {
        const char* name;
        void (*run)(TWorkbench&, platform::TextModel&);
    };
    const Edit edits[] = {
        {"edit menu cut", [](TWorkbench& w, platform::TextModel&) { w.PageControl1.ActiveSelection()->Select(0, 2); w.EditCutClick(Pane::Script); }},
        {"edit menu paste", [](TWorkbench& w, platform::TextModel&) { w.EditPasteClick(Pane::Script); }},
        {"pop-up cut", [](TWorkbench& w, platform::TextModel&) { w.PageControl1.ActiveSelection()->Select(0, 1); w.PopCut(Pane::Script); }},
        {"pop-up paste", [](TWorkbench& w, platform::TextModel&) { w.PopPaste(Pane::Script); }},
        {"typing", [](TWorkbench&, platform::TextModel& m) { m.Replace(1, 0, "t"); }},
        {"program edit", [](TWorkbench&, platform::TextModel& m) { m.Add("line"); }},
    };
    Open({Write("a.txt", "abcdef")});
    clipboard.SetText("clip");
    for (const Edit& e : edits) {
        Memo(0).SetModified(false);
        e.run(*wb, Memo(0));
        EXPECT_TRUE(wb->ScriptTabModified(0)) << e.name;
    }
    // ...and the run asks about it.
    ChooseStart((dir / "a.txt").string());
    wb->RunCmdClick();
    EXPECT_EQ(wb->Status(), "\x8E\xC0\x8Ds\x92\xE2\x8E~");  // the question was refused
}

// ---- Execute menu and keys

TEST_F(WorkbenchTest, ExecuteKeysNeedTheMenuAndTheItem) {
    const std::string script = Write("s.txt", "Clear,Insert('x')\r\n");
    struct KeyCase {
        int key;
        bool stepping;
        bool acts;
    };
    // Before a start script is chosen nothing acts.
    for (int key : {121, 123, 118, 120, 122}) EXPECT_FALSE(wb->ExecMenuKey(key)) << key;
    ChooseStart(script);
    const KeyCase cases[] = {
        {121, false, true},   // F10 runs
        {123, false, true},   // F12 always
        {118, false, true},   // F7 while stepping is off
        {118, true, false},   // ...not while it is on
        {120, false, false},  // F9 only while stepping is on
        {120, true, true},
        {122, false, true},   // F11 always
        {65, false, false},   // not a menu key
    };
    for (const KeyCase& c : cases) {
        wb->Engine.Settings.StepMode = c.stepping ? 1 : 0;
        EXPECT_EQ(wb->ExecMenuKey(c.key), c.acts) << c.key << " " << c.stepping;
    }
}

// A run that steps through its lines: every pump of the step wait calls `at_pump` with the pump's
// number, then releases the step.
void RunStepping(TWorkbench& wb, FakeUi& ui, const std::function<void(int)>& at_pump) {
    int pumps = 0;
    ui.on_process_messages = [&] {
        at_pump(++pumps);
        wb.Engine.Run.StepRequest = 1;
    };
    wb.RunCmdClick();
    ui.on_process_messages = nullptr;
}

TEST_F(WorkbenchTest, DuringARunF10AndQuickButtonsAreIgnoredAndF12Stops) {
    const std::string script = Write("s.txt", "Step ON\r\nInsert('x')\r\nInsert('y')\r\n");
    wb->Settings.Quick[0] = script;
    ChooseStart(script);
    RunStepping(*wb, ui, [&](int pump) {
        if (pump != 4) return;  // waiting before the second Insert line
        EXPECT_FALSE(wb->ExecMenuKey(121));  // F10: the item is disabled
        wb->RunCmdClick();                   // a direct request is ignored as well
        wb->ToolButtonMouseUp(0, true);      // and a quick button
        EXPECT_TRUE(wb->ExecMenuKey(123));   // F12 stops
    });
    EXPECT_EQ(wb->OutputPane.Text(), "x");  // one run, stopped before its last line
    EXPECT_EQ(wb->Status(), "\x8E\xC0\x8Ds\x8A\xAE\x97\xB9");  // "実行完了"
    EXPECT_EQ(wb->Engine.Run.Running, 0);
    EXPECT_TRUE(wb->ExecMenuClick().front().enabled);  // F10 usable again
}

TEST_F(WorkbenchTest, CloseDuringARunAbortsAndClosesAfterTheRun) {
    const std::string script = Write("s.txt", "Step ON\r\nInsert('x')\r\nInsert('y')\r\n");
    ChooseStart(script);
    RunStepping(*wb, ui, [&](int pump) {
        if (pump == 4) {
            EXPECT_FALSE(wb->CloseQuery());
            EXPECT_EQ(ui.closed, 0);  // not under the running loop
        }
    });
    EXPECT_EQ(wb->Engine.Run.RunState, engine::kAborted);
    EXPECT_EQ(ui.closed, 1);
    EXPECT_EQ(wb->Status(), "\x92\x86\x92" "f");  // "中断"
}

TEST_F(WorkbenchTest, StepKeysAndKeyUp) {
    wb->StepONMenuClick();
    EXPECT_EQ(wb->Engine.Settings.StepMode, 1);
    wb->FormKeyUp(120);
    EXPECT_EQ(wb->Engine.Settings.StepMode, 0);
    EXPECT_EQ(wb->Engine.Run.StepRequest, 1);
    wb->Engine.Settings.StepMode = 1;  // a step still waiting to be taken: key-up leaves it
    wb->FormKeyUp(120);
    EXPECT_EQ(wb->Engine.Settings.StepMode, 1);
    wb->StepOFFMenuClick();
    EXPECT_EQ(wb->Engine.Settings.StepMode, 0);
    wb->FormKeyDown(27);
    EXPECT_EQ(wb->Engine.Run.RunState, engine::kAborted);
}

// ---- debug dialog

struct DebugCase {
    const char* name;
    DebugOptions options;
    bool closes;
    const char* message;
    int32_t array_index;
};

void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.name; }

class DebugCheckTest : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DebugCheckTest, OkCheck) {
    DebugOptions o = GetParam().options;
    const DebugCheckResult r = DebugOkCheck(o);
    EXPECT_EQ(r.closes, GetParam().closes);
    EXPECT_EQ(r.message, GetParam().message);
    EXPECT_EQ(o.array_index, GetParam().array_index);
}

DebugOptions Opt(bool watch, int kind, std::string name, std::string index) {
    DebugOptions o;
    o.watch = watch;
    o.kind = kind;
    o.name = std::move(name);
    o.index = std::move(index);
    o.array_index = 7;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Debug, DebugCheckTest,
    ::testing::Values(
        DebugCase{"no_type", Opt(true, -1, "a", "0"), false, "Variable Type ?", 7},           // no kind chosen
        DebugCase{"no_name", Opt(true, 1, "", "0"), false, "Variable Name ?", 7},             // empty name
        DebugCase{"no_index", Opt(true, 1, "a", ""), false, "Variable Array Number ?", 7},    // empty index
        DebugCase{"not_a_number", Opt(true, 1, "a", "x"), false, "Array Number Error", 7},    // index x
        DebugCase{"too_large", Opt(true, 1, "a", "2147483648"), false, "Array Number Error", 7},  // past 32 bits
        DebugCase{"negative", Opt(true, 1, "a", "-1"), false, "Array Value Error", -1},       // converted, then refused
        DebugCase{"two_signs", Opt(true, 1, "a", "+-5"), false, "Array Number Error", 7},     // one sign at most
        DebugCase{"good", Opt(true, 2, "s", "+3"), true, "", 3},                              // a sign is allowed
        DebugCase{"watch_off", Opt(false, -1, "", ""), true, "Variable Type ?", 7}),          // closes anyway
    [](const auto& info) { return info.param.name; });

TEST_F(WorkbenchTest, DebugDialogCopiesItsControlsWhateverItsResult) {
    ui.debug_form = [](DebugOptions& o) {
        o.watch = false;
        o.kind = 2;
        o.name = "s";
        o.array_index = 4;
        o.num_stack = true;
    };
    wb->DebugMenuClick();
    EXPECT_EQ(wb->Engine.Settings.WatchOn, 0);
    EXPECT_EQ(wb->Engine.Settings.WatchKind, 2);
    EXPECT_EQ(wb->Engine.Settings.WatchName, "s");
    EXPECT_EQ(wb->Engine.Settings.WatchIndex, 4);
    EXPECT_EQ(wb->Engine.Settings.ShowNumStack, 1);
    EXPECT_EQ(wb->Engine.Settings.ShowLineStack, 0);
}

// ---- quick-script bar

TEST_F(WorkbenchTest, QuickButtons) {
    wb->ToolButtonMouseUp(3, true);  // fresh settings: "C:\" is no file
    EXPECT_EQ(wb->Status(), msg::kQuickMissing);

    const std::string script = Write("q.txt", "Insert('q')\r\n");
    ui.quick_form = [&](std::string& hint, std::string& file) {
        EXPECT_EQ(file, "C:\\");
        hint = "tip";
        file = script;
    };
    wb->ToolButtonMouseUp(3, false);  // closed by its close box: taken all the same
    EXPECT_EQ(wb->Settings.Hint[3], "tip");
    EXPECT_EQ(wb->Settings.Quick[3], script);

    wb->ToolButtonMouseUp(3, true);
    EXPECT_EQ(wb->OutputPane.Text(), "q");
    EXPECT_EQ(wb->Settings.ExecScript, script);
    EXPECT_EQ(wb->Engine.Ctx.ScriptNative, script);
    EXPECT_FALSE(wb->ExecMenuEnabled());  // only choosing a start script enables the menu
    EXPECT_EQ(wb->PageControl1.Count(), 0);
}

// A script's file name is the system's own: the quick buttons, the start script and the name handed
// to Scrivant keep its bytes, whether or not code page 932 has its characters.
TEST_F(WorkbenchTest, ScriptsRunUnderAnyFileName) {
    std::ofstream(dir / "prog" / "Scrivant", std::ios::binary) << "#!/bin/sh\n";
    for (const std::string name : {"\xC3\xA9.txt", "\xFF.txt"}) {  // UTF-8 "é"; a byte that is not UTF-8
        SCOPED_TRACE(name);
        const std::string script = Write(name, "Insert('q')\r\n");
        wb->OutputPane.Clear();
        wb->Settings.Quick[0] = script;
        wb->ToolButtonMouseUp(0, true);
        EXPECT_EQ(wb->OutputPane.Text(), "q");
        EXPECT_EQ(wb->Settings.ExecScript, script);

        ChooseStart(script);
        wb->RunCmdClick();
        EXPECT_EQ(wb->OutputPane.Text(), "qq");
        EXPECT_EQ(wb->Status(), engine::kMsgComplete);

        shell.calls.clear();
        wb->ScrivantMenuClick();
        ASSERT_EQ(shell.calls.size(), 1u);
        EXPECT_EQ(shell.calls[0].args, std::vector<std::string>{script});
        wb->ScriptAllCloseClick();
    }
}

// ---- find next

TEST_F(WorkbenchTest, FindNextWalksLinesAndStartsOverSilently) {
    wb->SourcePane.SetText("xx ab ab\r\nab\r\nnone");
    struct Step {
        int64_t sel_start;  // -1: not found
        int32_t next_line;
    };
    const Step steps[] = {
        {3, 1},    // the first of two in line 0
        {10, 2},   // line 1: the second hit of line 0 is never selected
        {-1, 0},   // nothing from line 2 on: start over silently
        {3, 1},    // line 0 again
    };
    for (const Step& s : steps) {
        wb->SourceSel.Select(0, 0);
        wb->FindNext(0, "ab");
        EXPECT_EQ(wb->SearchNextLine, s.next_line);
        if (s.sel_start >= 0) {
            EXPECT_EQ(wb->SourceSel.SelStart(), s.sel_start);
            EXPECT_EQ(wb->SourceSel.SelLength(), 2);
            EXPECT_EQ(ui.focused, Pane::Source);
        } else {
            EXPECT_EQ(wb->SourceSel.SelLength(), 0);
        }
    }
}

// F3 never selects the second byte of a character: the "\" of ソ ($83 $5C) is passed over for the
// next line that holds a "\" of its own.
TEST_F(WorkbenchTest, FindNextStartsOnCharacters) {
    wb->SourcePane.SetText("\x83\x5c\r\n\x83\x5c\\");
    wb->FindNext(0, "\\");
    EXPECT_EQ(wb->SourceSel.SelStart(), 6);  // line 1, after ソ
    EXPECT_EQ(wb->SourceSel.SelLength(), 1);
    EXPECT_EQ(wb->SearchNextLine, 2);
}

TEST_F(WorkbenchTest, FindNextOverTheFourAreas) {
    wb->SourcePane.SetText("s\r\nhit");
    wb->OutputPane.SetText("hit");
    wb->TracePane.SetText("t\r\nt\r\nhit");
    struct AreaCase {
        int target;
        Pane pane;
        platform::TextSelection* memo;
        int64_t sel_start;
    };
    Open({Write("a.txt", "a\r\nb\r\nhit")});
    const AreaCase cases[] = {
        {0, Pane::Source, &wb->SourceSel, 3},
        {1, Pane::Output, &wb->OutputSel, 0},
        {2, Pane::Script, &Selection(0), 6},
        {3, Pane::Trace, &wb->TraceSel, 6},
    };
    for (const AreaCase& c : cases) {
        wb->SearchNextLine = 0;
        wb->FindNext(c.target, "hit");
        EXPECT_EQ(ui.focused, c.pane) << c.target;
        EXPECT_EQ(c.memo->SelStart(), c.sel_start) << c.target;
    }
    // A start line past a shorter area is reset first; the script area without a tab does nothing.
    wb->SearchNextLine = 50;
    wb->FindNext(1, "hit");
    EXPECT_EQ(wb->SearchNextLine, 1);
    // A text that ends with a line break has no further line: the start line 1 is past its end.
    wb->OutputPane.SetText("hit\r\n");
    wb->FindNext(1, "hit");
    EXPECT_EQ(wb->OutputSel.SelStart(), 0);
    EXPECT_EQ(wb->SearchNextLine, 1);
    wb->ScriptCloseClick();
    wb->SearchNextLine = 9;
    wb->FindNext(2, "hit");
    EXPECT_EQ(wb->SearchNextLine, 9);
}

TEST_F(WorkbenchTest, SearchDialogPresetAndCancel) {
    wb->Engine.Panes.SearchText = "old";
    wb->Engine.Panes.SearchTarget = 1;
    wb->PopSrchClick();  // no tab: the search text; cancelled: nothing changes
    EXPECT_EQ(ui.search_preset, std::optional<std::string>("old"));
    EXPECT_EQ(wb->Engine.Panes.SearchText, "old");
    Open({Write("a.txt", "select me")});
    ui.search_choice = SearchChoice{"new", 3};
    wb->PopSrchClick();  // a tab without selection: the dialog keeps its text
    EXPECT_EQ(ui.search_preset, std::nullopt);
    EXPECT_EQ(wb->Engine.Panes.SearchText, "new");
    EXPECT_EQ(wb->Engine.Panes.SearchTarget, 3);
    Selection(0).Select(0, 6);
    wb->PopSrchClick();
    EXPECT_EQ(ui.search_preset, std::optional<std::string>("select"));
}

TEST_F(WorkbenchTest, ReplaceOverTheActiveTab) {
    Open({Write("a.txt", "a a")});
    ui.replace_choice = ReplaceChoice{"a", "", 0, 0};
    wb->ExchangeClick();
    EXPECT_EQ(wb->Status(), msg::kNoReplaceText);
    ui.replace_choice = ReplaceChoice{"a", "bb", 0, 0};
    ui.check_answers = {5, 1};
    wb->ExchangeClick();
    EXPECT_EQ(Memo(0).Text(), "a bb");
}

// ---- edit menu, caret status

TEST_F(WorkbenchTest, EditMenuStatesFollowTheFocusedPane) {
    wb->SourcePane.SetText("src");
    wb->SourceSel.Select(0, 1);
    wb->OutputPane.SetText("out");
    clipboard.SetText("c");
    auto states = [&](Pane p) {
        std::string s;
        for (const MenuItemState& m : wb->EditMenuClick(p)) s += m.enabled ? '1' : '0';
        return s;
    };
    EXPECT_EQ(states(Pane::Source), "1001");  // read-only: copy only
    EXPECT_EQ(states(Pane::Output), "0011");  // no selection, clipboard text
    EXPECT_EQ(states(Pane::Trace), "0001");
    EXPECT_EQ(states(Pane::Script), "0001");  // no tab
    EXPECT_EQ(states(Pane::None), "0001");
    wb->EditCutClick(Pane::Source);  // never on Source
    EXPECT_EQ(wb->SourcePane.Text(), "src");
    wb->EditCopyClick(Pane::Source);
    EXPECT_EQ(clipboard.GetText(), "s");
}

TEST_F(WorkbenchTest, CaretStatusCountsColumnsByPane) {
    wb->SourcePane.SetText("abc");
    wb->MemoMouseUp(Pane::Source);
    EXPECT_EQ(wb->Status(), "(0,1)");
    wb->ScriptNewClick();
    wb->MemoMouseUp(Pane::Script);
    EXPECT_EQ(wb->Status(), "(0,0)");
    wb->OutputPane.SetText("a\r\nbcd");
    wb->OutputSel.Select(6, 0);
    wb->MemoMouseUp(Pane::Output);
    EXPECT_EQ(wb->Status(), "(1,4)");
}

// ---- launchers and utilities

TEST_F(WorkbenchTest, ScrivantGetsTheScriptPathAsOneArgument) {
    wb->ScrivantMenuClick();
    EXPECT_EQ(wb->Status(), "Scrivant\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B");
    std::ofstream(dir / "prog" / "Scrivant", std::ios::binary) << "#!/bin/sh\n";
    wb->Engine.Ctx.ScriptNative = (dir / "my scripts" / "a b.txt").string();
    wb->ScrivantMenuClick();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, platform::RecordingShell::Call::kStart);
    // blanks and all, one argument
    EXPECT_EQ(shell.calls[0].args, std::vector<std::string>{wb->Engine.Ctx.ScriptNative});
    EXPECT_EQ(wb->Status(), "");
    wb->PopScrivantClick();
    EXPECT_EQ(wb->Status(), "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B");
}

TEST_F(WorkbenchTest, ReferencePutsAPathSentenceForTheLastFolder) {
    ui.reference_form = [](std::string& folder) {
        folder = "/work/sub";
        return true;
    };
    wb->Reference1Click();
    EXPECT_EQ(clipboard.GetText(), "Path \"/work/sub\"");
    clipboard.SetText("");
    ui.reference_form = [](std::string&) { return true; };  // the tree untouched this time
    wb->Reference1Click();
    EXPECT_EQ(clipboard.GetText(), "Path \"/work/sub\"");
}

TEST_F(WorkbenchTest, UtilityDialogResults) {
    struct UtilCase {
        int result;
        const char* stored;
        size_t starts;
    };
    const UtilCase cases[] = {
        {kUtilityCancel, "C:\\", 0},  // neither stored nor run
        {kUtilityKeep, "/bin/true", 0},  // "閉じる": stored, not run
        {kUtilityRun, "/bin/true", 1},   // "実行": stored and run
    };
    for (const UtilCase& c : cases) {
        wb->Settings.UtilFile = "C:\\";
        shell.calls.clear();
        ui.utility_form = [&](std::string& exe) {
            EXPECT_EQ(exe, "C:\\");
            exe = "/bin/true";
            return c.result;
        };
        wb->ToolButton1Click();
        EXPECT_EQ(wb->Settings.UtilFile, c.stored) << c.result;
        EXPECT_EQ(shell.calls.size(), c.starts) << c.result;
    }
}

TEST_F(WorkbenchTest, LoadAndSaveDialogsReachFilesNamedOutsideCodePage932) {
    // "〜한.txt": U+301C and a Hangul syllable have no code page 932 form
    const std::string in = Write("\xE3\x80\x9C\xED\x95\x9C.txt", "from the file\r\n");
    const std::string out = (dir / "\xED\x95\x9C-out.txt").string();
    ui.load_file = in;
    ui.save_file = out;
    ChooseStart(Write("start.txt", "Load\r\nInsert('saved')\r\nSave\r\n"));
    wb->RunCmdClick();
    EXPECT_EQ(wb->TracePane.Text(), "");  // no error line
    EXPECT_EQ(clipboard.GetText(), "from the file\r\n");
    std::ifstream saved(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "saved");
}

}  // namespace
}  // namespace workbench

namespace workbench {
namespace {

// File names from the dialogs keep the system's bytes; the engine gets them as scripts write paths
// and the status shows them in code page 932.
TEST_F(WorkbenchTest, StartScriptWithAJapaneseNameRuns) {
    const std::string path = Write("\xE5\xA4\x89\xE6\x8F\x9B.txt", "Insert('ok')\r\n");  // "変換.txt" in UTF-8
    ChooseStart(path);
    EXPECT_EQ(wb->Settings.ExecScript, path);
    EXPECT_EQ(wb->Status(), "Load : " + dir.string() + "/\x95\xCF\x8A\xB7.txt");
    EXPECT_EQ(wb->PageControl1.Tab(0).Caption(), "\x95\xCF\x8A\xB7.txt");
    wb->RunCmdClick();
    EXPECT_EQ(wb->OutputPane.Text(), "ok");
    EXPECT_EQ(wb->Status(), "\x8E\xC0\x8Ds\x8A\xAE\x97\xB9");  // "実行完了"
}

}  // namespace
}  // namespace workbench
