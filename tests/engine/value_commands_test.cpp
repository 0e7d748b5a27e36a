/*
 * Runs short scripts through the engine fixture and checks what the value commands leave behind:
 * stored variables, ResultFlag and, for scripts that abort, the exact trace text. Run comes first,
 * then Num, Str and TraceText read the results back. Table cases share one engine within a test,
 * so they rely on a new run not seeing the last run's variables.
 */
#include "engine/messages.h"
#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

class ValueTest : public EngineFixture {};

TEST_F(ValueTest, Assignments) {
    // v needs two steps to wrap: the first Dec takes -2147483647 to INT32_MIN, the second to
    // INT32_MAX. The string is stored at s[2] but read from s[-2], so t is 'abc' only if both
    // indexes reach the same element.
    EXPECT_EQ(Run("Num(2+3,x),Inc(x)\n"
                  "Num(2147483647,w),Inc(w)\n"
                  "Num(0-2147483647,v),Dec(v),Dec(v)\n"
                  "String('ab'+'c',s[2]),String(s[-2],t)\n"
                  "Str(0-15,neg)\n"),
              kComplete)
        << TraceText();
    EXPECT_EQ(Num("x"), 6);
    EXPECT_EQ(Num("w"), INT32_MIN);   // wraps
    EXPECT_EQ(Num("v"), INT32_MAX);   // wraps
    EXPECT_EQ(Str("s", 2), "abc");
    EXPECT_EQ(Str("t"), "abc");
    EXPECT_EQ(Str("neg"), "-15");
    EXPECT_EQ(eng.Run.ResultFlag, 1);
}

// Accepted text is an optional minus and then digits, with what follows ignored, so '42kg' gives
// 42. The magnitude limit is 2147483647 for both signs, so -2147483648 is refused although int32_t
// can hold it.
TEST_F(ValueTest, IntConversion) {
    struct Case {
        const char* text;
        int32_t value;  // -999: nothing stored
        uint8_t flag;
    } cases[] = {
        {"42kg", 42, 1},
        {"-7", -7, 1},
        {"-0", 0, 1},
        {"007", 7, 1},
        {"2147483647", 2147483647, 1},
        {" 42", -999, 0},
        {"+42", -999, 0},
        {"", -999, 0},
        {"kg", -999, 0},
        {"-", -999, 0},
        {"2147483648", -999, 0},
        {"-2147483648", -999, 0},
        {"99999999999999999999", -999, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Start from the opposite flag, so that a leftover value cannot pass for the command's own
        // result.
        eng.Run.ResultFlag = 1 - c.flag;
        EXPECT_EQ(Run(std::string("Int('") + c.text + "',n)"), kComplete);
        EXPECT_EQ(Num("n"), c.value);
        EXPECT_EQ(eng.Run.ResultFlag, c.flag);
    }
}

TEST_F(ValueTest, Input) {
    const std::string prompt40(40, 'p');
    host.SetAnswers("12a\n[Cancel]\n");
    EXPECT_EQ(Run("String('old',v)\nInput('" + prompt40 + "',v)\nString(v,first)\nInput('q',v)\n"), kComplete);
    EXPECT_EQ(Str("first"), "12a");
    EXPECT_EQ(Str("v"), "12a");  // the cancel left it
    EXPECT_EQ(eng.Run.ResultFlag, 0);
    EXPECT_EQ(host.LastPrompt(), "q");
    host.SetAnswers("x\n");
    Run("Input('" + prompt40 + "',v)");
    // The prompt of 40 characters reaches the host cut to 30.
    EXPECT_EQ(host.LastPrompt(), std::string(30, 'p'));
    EXPECT_EQ(eng.Run.ResultFlag, 1);
    // No reply left: cancelled.
    Run("Input('p',v)");
    EXPECT_EQ(eng.Run.ResultFlag, 0);
}

TEST_F(ValueTest, Errors) {
    struct Case {
        const char* script;
        std::string trace;
    } cases[] = {
        {"Num(5,x", "Num \")\" Error >    0:Num(5,x\r\n"},
        {"Num(1/0,x)", "Numerical Error >Num(1/0,x)\r\n"},
        {"Str(q,s)", "Numerical Error >Str(q,s)\r\n"},
        {"Num(1;x)", "\",\" Error >    0:Num(1;x)\r\n"},
        {"Inc(y)", std::string(engine::kMsgIncUndefined) + "    0:Inc(y)\r\n"},
        {"Dec(y)", "Array Ref Error >    0:Dec(y)\r\n"},
        {"Inc(y", "\")\" Error >    0:Inc(y\r\n"},  // the parenthesis is tested first
        {"Inputs('p',s)", "\"(\" Error >    0:Inputs('p',s)\r\n"},
        {"String('a',1s)", "Val Name Error >    0:String('a',1s)\r\n"},
        {"String('a'+u,s)", "Variable String Error>    0:String('a'+u,s)\r\n"},
        {"String('a',s[1)", "Array \"]\" Error >    0:String('a',s[1)\r\n"},
        {"String(Right('a',z),s)", "variable String z Error\r\n>    0:String(Right('a',z),s)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kAborted);
        // The whole trace is compared, so a message left from the previous case would fail this
        // one.
        EXPECT_EQ(TraceText(), c.trace);
    }
    // Num stores before it checks the closing parenthesis.
    Run("Num(5,x");
    EXPECT_EQ(Num("x"), 5);
}

}  // namespace
}  // namespace engine_test
