#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

class StringExprTest : public EngineFixture {
protected:
    StringExprTest() {
        eng.Stores.StrEval.SetValue("s", 0, "abc");
        eng.Stores.StrEval.SetValue("s", 2, "two");
        eng.Stores.NumEval.SetVariable("n", 0, 2);
        eng.Stores.NumEval.SetVariable("m", 0, INT32_MIN);
        eng.Ctx.ScriptLine = "the line";
        eng.Ctx.LinePtr = 3;
    }
    std::string Eval(std::string_view text, int32_t* end = nullptr) {
        int32_t pos = 1;
        std::string v;
        eng.Stores.StrEval.Evaluate(text, pos, v);
        if (end) *end = pos;
        return v;
    }
};

TEST_F(StringExprTest, Values) {
    const std::string longText(300, 'x');
    struct Case {
        std::string text;
        std::string value;
    } cases[] = {
        {"'ab'+'cd'", "abcd"},
        {"'a,b,c'!-','", "b,c"},
        {"'a,b,c'-','", "a,b"},
        {"'abc'-'x'", "abc"},
        {"'abc'!-'x'", "abc"},
        {"'abc'-''", "abc"},                  // an empty text never occurs
        {"'aaaa'-'aa'", "aa"},                // overlapping occurrences count
        {"'a'+'b'-'b'+'c'", "ac"},            // left to right, no precedence
        {"'" + longText + "'!-'x'", std::string(255, 'x')},  // "!-" keeps 255 bytes
        {"Right('abcdef',2)", "ef"},
        {"Right('abc',5)", "abc"},
        {"Right('abc',-2)", "bc"},
        {"Right('abc',m)", ""},               // abs of the smallest value stays negative
        {"Left('ab',5)", "ab"},
        {"Left('abc',m)", ""},
        {"Mid('abcdef',2,3)", "bcd"},
        {"Mid('abcdef',0,2)", "ab"},
        {"Mid('abcdef',n*3,9)", "f"},
        {"Replace('a-b-c','-','+')", "a+b+c"},
        {"Replace('aaa','aa','b')", "ba"},
        {"Replace('abc','','x')", "abc"},
        {"Replace(s+'d','b'+'c','X')", "aXd"},
        {"LowerCase('AB')+'C'", "abC"},
        {"UpperCase('ab')+'c'", "ABc"},
        {"LowerCase('AB']", "ab"},            // the byte after the argument is consumed unchecked
        {"s", "abc"},
        {"s[2]", "two"},
        {"s[-2]", "two"},
        {"s[n]", "two"},
        {"\"it's\"", "it's"},
        {"'say \"hi\"'", "say \"hi\""},
        {"'ab' + 'c'", "ab"},                 // a blank ends the expression
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text), c.value);
        EXPECT_FALSE(eng.Stores.StrEval.Error) << eng.Stores.StrEval.ErrorMessage;
    }
    EXPECT_EQ(TraceText(), "");
}

TEST_F(StringExprTest, CaseMappingAndReplaceRespectDoubleByteCharacters) {
    // 0x82 0x60 is a full-width A: its trail byte 0x60 and the trail 0x41 of 0x83 0x41 are no letters.
    EXPECT_EQ(Eval("LowerCase('\x83\x41" "B')"), "\x83\x41" "b");
    EXPECT_EQ(Eval("UpperCase('\x82\x61" "a')"), "\x82\x61" "A");
    // A match never starts on a trail byte: 0x83 0x41 holds "A" as its second byte.
    EXPECT_EQ(Eval("Replace('\x83\x41" "A','A','z')"), "\x83\x41" "z");
    EXPECT_EQ(Eval("Replace('\x83\x41\x83\x41','\x41\x83','z')"), "\x83\x41\x83\x41");
}

TEST_F(StringExprTest, Failures) {
    struct Case {
        const char* text;
        const char* message;
        const char* partial;  // what was built before the failing term
    } cases[] = {
        {"t", "Variable String Error", ""},
        {"'abc'+", "String Expression Error", "abc"},
        {"'abc", "Literal Error", ""},
        {"Replace('abc','b'", "Replace Format Error", ""},
        {"Replace('abc';'b','c')", "Replace Format Error", ""},
        {"'x'+Replace('abc','b','c']", "Replace Format Error", "x"},
        {"5", "String Expression Error", ""},
        {"s+'d'+t", "Variable String Error", "abcd"},                   // a variable after a chain
        {"'a,b'!-','+s+LowerCase(t)", "Variable String Error", "babc"},  // a failing function argument
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text), c.partial);
        EXPECT_TRUE(eng.Stores.StrEval.Error);
        EXPECT_EQ(eng.Stores.StrEval.ErrorMessage, c.message);
    }
    EXPECT_EQ(TraceText(), "");
}

TEST_F(StringExprTest, InnerFailuresGoToTheTraceAndFailWithAnEmptyMessage) {
    struct Case {
        const char* text;
        const char* trace;
    } cases[] = {
        {"Right('abc',x)", "variable String x Error\r\n"},
        {"Mid('abc',1,1/0)", "Expression 0 Divide Error\r\n"},
        // A failing reference writes its own error line and fails the evaluation.
        {"'a'+s[1", "Array \"]\" Error >    3:the line\r\n"},
        {"'a'+1s", "String Expression Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.Trace().Clear();
        Eval(c.text);
        EXPECT_TRUE(eng.Stores.StrEval.Error);
        if (std::string(c.trace).find('\n') == std::string::npos) {
            EXPECT_EQ(eng.Stores.StrEval.ErrorMessage, c.trace);
        } else {
            EXPECT_EQ(eng.Stores.StrEval.ErrorMessage, "");
            EXPECT_EQ(TraceText(), c.trace);
        }
    }
}

}  // namespace
}  // namespace engine_test
