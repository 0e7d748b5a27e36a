// Trace and test commands: Trace, DispBool, Dump, Exp, Status and Compare.
#include <climits>
#include <string>

#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdTrace() {
    std::string s;
    if (!ExpectOpen() || !ArgString(s) || !ExpectClose()) return;
    TraceAdd(s);
}

void TScriptEngine::CmdDispBool() {
    std::string s;
    if (!ExpectOpen() || !ArgString(s) || !ExpectClose()) return;
    // The flag is only read, so the command can sit between a test and the sentence that uses its
    // result. With "found=" and a flag of 1 the trace gets "found=true".
    TraceAdd(s + (Run.ResultFlag != 0 ? "true" : "false"));
}

void TScriptEngine::CmdDump() {
    std::string s;
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgString(s) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    TTextPos p;
    if (!Stores.LineVars.GetValue(name, index, p)) {
        ErrorLine("Line Variable Undef Error >");
        return;
    }
    TraceAdd(s + "(" + std::to_string(p.Line) + "," + std::to_string(p.Column) + ")");
}

void TScriptEngine::CmdExp() {
    std::string s;
    int32_t n = 0;
    if (!ExpectOpen() || !ArgString(s) || !ExpectComma() || !ArgNum(n) || !ExpectClose()) return;
    // The text and the decimal number are joined with nothing between them: "n=" and -7 give
    // "n=-7".
    TraceAdd(s + std::to_string(n));
}

void TScriptEngine::CmdStatus() {
    // Without its parenthesis the command does nothing at all.
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != '(') return;
    int32_t n = 0;
    if (!ExpectOpen() || !ArgNum(n) || !ExpectClose()) return;
    // Reached only when the argument parsed, so a malformed number leaves the earlier flag
    // standing.
    StatusWith(n);
}

void TScriptEngine::StatusWith(int32_t n) {
    // abs(n) > 0 in 32 bits: the absolute value of -2147483648 stays negative
    Run.ResultFlag = (n != 0 && n != INT32_MIN) ? 1 : 0;
}

void TScriptEngine::CmdCompare() {
    std::string aName;
    std::string bName;
    int32_t aIndex = 0;
    int32_t bIndex = 0;
    if (!ExpectOpen() || !ArgVar(aName, aIndex) || !ExpectComma() || !ArgVar(bName, bIndex) || !ExpectClose()) {
        return;
    }
    TTextPos a;
    TTextPos b;
    // Both positions must exist before the flag is written; otherwise it keeps its earlier value.
    if (!Stores.LineVars.GetValue(aName, aIndex, a) || !Stores.LineVars.GetValue(bName, bIndex, b)) {
        ErrorLine("Line Variable Undef Error >");
        return;
    }
    // Strictly before, by line first and by column only within one line: (3,9) against (4,1) sets
    // 1, while equal positions set 0.
    Run.ResultFlag = (a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column)) ? 1 : 0;
}

}  // namespace engine
