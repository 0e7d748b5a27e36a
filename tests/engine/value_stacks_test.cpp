// The value stacks' trace lines, PopNum's order of steps and the frame dump. (The stack commands'
// main paths and messages are golden cases under cases/stack-*.)
#include <string>
#include <vector>

#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

class ValueStackTest : public EngineFixture {};

// With a stack's switch on, a push or pop prints what the stack then holds, bottom entry first.
// Pushing 'a' and 'bb' and popping once therefore gives 1 + 2 + 1 lines, and a pop that empties
// the stack prints none. Padding is only a minimum width: the 25-letter string and -2147483648
// appear uncut.
TEST_F(ValueStackTest, TraceSwitchesPrintTheWholeStackAfterEachPushAndPop) {
    struct Case {
        const char* name;
        uint8_t lines, strings, numbers;  // ShowLineStack, ShowStringStack, ShowNumStack
        const char* script;
        std::vector<std::string> trace;
    } cases[] = {
        {"number push then a pop that empties the stack", 0, 0, 1, "PushNum(5)\nPopNum(n)\n",
         {"Push Stk:  0 Num:         5"}},
        {"strings reprinted from the bottom", 0, 1, 0, "PushString('a')\nPushString('bb')\nPopString(s)\n",
         {"Push Stk:  0 String:                   a", "Push Stk:  0 String:                   a",
          "Push Stk:  1 String:                  bb", "Pop Stk:  0 String:                   a"}},
        {"a long string is printed whole", 0, 1, 0, "PushString('abcdefghijklmnopqrstuvwxy')\n",
         {"Push Stk:  0 String:abcdefghijklmnopqrstuvwxy"}},
        {"line positions", 1, 0, 0, "Line(3,7,p)\nPushLine(p)\nPushLine(p)\nPopLine(q)\n",
         {"Push Stk:  0 Line:         3 Pos:         7", "Push Stk:  0 Line:         3 Pos:         7",
          "Push Stk:  1 Line:         3 Pos:         7", "Pop Stk:  0 Line:         3 Pos:         7"}},
        {"negative numbers keep their sign", 0, 0, 1, "PushNum(0-2147483647-1)\n",
         {"Push Stk:  0 Num:-2147483648"}},
        {"each stack has its own switch", 0, 0, 1, "Line(0,1,p)\nPushLine(p)\nPushString('x')\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three switches are set on each pass because the cases share one engine, and a switch
        // left on would add lines to the next trace.
        eng.Settings.ShowLineStack = c.lines;
        eng.Settings.ShowStringStack = c.strings;
        eng.Settings.ShowNumStack = c.numbers;
        EXPECT_EQ(Run(c.script), kComplete);
        // The second case ends with 'a' still on the string stack, yet the third expects its push
        // at index 0, so a run has to begin with that stack empty.
        EXPECT_EQ(TraceLines(), c.trace);
    }
}

TEST_F(ValueStackTest, PopNumStoresItsValueBeforeItLooksForTheClosingParenthesis) {
    EXPECT_EQ(Run("PushNum(7)\nPushNum(8)\nPopNum(n\n"), kAborted);
    int32_t n = 0;
    EXPECT_TRUE(eng.Stores.NumEval.GetVariable("n", 0, n));
    EXPECT_EQ(n, 8);
    // The abort does not undo the pop: 8 is gone from the stack and only the 7 below it remains.
    EXPECT_EQ(eng.Stores.NumStackPtr, 1);
    EXPECT_EQ(TraceText(), "\")\" Error >    2:PopNum(n\r\n");
}

TEST_F(ValueStackTest, EmptyStackErrorsLeaveTheCountAtZero) {
    for (const char* script : {"PopLine(p)\n", "PopString(s)\n", "PopNum(n)\n"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Run(script), kAborted);
        // All three counts are checked after each script, so a failed pop that changed another
        // stack's count would show too.
        EXPECT_EQ(eng.Stores.LineStackPtr, 0);
        EXPECT_EQ(eng.Stores.StringStackPtr, 0);
        EXPECT_EQ(eng.Stores.NumStackPtr, 0);
    }
}

TEST_F(ValueStackTest, StackDumpListsTheStoredFramesOldestFirst) {
    // A function called from a one-line For body: the For frame, then the Func frame.
    const std::string forLine = "For Status(1) Do Func('f')";
    EXPECT_EQ(Run(forLine + "\nStop\n// Function f\nStackDump\nStop\n"), kComplete);
    const std::string file = dir + "/start.txt";
    // LinePtr counts from 0 but TextPtr from 1. In forLine, Func starts after 17 bytes, which
    // gives 18 for the For frame; Func('f') is 9 bytes long, so the Func frame resumes at 18 + 9 =
    // 27.
    const std::vector<std::string> want = {
        "-------- Stack Dump  --------",
        "Stack Pointer : 2",
        "--- Stack 0",
        "StackType ->For",
        "ScriptFile->" + file,
        "ScriptLine->" + forLine,
        "LinePtr   ->0",
        "TextPtr   ->18",  // the first byte of the loop body
        "RootPath  ->" + dir,
        "RefPath   ->",
        "--- Stack 1",
        "StackType ->Func",
        "ScriptFile->" + file,
        "ScriptLine->" + forLine,
        "LinePtr   ->0",
        "TextPtr   ->27",  // just after Func('f')
        "RootPath  ->" + dir,
        "RefPath   ->",
        "-----------------------------",
    };
    EXPECT_EQ(TraceLines(), want);
}

TEST_F(ValueStackTest, StackDumpNamesADispatchFrameReserve) {
    EXPECT_EQ(Run("Dispatch(1,'f')\n// Function f\nStackDump\nStop\n"), kComplete);
    const auto lines = TraceLines();
    // Indexing needs at least four lines: the title, the stack pointer, the frame heading and then
    // the type at index 3. ASSERT ends the test here rather than let lines[3] read past the end.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "StackType ->reserve");
}

}  // namespace
}  // namespace engine_test
