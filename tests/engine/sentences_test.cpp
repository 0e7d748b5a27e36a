// Run loop, sentences and command lists. Conditions use Int, which sets the result flag when its
// text starts with digits: IF Int('1',k) is true and IF Int('x',k) false. A loop over n > 0 uses
// Int(Mid('x1',1+(n>0),1),k).
#include "engine/messages.h"
#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

class RunTest : public EngineFixture {};

// Empty text is refused before a run begins, while a single line break already makes a script that
// completes.
TEST_F(RunTest, EmptyAndBlankScripts) {
    EXPECT_EQ(Run(""), engine::kMsgNoScript);
    EXPECT_EQ(eng.Run.Running, 0);
    EXPECT_EQ(Run("\n   \n\n  "), kComplete);
    EXPECT_EQ(Run("\r\n"), kComplete);  // one empty line
    EXPECT_EQ(TraceText(), "");
}

TEST_F(RunTest, UnreadableStartScriptEndsTheRunWithTheFileError) {
    // Set directly instead of through Run, which would first write the script file and so make it
    // readable.
    host.SetExecScript(dir + "/missing.txt");
    eng.RunCmdClick();
    EXPECT_EQ(eng.Run.Running, 0);
    EXPECT_EQ(host.Status(), "Load : " + dir + "/missing.txt");
}

// Values show which parts ran: a stays 1 because the commented line is ignored, and e stays 5
// because an Else after a plain command list ends the line. Each variable is set by one expected
// command, so a skipped command shows up as -999.
TEST_F(RunTest, LinesAndCommandLists) {
    EXPECT_EQ(Run("   Num(1,a)\n"
                  "Let Num(2,b), Num(3,c)\n"
                  "// Num(9,a)\n"
                  "Num(4,d)// note\n"
                  "Num(5,e) Else Num(9,e)\n"
                  "Num(6,f),Num(7,g)  \n"),
              kComplete);
    EXPECT_EQ(Num("a"), 1);
    EXPECT_EQ(Num("b"), 2);
    EXPECT_EQ(Num("c"), 3);
    EXPECT_EQ(Num("d"), 4);
    EXPECT_EQ(Num("e"), 5);
    EXPECT_EQ(Num("f"), 6);
    EXPECT_EQ(Num("g"), 7);
    EXPECT_EQ(TraceText(), "");
}

