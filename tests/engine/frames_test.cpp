// Frames and script calls. "Cond(n)" below stands for Int(Mid('x1',1+(n>0),1),k): true while n > 0.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

std::string Cond(const std::string& n) { return "Int(Mid('x1',1+(" + n + ">0),1),k)"; }

class FrameTest : public EngineFixture {};

TEST_F(FrameTest, CallRunsTheFileInItsOwnFolderAndReturnsAfterTheCall) {
    WriteFile("lib/sub.txt", "Num(a+1,a)\nCall('deeper.txt')\n");
    WriteFile("lib/deeper.txt", "Num(a*10,a)\n");
    const std::string start = "Num(1,a)\nRefPath '/lib'\nCall('sub.txt'),Num(a+5,a)\nNum(a+1,b)\n";
    EXPECT_EQ(Run(start), kComplete) << TraceText();
    EXPECT_EQ(Num("a"), 25);
    EXPECT_EQ(Num("b"), 26);
    // After the return the caller's folders are back.
    EXPECT_EQ(eng.Ctx.RootPath, dir);
    EXPECT_EQ(eng.Ctx.RefPath, "/lib");
    EXPECT_EQ(eng.Ctx.ScriptFile, dir + "/start.txt");
    eng.Ctx.RefPath.clear();
}

TEST_F(FrameTest, CallWithAFolderPartUsesThePathAsItIs) {
    WriteFile("x/a.txt", "Num(7,a)\n");
    EXPECT_EQ(Run("Call('" + dir + "/x/a.txt')"), kComplete) << TraceText();
    EXPECT_EQ(Num("a"), 7);
    EXPECT_EQ(Run("Call('" + dir + "/x/none.txt')"), kAborted);
    EXPECT_EQ(TraceText(), "ScriptFile is missing Error >    0:Call('" + dir + "/x/none.txt')\r\n");
    EXPECT_EQ(eng.Run.StackPointer, 0);
}

// The called script's input prompt rewrites the caller's file; the caller goes on with the new
// contents after the return.
class RewritingHost : public engine::HeadlessHost {
public:
    std::string file;
    std::string replacement;
    bool ShowInput(std::string_view, std::string& text) override {
        std::ofstream(file, std::ios::binary) << replacement;
        text = "x";
        return true;
    }
};

TEST(FrameReload, TheCallerIsReadAgainFromDiskAfterACall) {
    const std::string dir = ::testing::TempDir() + "engine_reload_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    RewritingHost host;
    engine::TScriptEngine eng(host);
    host.SetEngine(&eng);
    eng.Ctx.RootPath = dir;
    host.file = dir + "/start.txt";
    host.replacement = "Call('sub.txt'),Num(1,a)\nNum(1,new)\n";
    std::ofstream(host.file, std::ios::binary) << "Call('sub.txt'),Num(1,a)\nNum(1,old)\n";
    std::ofstream(dir + "/sub.txt", std::ios::binary) << "Input('p',v)\n";
    host.SetExecScript(host.file);
    eng.RunCmdClick();
    int32_t v = 0;
    EXPECT_TRUE(eng.Stores.NumEval.GetVariable("a", 0, v));
    EXPECT_TRUE(eng.Stores.NumEval.GetVariable("new", 0, v));
    EXPECT_FALSE(eng.Stores.NumEval.GetVariable("old", 0, v));
    std::filesystem::remove_all(dir);
}

TEST_F(FrameTest, FailedReferenceInACallArgumentDoesNothing) {
    WriteFile("sub.txt1", "Num(1,called)\n");
    WriteFile("sub.txt", "Num(1,called)\n");
    EXPECT_EQ(Run("Num(1,n)\nCall('sub.txt'+n[1)\nNum(1,after)"), kAborted);
    EXPECT_EQ(Num("called"), -999);
    EXPECT_EQ(Num("after"), -999);
    EXPECT_EQ(eng.Run.RunState, 4);
    EXPECT_EQ(TraceText(),
              "Array \"]\" Error >    1:Call('sub.txt'+n[1)\r\n"
              ">    1:Call('sub.txt'+n[1)\r\n");
}

TEST_F(FrameTest, FuncAndExit) {
    const std::string script =
        "Func('f'),Num(a+100,a)\n"
        "Exit\n"
        "// Function f\n"
        "Num(a+1,a)\n"
        "Exit\n"
        "Num(999,a)\n"
        "MyFunction g\n"
        "Num(a+10,a)\n";
    EXPECT_EQ(Run("Num(0,a)\n" + script), kComplete) << TraceText();
    EXPECT_EQ(Num("a"), 101);
    // "MyFunction g" is a header of g; the body runs to the end of the script.
    EXPECT_EQ(Run("Num(0,a)\nFunc('g'),Num(a+100,a)\nExit\n" + script), kComplete) << TraceText();
    EXPECT_EQ(Num("a"), 110);
}

