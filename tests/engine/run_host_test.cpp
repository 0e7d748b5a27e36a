// What a run asks of its host: the save-before-run question over the script tabs, the step wait
// that keys end, and F3.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/messages.h"
#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

// The tests fill this in the order caption, memo, modified. A tab with no memo has no script text
// to save.
struct Tab {
    std::string caption;
    bool memo = true;
    bool modified = false;
};

// Plays the window's side of a run: it answers questions about the tabs from a plain list and
// records what the engine asks for, so a test can compare the order of the calls. Whatever it does
// not override comes from HeadlessHost.
class TabHost : public engine::HeadlessHost {
public:
    std::vector<Tab> tabs;
    std::vector<int> answers;  // to the save question, in order
    std::vector<std::string> asked;
    std::vector<std::string> log;
    int active = -1;
    std::function<void()> onWait;

    int ScriptTabCount() override { return static_cast<int>(tabs.size()); }
    bool ScriptTabHasMemo(int t) override { return tabs[static_cast<size_t>(t)].memo; }
    bool ScriptTabModified(int t) override { return tabs[static_cast<size_t>(t)].modified; }
    std::string ScriptTabCaption(int t) override { return tabs[static_cast<size_t>(t)].caption; }
    void ActivateScriptTab(int t) override { active = t; }
    // Saves the tab made active last, so the engine has to call ActivateScriptTab first. Clearing
    // the flag lets later queries see the tab as saved.
    void ScriptSaveClick(void*) override {
        log.push_back("save " + std::to_string(active));
        tabs[static_cast<size_t>(active)].modified = false;
    }
    void ScriptAllSaveClick(void*) override {
        log.push_back("save all");
        for (auto& t : tabs) t.modified = false;
    }
    int ShowExecSaveForm(std::string_view tabLabel, std::string_view messLabel) override {
        asked.emplace_back(tabLabel);
        EXPECT_EQ(messLabel, engine::kMsgSaveAndRun);
        // When the prepared answers run out, the reply is 2, "no", so an unexpected extra question
        // refuses the run instead of letting it pass.
        const int a = answers.empty() ? 2 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
    void WaitForEvent() override {
        // The hook runs before the base class's wait, so it can press a key or throw while the
        // engine is in the middle of a step.
        if (onWait) onWait();
        HeadlessHost::WaitForEvent();
    }
    void FindNext(int target, std::string_view text) override {
        log.push_back("find " + std::to_string(target) + " " + std::string(text));
    }
    void ShowFileError(std::string_view message) override { log.push_back("error " + std::string(message)); }
};

class RunHostTest : public ::testing::Test {
protected:
    RunHostTest() {
        host.SetEngine(&eng);
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir = ::testing::TempDir() + "engine_runhost_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        eng.Ctx.RootPath = dir;
        script = dir + "/start.txt";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a run reads it.
        std::ofstream(script, std::ios::binary) << "Num(1,ran)\nNum(2,second)\n";
        host.SetExecScript(script);
    }
    ~RunHostTest() override { std::filesystem::remove_all(dir); }
    bool Ran() {
        int32_t v = 0;
        // Just the existence of the variable counts. Both the default script and the step scripts
        // set it with Num(1,ran), so it shows whether that line was executed.
        return eng.Stores.NumEval.GetVariable("ran", 0, v);
    }

    // The host must be declared before the engine, which takes a reference to it on construction
    // and is destroyed first.
    TabHost host;
    engine::TScriptEngine eng{host};
    std::string dir;
    std::string script;
};

// Only a.txt and c.txt are both modified and backed by a memo, so they alone are asked about. The
// first gets 2 (no) and the second 1 (save), hence "save 3", the index of c.txt. One "no" is
// enough to refuse the run, even though a later tab was saved.
TEST_F(RunHostTest, ANoForOneTabRefusesTheRunButTheOthersAreStillAsked) {
    host.tabs = {{"a.txt", true, true}, {"bin.dat", false, true}, {"b.txt", true, false}, {"c.txt", true, true}};
    host.answers = {2, 1};
    eng.RunCmdClick();
    EXPECT_EQ(host.asked, (std::vector<std::string>{"a.txt" + std::string(engine::kMsgNotSaved),
                                                    "c.txt" + std::string(engine::kMsgNotSaved)}));
    EXPECT_EQ(host.log, std::vector<std::string>{"save 3"});
    EXPECT_EQ(host.Status(), engine::kMsgRunRefused);
    EXPECT_FALSE(Ran());
    EXPECT_EQ(eng.Run.Running, 0);
}

// The 8 given for a.txt saves both tabs, so b.txt brings no second question and the run goes
// ahead.
TEST_F(RunHostTest, SaveAllAnswersForTheLaterTabs) {
    host.tabs = {{"a.txt", true, true}, {"b.txt", true, true}};
    host.answers = {8};
    eng.RunCmdClick();
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.log, std::vector<std::string>{"save all"});
    EXPECT_TRUE(Ran());
    EXPECT_EQ(host.Status(), kComplete);
}

TEST_F(RunHostTest, EscapeDuringAStepWaitAbortsAndBreakStops) {
    std::ofstream(script, std::ios::binary) << "Step ON\nNum(1,ran)\nNum(2,second)\n";
    // The wait comes after "Step ON" and before Num(1,ran), so a key pressed here ends the run
    // with that variable still undefined.
    host.onWait = [this] { eng.FormKeyDown(27); };
    eng.RunCmdClick();
    EXPECT_FALSE(Ran());
    EXPECT_EQ(host.Status(), kAborted);
    eng.Run.StepRequest = 0;  // a release left pending would carry over into the next run
    host.onWait = [this] { eng.Run.RunState = 3; };  // the Break command
    eng.RunCmdClick();
    EXPECT_FALSE(Ran());
    // Break stops at the same place as Escape but reports completion, not an abort.
    EXPECT_EQ(host.Status(), kComplete);
}

// The first press has neither text nor target and the second has no target, so the log holds the
// third press alone.
TEST_F(RunHostTest, F3SearchesOnlyWithATextAndATarget) {
    eng.FormKeyDown(114);
    eng.Panes.SearchText = "abc";
    eng.FormKeyDown(114);
    eng.Panes.SearchTarget = 1;
    eng.FormKeyDown(114);
    EXPECT_EQ(host.log, std::vector<std::string>{"find 1 abc"});
}

// With Running already set, the click must return without loading the script and without resetting
// the flag, which belongs to the run in progress.
TEST_F(RunHostTest, ARunIsNotReentered) {
    eng.Run.Running = 1;
    eng.RunCmdClick();
    EXPECT_FALSE(Ran());
    EXPECT_EQ(eng.Run.Running, 1);
}

TEST_F(RunHostTest, ARunThatRunsOutOfMemoryEndsWithAnErrorBoxAndTheNextRunWorks) {
    std::ofstream(script, std::ios::binary) << "Step ON\nNum(1,ran)\n";
    // The exception is thrown from inside the step wait, deep in the run, so RunCmdClick has to
    // catch it and still bring Running back to 0. If it stayed at 1, the second click below would
    // be ignored.
    host.onWait = [] { throw std::bad_alloc(); };  // as a value too large for memory would
    eng.RunCmdClick();
    EXPECT_EQ(host.log, std::vector<std::string>{std::string("error ") + engine::kMsgOutOfMemory});
    EXPECT_EQ(eng.Run.Running, 0);
    EXPECT_FALSE(Ran());
    host.onWait = nullptr;
    eng.RunCmdClick();
    EXPECT_TRUE(Ran());
    EXPECT_EQ(host.Status(), kComplete);
}

}  // namespace
}  // namespace engine_test
