/*
 * Feeds tables of expressions straight to the numeric evaluator and compares the value, the stop
 * position, the message and the trace. Variables come from the test class's constructor, and where
 * a trace line needs a line number and text the test sets LinePtr and ScriptLine itself. Positions
 * count from 1 and are passed by reference; a successful call leaves them just past the last
 * character taken. Failures are split by where they show up: some only set Error and ErrorMessage,
 * others also write to the trace.
 */
#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

class NumericTest : public EngineFixture {
protected:
    // The values sit on edges the tables need: m has no positive counterpart in 32 bits, big is
    // one below overflow, and a holds only indexes 0 and 2, so a[3] has no value. With p and q,
    // Distance(p,q) is 5-2=3 and Between(q,p) is 3-9=-6.
    NumericTest() {
        eng.Stores.NumEval.SetVariable("a", 0, 7);
        eng.Stores.NumEval.SetVariable("a", 2, 20);
        eng.Stores.NumEval.SetVariable("m", 0, INT32_MIN);
        eng.Stores.NumEval.SetVariable("big", 0, INT32_MAX);
        eng.Stores.LineVars.SetValue("p", 0, {5, 9});
        eng.Stores.LineVars.SetValue("q", 0, {2, 3});
        eng.Stores.StrEval.SetValue("s", 0, "hello");
    }
};

// "&" and "%" are logical here and give 1 or 0: 3&5 is 1, and 0%2 is 1 because one side above 0 is
// enough. In the last Length row, "hello" plus "ab" has 7 characters, doubled to 14.
TEST_F(NumericTest, Values) {
    struct Case {
        const char* text;
        int32_t value;
        int32_t end;  // where the evaluator stops
    } cases[] = {
        {"2+3*4", 14, 6},        // precedence
        {"2*3+4", 10, 6},
        {"10/3", 3, 5},
        {"-7/2", -3, 5},         // truncation toward zero
        {"2+3", 5, 4},           // the text ends right after the last term
        {"1<2", 1, 4},
        {"2<1", 0, 4},
        {"2=>2", 1, 5},
        {"3>=4", 0, 5},
        {"1<>1", 0, 5},
        {"2=<1", 0, 5},
        {"2=2", 1, 4},
        {"5", 5, 2},
        {"1<2<3", 1, 4},         // only one comparison is taken
        {"3&5", 1, 4},
        {"3&0", 0, 4},
        {"0%2", 1, 4},
        {"0%0", 0, 4},
        {"-1%0", 0, 5},          // only values above 0 count
        {"1&1&1", 1, 4},         // the second "&" is left unread
        {"!(0)", 1, 5},
        {"!(7)", 0, 5},
        {"Abs(-5)", 5, 8},
        {"(1+2", 3, 6},          // the missing ")" is not noticed
        {"1 + 2", 1, 2},         // a blank ends the expression
        {"+4", 4, 3},
        {"a", 7, 2},
        {"a[2]", 20, 5},
        {"a[-2]", 20, 6},        // the index is used as its absolute value
        {"a[1+1]*2", 40, 9},
        {"2147483648", 0, 11},   // a digit run that does not fit reads as 0
        {"Abs(m)", INT32_MIN, 7},  // abs of the smallest value stays negative
        {"Distance(p,q)", 3, 14},
        {"Between(q,p)", -6, 13},
        {"Length(s)", 5, 10},
        {"Length('')", 0, 11},
        {"Length(s+'ab')*2", 14, 17},
        {"m+1", INT32_MIN + 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t pos = 1;
        EXPECT_EQ(eng.Stores.NumEval.Evaluate(c.text, pos), c.value);
        // The flag has to be checked as well, because 0 is both an ordinary result, as for 2<1,
        // and what a failed evaluation returns.
        EXPECT_FALSE(eng.Stores.NumEval.Error) << eng.Stores.NumEval.ErrorMessage;
        // Unread text is no error, so the stop position is the only sign of it: "1 + 2" succeeds
        // with 1 and stops at 2.
        EXPECT_EQ(pos, c.end);
    }
    EXPECT_EQ(TraceText(), "");
}

// The overflow rows lie just outside the 32-bit range or wrap inside it: -2147483647-2 is one
// below the minimum, and 65536*65536 is 2^32, which would wrap to a plausible 0.
TEST_F(NumericTest, Failures) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"2147483647+1", "Expression Plus Overflow Error"},
        {"big+1", "Expression Plus Overflow Error"},
        {"-2147483647-2", "Expression Minus Overflow Error"},
        {"-m", "Expression Minus Overflow Error"},
        {"65536*65536", "Expression Overflow Error"},
        {"m*-1", "Expression Error"},          // a sign only leads an additive level
        {"1/0", "Expression 0 Divide Error"},
        {"m/(0-1)", "Expression 0 Divide Error"},  // the one quotient that does not fit
        {"3*-2", "Expression Error"},
        {"2--1", "Expression Error"},
        {"", "Expression Error"},
        {"x", "variable String x Error"},
        {"a[3]", "Variable a NoValue Error"},
        {"a[1", "Array \"]\" Error"},
        {"!(1", "! \")\" Error"},
        {"Distance p,q)", "Expression \"(\" Error"},
        {"Distance(p;q)", "Expression \",\" Error"},
        {"Distance(p,q]", "Expression \")\" Error"},
        {"Distance(p,r)", "Line Variable undef Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t pos = 1;
        EXPECT_EQ(eng.Stores.NumEval.Evaluate(c.text, pos), 0);
        EXPECT_TRUE(eng.Stores.NumEval.Error);
        EXPECT_EQ(eng.Stores.NumEval.ErrorMessage, c.message);
    }
    // These failures stay inside the evaluator: neither the trace nor RunState changes, so
    // reporting them is up to the caller.
    EXPECT_EQ(TraceText(), "");
    EXPECT_EQ(eng.Run.RunState, 0);
}