TEST_F(FrameTest, FuncErrors) {
    struct Case {
        const char* script;
        const char* trace;
    } cases[] = {
        {"Func('')", "Func Name is Null Error >    0:Func('')\r\n"},
        {"Func('f')\n// Function fx\n", "Function is missing Error >    0:Func('f')\r\n"},
        {"Func('f'", "\")\" Error >    0:Func('f'\r\n"},
        {"Function f", "\"(\" Error >    0:Function f\r\n"},  // a header reached as a command
        {"Dispatch(1,'')", "Dispatch Name is Null Error >    0:Dispatch(1,'')\r\n"},
        {"Dispatch(1;'f')", "Dispatch \",\" Error >    0:Dispatch(1;'f')\r\n"},
        {"Dispatch(1,'f']", "Dispatch \")\" Error >    0:Dispatch(1,'f']\r\n"},
        {"Dispatch(x,'f')", "Dispatch \x90\x94\x8E\xAE Error >    0:Dispatch(x,'f')\r\n"},
        {"Dispatch(1,f)", "Dispatch \x95\xB6\x8E\x9A\x97\xF1\x8E\xAE Error >    0:Dispatch(1,f)\r\n"},
        {"Dispatch 1,'f')", "\"(\" Error >    0:Dispatch 1,'f')\r\n"},
        {"Dispatch(1,'nothing')", "Function is missing Error >    0:Dispatch(1,'nothing')\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kAborted);
        EXPECT_EQ(TraceText(), c.trace);
    }
}

TEST_F(FrameTest, DispatchRepeatsWhileItsNumberIsNotZero) {
    const std::string fn = "Exit\n// Function f\nDec(n),Inc(calls)\n";
    EXPECT_EQ(Run("Num(3,n),Num(0,calls)\nDispatch(n,'f'),Num(1,after)\n" + fn), kComplete) << TraceText();
    EXPECT_EQ(Num("calls"), 3);
    EXPECT_EQ(Num("after"), 1);
    EXPECT_EQ(Run("Num(0,n),Num(0,calls)\nDispatch(n,'f'),Num(1,after)\n" + fn), kComplete) << TraceText();
    EXPECT_EQ(Num("calls"), 0);
    EXPECT_EQ(Num("after"), 1);
}

TEST_F(FrameTest, ForLoops) {
    struct Case {
        std::string script;
        int32_t count;
    } cases[] = {
        {"Num(3,n),Num(0,c)\nFor " + Cond("n") + " Do Dec(n),Inc(c)\n", 3},
        {"Num(0,n),Num(0,c)\nFor " + Cond("n") + " Do Dec(n),Inc(c)\n", 0},
        {"Num(3,n),Num(0,c)\nFor !" + Cond("n") + " Do Inc(c)\n", 0},
        {"Num(3,n),Num(0,c)\nFor " + Cond("n") + " Do {\nDec(n)\nInc(c)\n}\nNum(c*10,c)\n", 30},
        {"Num(0,n),Num(0,c)\nFor " + Cond("n") + " Do {\nDec(n)\nInc(c)\n}\nNum(c+10,c)\n", 10},
        // OK leaves a one-line loop; in a block loop it only ends the line.
        {"Num(5,n),Num(0,c)\nFor " + Cond("n") + " Do Dec(n),Inc(c),Int(Mid('x1',1+(n<3),1),k),OK\n", 3},
        {"Num(5,n),Num(0,c)\nFor " + Cond("n") + " Do Dec(n),Inc(c),Int(Mid('1x',1+(n<3),1),k),Yes\n", 3},
        {"Num(3,n),Num(0,c)\nFor " + Cond("n") + " Do {\nDec(n),Int('1',k),OK,Num(99,c)\nInc(c)\n}\n", 3},
        // A line after the loop runs once.
        {"Num(2,n),Num(0,c)\nFor " + Cond("n") + " Do Dec(n)\nInc(c)\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kComplete) << TraceText();
        EXPECT_EQ(Num("c"), c.count);
        EXPECT_EQ(eng.Run.StackPointer, 0);
    }
}

TEST_F(FrameTest, NestedOneLineLoopsEndTogether) {
    // Outer condition Input('o',x), inner Input('i',y): each answer keeps its loop going, a cancel
    // ends it. The line after the loops must run once, after the outer loop has ended.
    host.SetAnswers("1\n1\n1\n[Cancel]\n1\n[Cancel]\n[Cancel]\n");
    EXPECT_EQ(Run("Num(0,c)\nFor Input('o',x) Do For Input('i',y) Do Inc(c)\nNum(c+100,c)\n"), kComplete)
        << TraceText();
    EXPECT_EQ(Num("c"), 102);
    EXPECT_EQ(eng.Run.StackPointer, 0);
}

TEST_F(FrameTest, ForErrors) {
    struct Case {
        std::string script;
        std::string trace;
        int32_t after;
    } cases[] = {
        // "For Sentence Error >" ends the sentence: the body does not run.
        {"For Int('1',k) Num(1,body)\nNum(1,after)", "For Sentence Error >For Int('1',k) Num(1,body)\r\n", -999},
        {"For Int('1',k) Do {\nNum(1,body)\n", "Block \"}\" Error \r\n", -999},
        {"For Foo Do Num(1,body)", "Command or Function Error >    0:For Foo Do Num(1,body)\r\n", -999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kAborted);
        EXPECT_EQ(TraceText(), c.trace);
        EXPECT_EQ(Num("body"), -999);
        EXPECT_EQ(Num("after"), c.after);
    }
}

TEST_F(FrameTest, Blocks) {
    EXPECT_EQ(Run("{ Num(9,skipped)\nNum(1,a)\n},Num(2,b)\nNum(3,c)\n"), kComplete) << TraceText();
    EXPECT_EQ(Num("skipped"), -999);
    EXPECT_EQ(Num("a"), 1);
    EXPECT_EQ(Num("b"), 2);
    EXPECT_EQ(Num("c"), 3);
    // A Path inside a block lasts until its "}".
    WriteFile("lib/x.txt", "");
    EXPECT_EQ(Run("{\nPath '" + dir + "/lib'\n}\n"), kComplete) << TraceText();
    EXPECT_EQ(eng.Ctx.RootPath, dir);
}

TEST_F(FrameTest, BlockErrors) {
    struct Case {
        std::string script;
        std::string trace;
        int32_t again;  // how often the block's line ran
    } cases[] = {
        {"}", "\"}\" Stack Error >    0:}\r\n", -999},
        // A "}" closing a one-line For frame reports the For line.
        {"For Int('1',k) Do }", "\"}\" Stack Error >    0:For Int('1',k) Do }\r\n", -999},
        // A script that ends inside a block: the missing brace is reported, nothing runs twice.
        {"Num(0,again)\n{\nInc(again)\n", "Block \"}\" Error \r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kAborted);
        EXPECT_EQ(TraceText(), c.trace);
        EXPECT_EQ(Num("again"), c.again);
    }
}

TEST_F(FrameTest, ScriptEndingInsideAForLoopAborts) {
    EXPECT_EQ(Run("Num(1,n)\nFor " + Cond("n") + " Do {\nNum(1,x)\n"), kAborted);
    EXPECT_EQ(Run("Num(1,n)\nFor " + Cond("n") + " Do Exit"), kComplete);
}

TEST_F(FrameTest, StopAndExitEndTheRun) {
    WriteFile("sub.txt", "Stop\nNum(1,x)\n");
    EXPECT_EQ(Run("Call('sub.txt')\nNum(1,y)"), kComplete);
    EXPECT_EQ(Num("x"), -999);
    EXPECT_EQ(Num("y"), -999);
    EXPECT_EQ(eng.Run.RunState, 3);
    EXPECT_EQ(eng.Ctx.ScriptFile, dir + "\\sub.txt");
    EXPECT_EQ(Run("Exit\nNum(1,y)"), kComplete);
    EXPECT_EQ(Num("y"), -999);
}

// The start script is read by the system's own name, whatever characters it holds: a Call from it
// returns to it (the caller is read again by that name); the engine's own text of the name is code
// page 932, while the status (a label) carries the name's own bytes.
TEST_F(FrameTest, TheStartScriptRunsUnderAnyFileName) {
    struct Case {
        const char* name;
        const char* shown;  // ScriptFile, the folder left out
        bool marked;        // the status carries the name's own bytes
    } cases[] = {
        {"\xC3\xA9.txt", "?.txt", true},                        // UTF-8 "é", which code page 932 lacks
        {"\xFF name.txt", "? name.txt", true},                   // a byte that is not UTF-8 at all
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\x93\xFA\x96\x7B.txt", false},  // "日本", in both
    };
    WriteFile("sub.txt", "Num(a+1,a)\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.SetExecScript(WriteFile(c.name, "Num(1,a)\nCall('sub.txt'),Num(a*10,a)\n"));
        eng.RunCmdClick();
        EXPECT_EQ(host.Status(), kComplete) << TraceText();
        EXPECT_EQ(Num("a"), 20);
        EXPECT_EQ(eng.Ctx.ScriptFile, dir + "/" + c.shown);
        const std::string label = c.marked ? "\x1B" + dir + "/" + c.name + "\x1B" : dir + "/" + c.shown;
        EXPECT_EQ(host.StatusHistory().at(host.StatusHistory().size() - 2), "Load : " + label);
    }
}

TEST_F(FrameTest, ThirtyEightFramesRunAndTheThirtyNinthOverflows) {
    // Each call of rec.txt nests one frame deeper while d < limit.
    WriteFile("rec.txt", "Inc(d)\nIF " + std::string("Int(Mid('x1',1+(d<limit),1),k)") + " Then Call('rec.txt')\n");
    EXPECT_EQ(Run("Num(0,d),Num(38,limit)\nCall('rec.txt')\n"), kComplete) << TraceText();
    EXPECT_EQ(Num("d"), 38);
    EXPECT_EQ(Run("Num(0,d),Num(39,limit)\nCall('rec.txt')\n"), kAborted);
    EXPECT_EQ(TraceText(), "Stack OverFlow Error >IF Int(Mid('x1',1+(d<limit),1),k) Then Call('rec.txt')\r\n");
    EXPECT_EQ(Num("d"), 38);
    EXPECT_EQ(eng.Run.StackPointer, 39);
}

}  // namespace
}  // namespace engine_test