// Most messages carry the line number, counted from 0 and padded to five places, then the line.
// The IF, brace and Free sentence errors give the line alone. Keywords are case-sensitive: "If" is
// taken for a command, and "else" for stray text after the list. Then needs a blank before it.
TEST_F(RunTest, SentenceErrors) {
    struct Case {
        const char* script;
        const char* trace;
    } cases[] = {
        {"Num(1,a),  ", "Function \",\" Error >    0:Num(1,a),  \r\n"},
        {"Num(1,a) Num(2,b)", "Invalidate string Error >    0:Num(1,a) Num(2,b)\r\n"},
        {"\x81\x40Num(1,a)", "2Byte String Error >    0:\x81\x40Num(1,a)\r\n"},
        {"Let", "Command or Function Error >    0:Let\r\n"},
        {"If Int('1',k) Then Num(1,a)", "Command or Function Error >    0:If Int('1',k) Then Num(1,a)\r\n"},
        {"IF ! Int('1',k) Then Num(1,a)", "Command or Function Error >    0:IF ! Int('1',k) Then Num(1,a)\r\n"},
        {"IF Int('1',k) Num(1,a)", "IF Sentence Error >IF Int('1',k) Num(1,a)\r\n"},
        {"IF Int('1',k)Then Num(1,a)", "IF Sentence Error >IF Int('1',k)Then Num(1,a)\r\n"},
        {"IF Int('1',k) Then", "Command or Function Error >    0:IF Int('1',k) Then\r\n"},
        {"IF Int('1',k) Then // x", "Command or Function Error >    0:IF Int('1',k) Then // x\r\n"},
        {"IF Int('1',k) Then Num(1,a) else Num(2,a)",
         "Invalidate string Error >    0:IF Int('1',k) Then Num(1,a) else Num(2,a)\r\n"},
        {"IF Int('x',k) Then {\nNum(1,a)\n", "{ } Error >IF Int('x',k) Then {\r\n"},
        {"Free Numbers(a)", "\"(\" Error >    0:Free Numbers(a)\r\n"},
        {"Free Num(a, b)", "ValName Error >    0:Free Num(a, b)\r\n"},
        {"Free Num(a[1])", "\")\" Error >    0:Free Num(a[1])\r\n"},
        {"Free Vars(a)", "Free Sentence Error >Free Vars(a)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kAborted);
        // The whole pane is compared on each pass, which works because a run starts with an empty
        // trace. Otherwise the second case would also show the first one's message.
        EXPECT_EQ(TraceText(), c.trace);
    }
}

// -999 means the branch did not run, and as variables are reset by each run, no value leaks from
// the case before. A Then with nothing after it is accepted when the condition is false, though
// the same text with a true condition is an error. In the last case the quoted brace raises the
// depth to 2, so the first "}" brings it to 1, the second to 0, and Num(2,b) runs.
TEST_F(RunTest, IfSentence) {
    struct Case {
        const char* script;
        int32_t a;
        int32_t b;
    } cases[] = {
        {"IF Int('1',k) Then Num(1,a) Else Num(2,b)", 1, -999},
        {"IF Int('x',k) Then Num(1,a) Else Num(2,b)", -999, 2},
        {"IF !Int('x',k) Then Num(1,a) Else Num(2,b)", 1, -999},
        {"IF Int('x',k) Then Num(1,a) // Else Num(2,b)", -999, -999},
        {"IF Int('x',k) Then Num(1,a)", -999, -999},
        {"IF Int('x',k) Then", -999, -999},
        // A false block is skipped to its "}", and an Else after it runs.
        {"IF Int('x',k) Then {\nNum(1,a)\n} Else Num(2,b)\nNum(3,c)", -999, 2},
        {"IF Int('x',k) Then {\nNum(1,a)\n}\nNum(2,b)", -999, 2},
        // A true block runs and the Else after its "}" is skipped, with the block it opens.
        {"IF Int('1',k) Then {\nNum(1,a)\n} Else {\nNum(2,b)\n}\nNum(3,c)", 1, -999},
        // Braces inside literals count for the matcher.
        {"IF Int('x',k) Then {\nString('{',s)\nNum(1,a)\n}\n}\nNum(2,b)", -999, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kComplete) << TraceText();
        EXPECT_EQ(Num("a"), c.a);
        EXPECT_EQ(Num("b"), c.b);
    }
}

TEST_F(RunTest, DoubleByteBracesCountInSkippedBlocks) {
    // 0x83 0x7D (katakana ma) ends the skipped block early: the next line runs.
    EXPECT_EQ(Run("IF Int('x',k) Then {\nString('\x83\x7D',s)\nNum(1,a)\n}\n"), kAborted);
    EXPECT_EQ(Num("a"), 1);
    EXPECT_EQ(TraceText(), "\"}\" Stack Error >    3:}\r\n");
}

// Free removes every element of a name, a[3] as well as a[0], but matches the name whole: ab and
// st survive the freeing of a and s. Freeing a line variable that was never set is no error.
TEST_F(RunTest, FreeSentence) {
    EXPECT_EQ(Run("Num(1,a),Num(2,a[3]),Num(3,b),Num(4,ab),String('s',s),String('t',st)\n"
                  "Free Num(a,b), String(s)\n"
                  "Free Line(nothing)\n"),
              kComplete)
        << TraceText();
    EXPECT_EQ(Num("a"), -999);
    EXPECT_EQ(Num("a", 3), -999);
    EXPECT_EQ(Num("b"), -999);
    EXPECT_EQ(Num("ab"), 4);
    EXPECT_EQ(Str("s"), "<undefined>");
    EXPECT_EQ(Str("st"), "t");
}

TEST_F(RunTest, PathAndRefPathSentences) {
    // Written for the folders it creates, lib and lib/sub. The file itself is not read.
    WriteFile("lib/sub/x.txt", "");
    EXPECT_EQ(Run("Path '" + dir + "/lib'\nRefPath '/sub'\n"), kComplete) << TraceText();
    EXPECT_EQ(eng.Ctx.RootPath, dir + "/lib");
    EXPECT_EQ(eng.Ctx.RefPath, "/sub");
    // Not reset by the next run; a missing folder leaves the value and aborts.
    EXPECT_EQ(Run("Path '" + dir + "/none'"), kAborted);
    EXPECT_EQ(eng.Ctx.RootPath, dir + "/lib");
    EXPECT_EQ(TraceText(), "Script Folder is missing Error>    0:Path '" + dir + "/none'\r\n");
    EXPECT_EQ(Run("RefPath '\\none'"), kAborted);
    EXPECT_EQ(eng.Ctx.RefPath, "/sub");
    EXPECT_EQ(TraceText(), "Reference Folder is missing Error>    0:RefPath '\\none'\r\n");
    // An unclosed quote fails while the literal is read, so it gives the literal message and not
    // the one for a missing folder.
    EXPECT_EQ(Run("Path 'abc"), kAborted);
    EXPECT_EQ(TraceText(), "Literal Error>    0:Path 'abc\r\n");
}

// The line "Step ON" is not shown, since stepping starts after it. The window then opens ahead of
// each line, which is why the last view has "Step OFF" as its position and already holds the 5
// that Num(5,n) stored. Num(7,k) runs after stepping has ended and opens nothing.
TEST_F(RunTest, StepModeShowsTheWatchAndReleasesEachLine) {
    eng.Settings.WatchOn = 1;
    eng.Settings.WatchKind = 1;
    eng.Settings.WatchName = "n";
    eng.Settings.WatchIndex = 0;
    EXPECT_EQ(Run("Step ON\nNum(5,n)\nNum(6,m)\nStep OFF\nNum(7,k)\n"), kComplete);
    EXPECT_EQ(host.StepFormShown(), 3);  // Num(5,n), Num(6,m), Step OFF
    EXPECT_EQ(host.LastStepView().VName, "n[0]");
    EXPECT_EQ(host.LastStepView().VValue, "5");
    EXPECT_EQ(host.LastStepView().StatusLabel, "Define");
    EXPECT_EQ(host.LastStepView().Position, "Step OFF");
    EXPECT_EQ(eng.Settings.StepMode, 0);
}

TEST_F(RunTest, StepWatchOfAnUndefinedVariableAndStepStatus) {
    struct Case {
        int kind;
        const char* value;
    } cases[] = {{0, "Line 0 Position 1"}, {1, "4"}, {2, "v"}};
    // The kind selects the store that is watched: 0 line variables, 1 numbers, 2 strings. The
    // script sets w[2] as a number and as a string but not as a line variable, so kind 0 finds
    // nothing under the same name.
    for (const auto& c : cases) {
        eng.Settings.WatchOn = 1;
        eng.Settings.WatchKind = c.kind;
        eng.Settings.WatchName = "w";
        eng.Settings.WatchIndex = 2;
        // The closing Num(0,z) gives the window one more line to open before, by which time both
        // values of w[2] are stored.
        Run("Step ON\nNum(4,w[2]),String('v',w[2])\nNum(0,z)\n");
        EXPECT_EQ(host.LastStepView().VName, "w[2]");
        if (c.kind == 0) {
            EXPECT_EQ(host.LastStepView().StatusLabel, "Undefine");
            EXPECT_EQ(host.LastStepView().VValue, "");
            eng.Stores.LineVars.SetValue("w", 2, {0, 1});
            Run("Step ON\nNum(0,z)\n");
            // Line variables are cleared at the start of the run: still undefined.
            EXPECT_EQ(host.LastStepView().StatusLabel, "Undefine");
        } else {
            EXPECT_EQ(host.LastStepView().StatusLabel, "Define");
            EXPECT_EQ(host.LastStepView().VValue, c.value);
        }
    }
    // The status of a step names the file, the line number from 0 and the line.
    Run("Step ON\nNum(1,a)");
    ASSERT_GE(host.StatusHistory().size(), 2u);
    // The last entry is the status of the finished run, so the step's own status is the one before
    // it.
    EXPECT_EQ(host.StatusHistory()[host.StatusHistory().size() - 2], "Step,start.txt-1:Num(1,a)");
    // A name whose character ends in the byte of "\\" ("ソ" is $83 $5C) is named whole.
    host.SetExecScript(WriteFile("\xE3\x82\xBD.txt", "Step ON\nNum(1,a)"));
    // The file name on disk is UTF-8, three bytes for the character, while the status has the two
    // bytes of code page 932. Cutting the path at a 0x5C byte would leave just ".txt".
    eng.RunCmdClick();
    ASSERT_GE(host.StatusHistory().size(), 2u);
    EXPECT_EQ(host.StatusHistory()[host.StatusHistory().size() - 2], "Step,\x83\x5C.txt-1:Num(1,a)");
}

// Lower-case "Step on" is accepted without effect, and "Step ON" then turns stepping on. With the
// watch off no window appears, but StepMode is still 1 after the run because no line turned it
// off.
TEST_F(RunTest, StepWithoutWatchShowsNoWindowAndStepWordsOtherThanOnOffDoNothing) {
    eng.Settings.WatchOn = 0;
    EXPECT_EQ(Run("Step on\nStep ON\nNum(1,a)\n"), kComplete);
    EXPECT_EQ(host.StepFormShown(), 0);
    EXPECT_EQ(eng.Settings.StepMode, 1);
}

// No run is active here: the key handler just stores its request in the run state, which a waiting
// step would pick up.
TEST_F(RunTest, KeysAbortReleaseAndFindNext) {
    eng.FormKeyDown(119);
    EXPECT_EQ(eng.Run.StepRequest, 1);
    eng.FormKeyDown(27);
    EXPECT_EQ(eng.Run.RunState, 4);
}

// Int('5',k) sets the result flag in the first run. The second run contains nothing that touches
// the flag or the cursor, so the values checked below are carried over, while a is gone.
TEST_F(RunTest, ARunResetsVariablesButKeepsTheCursorsAndTheFlag) {
    Run("Num(1,a),Int('5',k)");
    eng.Panes.OutputCursor = {3, 4};
    EXPECT_EQ(Run("Num(2,b)"), kComplete);
    EXPECT_EQ(Num("a"), -999);
    EXPECT_EQ(eng.Run.ResultFlag, 1);
    EXPECT_EQ(eng.Panes.OutputCursor, (engine::TTextPos{3, 4}));
}

}  // namespace
}  // namespace engine_test