// Error can be true while ErrorMessage is empty, so a caller must test the flag and not the text.
TEST_F(NumericTest, InnerFailuresGoToTheTraceAndFailWithAnEmptyMessage) {
    eng.Ctx.ScriptLine = "the line";
    eng.Ctx.LinePtr = 4;
    struct Case {
        const char* text;
        const char* trace;
        const char* message;
    } cases[] = {
        // The string evaluator's message stands alone.
        {"Length(t)", "Variable String Error\r\n", ""},
        // A failing reference in Distance/Between writes its own line and fails the evaluation.
        {"Distance(1p,q)", "Val Name Error >    4:the line\r\n", ""},
        {"Between(p[1,q)", "Array \"]\" Error >    4:the line\r\n", ""},
        // A failed index keeps its message for the caller's line.
        {"Distance(p[1/0],q)", "Expression 0 Divide Error >    4:the line\r\n", "Expression 0 Divide Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Trace text from the previous case would otherwise be part of this case's comparison.
        host.Trace().Clear();
        int32_t pos = 1;
        EXPECT_EQ(eng.Stores.NumEval.Evaluate(c.text, pos), 0);
        EXPECT_TRUE(eng.Stores.NumEval.Error);
        EXPECT_EQ(eng.Stores.NumEval.ErrorMessage, c.message);
        EXPECT_EQ(TraceText(), c.trace);
    }
}

// Parsing does not need the variable to exist, as v is never set here. The index may be an
// expression and loses its sign: in v[a-10], a is 7, so -3 becomes 3. Line numbers in the trace
// are padded to five columns.
TEST_F(NumericTest, ParseVarRef) {
    eng.Ctx.ScriptLine = "x";
    eng.Ctx.LinePtr = 12;
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        int32_t index;
        int32_t end;
        const char* trace;
    } cases[] = {
        {"v,", true, "v", 0, 2, ""},
        {"v[3])", true, "v", 3, 5, ""},
        {"v[-3]", true, "v", 3, 6, ""},
        {"v[a-10]", true, "v", 3, 8, ""},
        {"1a", false, "", 0, 1, "Val Name Error >   12:x\r\n"},
        {"v[1", false, "v", 0, 4, "Array \"]\" Error >   12:x\r\n"},
        {"v[1/0]", false, "v", 0, 6, "Expression 0 Divide Error >   12:x\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.Trace().Clear();
        // A failed case leaves RunState at 4, and the successful ones expect 0.
        eng.Run.RunState = 0;
        int32_t pos = 1;
        // Starting at -1 proves that a name without brackets has index 0 written for it.
        int32_t index = -1;
        std::string name;
        EXPECT_EQ(eng.ParseVarRef(c.text, pos, index, name), c.ok);
        if (c.ok) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(eng.Run.RunState, 0);
        } else {
            EXPECT_EQ(eng.Run.RunState, 4);
        }
        EXPECT_EQ(pos, c.end);
        EXPECT_EQ(TraceText(), c.trace);
    }
}

}  // namespace
}  // namespace engine_test
