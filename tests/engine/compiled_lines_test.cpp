// The compiled form of script lines changes nothing that a run shows:
// - every golden case runs twice in one engine (the second run reuses the lines compiled by the first)
//   and once with compiling switched off, and the three runs leave the same panes, clipboard, status
//   and files;
// - a script file rewritten between two calls is read again, and its new lines run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "engine/nesting.h"
#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one run leaves behind.
struct Result {
    std::string output, trace, clipboard, status;
    std::map<std::string, std::string> files;  // every file of the case's folder afterwards
    bool operator==(const Result&) const = default;
};

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(QDX_TEST_DATA) / "cases")) {
        if (fs::exists(entry.path() / "start.txt")) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenCaseRuns : public ::testing::TestWithParam<std::string> {
protected:
    GoldenCaseRuns()
        : source_(fs::path(QDX_TEST_DATA) / "cases" / GetParam()),
          work_(fs::path(::testing::TempDir()) / ("compiled_lines_" + std::to_string(::getpid()) + "_" + GetParam())) {}
    ~GoldenCaseRuns() override {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    // Runs the case as quendrix-run does, in a fresh copy of its folder (always at the same path,
    // so that a second run in one engine finds its script files unchanged), starting from the state
    // of a new engine except for what the engine has compiled.
    Result Run(engine::TScriptEngine& eng, engine::HeadlessHost& host) {
        fs::remove_all(work_);
        fs::copy(source_, work_, fs::copy_options::recursive);
        // A new host in the place of the old one, which the engine refers to.
        host.~HeadlessHost();
        new (&host) engine::HeadlessHost();
        host.SetEngine(&eng);
        const auto input = [&](const char* name) { return ReadAll(work_ / name); };
        if (fs::exists(work_ / "source.txt")) host.Source().SetText(input("source.txt"));
        if (fs::exists(work_ / "output.txt")) host.Output().SetText(input("output.txt"));
        if (fs::exists(work_ / "clipboard.txt")) host.Clipboard().SetText(input("clipboard.txt"));
        if (fs::exists(work_ / "answers.txt")) host.SetAnswers(input("answers.txt"));
        eng.Panes.SourceCursor = engine::TTextPos{};
        eng.Panes.OutputCursor = engine::TTextPos{};
        eng.Ctx.ScriptFile.clear();
        eng.Ctx.RootPath = work_.string();
        eng.Ctx.RefPath.clear();
        eng.Ctx.StackType = 0;
        eng.Run.ResultFlag = 0;
        eng.Ctx.IfResult = 0;
        eng.Ctx.CondPos = 0;
        eng.Ctx.CondSense = 1;
        eng.Ctx.LoopEndLine = 0;
        eng.Ctx.LoopEndColumn = 0;
        eng.Run.StepRequest = 0;
        eng.Panes.SearchLines.clear();
        host.SetExecScript((work_ / "start.txt").string());
        const fs::path here = fs::current_path();
        fs::current_path(work_);
        eng.RunCmdClick();
        fs::current_path(here);
        Result r{host.Output().Text(), host.Trace().Text(), host.Clipboard().GetText(), host.Status(), {}};
        for (const auto& entry : fs::recursive_directory_iterator(work_)) {
            if (entry.is_regular_file()) r.files[fs::relative(entry.path(), work_).string()] = ReadAll(entry.path());
        }
        return r;
    }

    fs::path source_;
    fs::path work_;
};

TEST_P(GoldenCaseRuns, CompiledTwiceAndInterpretedAlike) {
    engine::HeadlessHost host;
    engine::TScriptEngine eng(host);
    const Result first = Run(eng, host);
    const Result second = Run(eng, host);

    engine::HeadlessHost plainHost;
    engine::TScriptEngine plain(plainHost);
    plain.Settings.CompileLines = false;
    const Result interpreted = Run(plain, plainHost);

    EXPECT_EQ(first, interpreted) << "trace compiled:\n" << first.trace << "\ntrace interpreted:\n" << interpreted.trace;
    EXPECT_EQ(second, interpreted) << "trace reused:\n" << second.trace << "\ntrace interpreted:\n" << interpreted.trace;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCaseRuns, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Scripts that reach every kind of compiled part, each run compiled twice in one engine and once
// interpreted: the Trace pane and the status agree. The failing ones fail inside a compiled part at run
// time, where the interpreter takes over and reports the failure.
class CompiledParts : public EngineFixture {
protected:
    // Runs script twice in this engine (a line is compiled at its second run) and once in an engine
    // that interprets every line, expects the same status and Trace from all three, and returns the
    // status; the fixture's Trace pane is left as the runs left it.
    std::string RunOnBothPaths(const std::string& script) {
        const std::string first = Run(script);
        const std::string firstTrace = TraceText();
        const std::string second = Run(script);
        EXPECT_EQ(second, first);
        EXPECT_EQ(TraceText(), firstTrace);

        engine::HeadlessHost plainHost;
        engine::TScriptEngine plain(plainHost);
        plainHost.SetEngine(&plain);
        plain.Settings.CompileLines = false;
        plain.Ctx.RootPath = dir;
        plainHost.SetExecScript(dir + "/start.txt");
        plain.RunCmdClick();
        EXPECT_EQ(plainHost.Status(), first);
        EXPECT_EQ(plainHost.Trace().Text(), firstTrace);
        return first;
    }
};

TEST_F(CompiledParts, RunAsTheInterpreterRunsThem) {
    const std::string setUp = "Num(7,a),Num(-3,b),Num(5,v[2]),Num(-2,k),String('hello',s),String('x',s[3]),Clear,Start(q)\n"
                              "Start(p),Position(5,p)\n";
    const std::string deep = [] {
        std::string e;
        for (int i = 0; i < 40; ++i) e += "1+(";
        e += "1";
        for (int i = 0; i < 40; ++i) e += ")";
        return e;
    }();
    // String terms nested deeper than any fixed set of buffers: the value is the same at every depth.
    const auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string e;
        for (int i = 0; i < depth; ++i) e += open;
        e += "'X'";
        for (int i = 0; i < depth; ++i) e += close;
        return e;
    };
    const std::string deepLower = "'a'+" + nested("LowerCase(", ")", 17);
    const std::string deepReplace = "'a'+" + nested("Replace(", ",'Y','Z')", 15);
    const std::string scripts[] = {
        // numeric operators, functions and comparisons
        setUp + "Exp('r=',(a+b)*2-a/b+Abs(-5)+!(0)+Length(s+'!')+Distance(p,q)*10+Between(p,q))\n"
                "Exp('c=',a>b&b<a),Exp('o=',a<b%b=>b),Exp('e=',a=7),Exp('n=',a<>7),Exp('l=',a=<7),Exp('g=',-a>=+b)\n",
        // indexes, also negative ones and expressions
        setUp + "Exp('v=',v[k]),Exp('w=',v[Abs(k)]+v[2]),Trace(s[3]+s[1+2]),Exp('d=',Distance(p[0],q[k*0]))\n",
        // string operators and functions
        setUp + "Trace(LowerCase('AbC')+UpperCase('x')),Trace(Replace('a-b-c','-','+')),Trace('a,b,c'!-','),Trace('a,b,c'-',')\n"
                "Trace(Right('abcdef',2)+Left('ab',5)+Mid('abcdef',2,3)+Right(s,a-4)),String(s+s-'l'+'.',t),Trace(t)\n",
        // an expression too deep to compile, and one just shallow enough
        setUp + "Exp('deep=',1+" + deep + "),Exp('ok=',1+(2+(3+(4+(5)))))\n",
        // string terms nested deeper than the buffers kept for them
        setUp + "Trace(" + deepLower + "),Exp('n=',Length(" + deepLower + "))\n"
                "IF Status(Length(" + deepLower + ")=2) Then Trace('two') Else Trace('other')\n"
                "Trace(" + deepReplace + "+" + nested("UpperCase(", ")", 40) + "),String(" + deepReplace + ",t),Trace(t)\n",
        // failures at run time inside compiled parts
        setUp + "Trace(Right('abc',x))\n",
        setUp + "Exp('d=',a/(b+3))\n",
        setUp + "Exp('o=',2147483647+a)\n",
        setUp + "Num(-2147483647-1,m),Exp('m=',m),Exp('n=',-m)\n",
        setUp + "Exp('m=',65536*65536)\n",
        setUp + "Trace(s[9])\n",
        setUp + "Exp('l=',Length(nothing))\n",
        setUp + "Exp('d=',Distance(p,nowhere))\n",
        setUp + "Exp('v=',v[a])\n",
        setUp + "Num(b-2147483647,a)\n",
        // variables deleted and defined again between passes over the same compiled line
        "Num(0,i),Num(9,w),String('s',z)\n"
        "For Status(i<3) Do {\n"
        "Inc(i),Exp('w=',w),Trace(z)\n"
        "Free Num(w), String(z)\n"
        "IF Status(i<2) Then Num(i*10,w),String('again',z)\n"
        "}\n",
        // a variable that a command keeps at hand is deleted: the next pass finds it undefined
        "Num(0,i),Num(5,w),String('a',z)\n"
        "For Status(i<3) Do {\n"
        "Inc(i),Inc(w),Exp('w=',w),String(z+'b',z),Trace(z)\n"
        "Free Num(w), String(z)\n"
        "IF Status(i<2) Then Num(i*10,w),String('c',z)\n"
        "}\n",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        RunOnBothPaths(script);
    }
}

// A string built from literals and variables of every short length (where the copy of each piece
// changes its way) comes out byte for byte, whether the command keeps it as an argument (String) or
// evaluates it itself (Trace), compiled and interpreted.
TEST_F(CompiledParts, JoinedPiecesOfEveryShortLengthKeepTheirBytes) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const std::string digits = "0123456789ABCDEFGHIJKLMNOP";
    std::string script = "Num(0,i)\nFor Status(i<2) Do {\nInc(i)\n";
    std::vector<std::string> expected;
    for (size_t k = 0; k <= 20; ++k) {
        const std::string v = digits.substr(0, k);
        const std::string lit = letters.substr(0, k);
        const std::string name = "v" + std::to_string(k);
        script += "String('" + v + "'," + name + "),String(" + name + "+','+'" + lit + "'+" + name + ",t),Trace(t),"
                  "Trace('<'+" + name + "+'" + lit + "'+'>')\n";
        expected.push_back(v + "," + lit + v);
        expected.push_back("<" + v + lit + ">");
    }
    script += "}\n";
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(RunOnBothPaths(script), kComplete);
    EXPECT_EQ(TraceLines(), twice);
}

// Expressions nested to the limit give their value; one level deeper they fail as an expression that
// cannot be read there fails, however deep they go, and never run out of stack. Each line runs twice
// (interpreted, then compiled) in a script run twice in one engine, and once with compiling off: all
// give the same Trace and status.
TEST_F(CompiledParts, NestingPastTheLimitFailsAlikeOnBothPaths) {
    const auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    // Each shape gives a line whose deepest part is nested `depth` levels (the whole expression is
    // the first), and what it traces within the limit.
    struct Shape {
        const char* what;
        std::string (*line)(int depth, decltype(repeat)& repeat);
        const char* value;      // the Trace line within the limit
        const char* failure;    // the beginning of the Trace's error line past it
    };
    const Shape shapes[] = {
        // numeric parentheses
        {"parentheses", [](int d, auto& r) { return "Num(" + r("(", d - 1) + "1" + r(")", d - 1) + ",x),Exp('x=',x)"; },
         "x=1", "Numerical Error >"},
        // indexes in indexes
        {"indexes", [](int d, auto& r) { return "Num(0,v),Exp('v=',v[" + r("v[", d - 2) + "0" + r("]", d - 1) + ")"; },
         "v=0", "Expression Error >"},
        // a literal, read without the descent, as the deepest part: Length( in parentheses
        {"literal", [](int d, auto& r) { return "Exp('n=',1+" + r("(", d - 2) + "Length('abc')" + r(")", d - 2) + ")"; },
         "n=4", "String Expression Error"},
        // string functions as arguments of string functions
        {"LowerCase", [](int d, auto& r) { return "Trace(" + r("LowerCase(", d - 1) + "'X'" + r(")", d - 1) + ")"; },
         "x", "String Expression Error>"},
        {"Replace", [](int d, auto& r) { return "Trace(" + r("Replace(", d - 1) + "'X'" + r(",'X','Y')", d - 1) + ")"; },
         "Y", "String Expression Error>"},
        // string and numeric levels in turn: Mid('abc',Length(Mid('abc',Length(...),1)),1)
        {"mixed", [](int d, auto& r) {
             // odd levels are string expressions, even ones numeric
             const std::string inner = d % 2 == 1 ? "'abc'" : "1";
             const int pairs = (d - 1) / 2;
             const std::string open = r("Mid('abc',Length(", pairs) + (d % 2 == 0 ? "Mid('abc'," : "");
             const std::string close = std::string(d % 2 == 0 ? ",1)" : "") + r("),1)", pairs);
             return "Trace(" + open + inner + close + ")";
         },
         "a", "String Expression Error"},
    };
    for (const Shape& shape : shapes) {
        // (far past the limit the first level past it fails, whatever it is)
        for (const int depth : {engine::kMaxNesting, engine::kMaxNesting + 1, 100000}) {
            SCOPED_TRACE(std::string(shape.what) + " nested " + std::to_string(depth));
            const std::string script = "Num(0,i)\nFor Status(i<2) Do {\nInc(i)," + shape.line(depth, repeat) + "\n}\n";
            const std::string status = RunOnBothPaths(script);
            const std::vector<std::string> lines = TraceLines();
            ASSERT_FALSE(lines.empty());
            if (depth <= engine::kMaxNesting) {
                EXPECT_EQ(status, kComplete);
                EXPECT_EQ(lines, std::vector<std::string>(2, shape.value));
            } else {
                EXPECT_EQ(status, kAborted);
                if (depth == engine::kMaxNesting + 1) {
                    EXPECT_EQ(lines[0].rfind(shape.failure, 0), 0u) << lines[0].substr(0, 80);
                }
            }
        }
    }
}

// A script may write the scripts that it calls: each call reads the file as it is then.
class RewrittenScript : public EngineFixture {};

TEST_F(RewrittenScript, EachCallRunsTheCalledFileAsItIsThen) {
    const std::string sub = WriteFile("sub.txt", "Trace('first'),Num(1,n)\n");
    // Between the calls the script writes sub.txt anew (through the Output and Save): the second
    // call runs the new text, though the called line's length and shape are the same.
    const std::string status = Run(
        "Call('sub.txt'),Trace('back')\n"
        "Append(\"Trace('secnd'),Num(2,n)\"),Save('" + sub + "')\n"
        "Call('sub.txt'),Trace('again')\n"
        "Exp('n=',n)\n");
    EXPECT_EQ(status, kComplete);
    EXPECT_EQ(TraceText(), "first\r\nback\r\nsecnd\r\nagain\r\nn=2\r\n");
}

TEST_F(RewrittenScript, TheCallerGoesOnWithItsFileAsItIsAfterTheReturn) {
    // The called script rewrites its caller: the rest of the calling line runs as it was read, and
    // the lines after it come from the new text.
    const std::string start = dir + "/start.txt";
    WriteFile("sub.txt",
              "Append(\"Trace('line 0 again')\"),Append(\"Trace('new line 1'),Stop\"),Save('" + start + "')\n");
    const std::string status = Run(
        "Call('sub.txt'),Trace('back')\n"
        "Trace('old line 1')\n");
    EXPECT_EQ(status, kComplete);
    EXPECT_EQ(TraceText(), "back\r\nnew line 1\r\n");
}

}  // namespace
}  // namespace engine_test
