// Line-variable position commands: compute a text position and store it in a line variable without
// moving either cursor. `sel` picks the text that is measured (0 Source, 1 Output).
#include <cstdint>
#include <string>

#include "engine/textops.h"
#include "engine/engine.h"

namespace engine {

using textops::WrapAdd;

// The && chain reads strictly left to right and stops at the first failure, so the callers just
// return on false. Neither variable is looked up here: CmdArea uses the same form with two input
// variables, so the second must not be taken for an output.
bool TScriptEngine::FromResultArgs(std::string& fromName, int32_t& fromIndex, std::string& resultName,
                                   int32_t& resultIndex) {
    return ExpectOpen() && ArgVar(fromName, fromIndex) && ExpectComma() && ArgVar(resultName, resultIndex) &&
           ExpectClose();
}

// Only the column of an existing variable changes: with {4, 9} stored, a value of 3 leaves {4, 3}.
// No pane is consulted, so the column may lie past the end of the line, and ResultFlag is left
// alone.
void TScriptEngine::CmdPosition() {
    if (!ExpectOpen()) return;
    int32_t n = 0;
    if (!ArgNumAs(n, "Numerical Error >", false)) return;
    std::string name;
    int32_t index = 0;
    if (!ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    TTextPos pos;
    // The variable is looked up before n is tested, so an undefined variable is the error reported
    // when both are wrong.
    if (!Stores.LineVars.GetValue(name, index, pos)) return ErrorLine("Line Variable Undef Error >");
    if (n < 1) return ErrorLine("Position value Error >");
    pos.Column = n;
    Stores.LineVars.SetValue(name, index, pos);
}

void TScriptEngine::CmdStart(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    Run.ResultFlag = 0;
    // An empty text is no error: ResultFlag stays 0 and the variable keeps what it had.
    if (Panes.Pane(sel).Count() == 0) return;
    // Lines count from 0 but columns from 1, so this is the very first position of the text.
    Stores.LineVars.SetValue(name, index, TTextPos{0, 1});
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdFinal(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    Run.ResultFlag = 0;
    const int32_t count = Panes.Pane(sel).Count();
    if (count == 0) return;
    // The column is one past the last line's length: three lines, the last of length 5, give {2,
    // 6}. The test for an empty text above keeps count - 1 from becoming -1.
    Stores.LineVars.SetValue(name, index, TTextPos{count - 1, Panes.LineLength(sel, count - 1) + 1});
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdBeforeLine(int sel) {
    std::string fromName, resultName;
    int32_t fromIndex = 0, resultIndex = 0;
    if (!FromResultArgs(fromName, fromIndex, resultName, resultIndex)) return;
    TTextPos from;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from)) return ErrorLine("Line Variable Undef Error >");
    Run.ResultFlag = 0;
    const int32_t p = WrapAdd(from.Line, -1);
    if (Panes.IsLineOver(p, sel)) return ErrorLine("Line Over Error >");
    Stores.LineVars.SetValue(resultName, resultIndex, TTextPos{p, 1});
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdNextLine(int sel) {
    std::string fromName, resultName;
    int32_t fromIndex = 0, resultIndex = 0;
    if (!FromResultArgs(fromName, fromIndex, resultName, resultIndex)) return;
    TTextPos from;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from)) return ErrorLine("Line Variable Undef Error >");
    // This test precedes the clearing of ResultFlag, so a range error here leaves the flag as it
    // was, unlike in CmdBeforeLine.
    if (Panes.IsLineOver(from.Line, sel)) return ErrorLine("Line Over Error >");
    Run.ResultFlag = 0;
    const int32_t next = WrapAdd(from.Line, 1);
    Stores.LineVars.SetValue(resultName, resultIndex, TTextPos{next, 1});  // written even past the text
    if (static_cast<int64_t>(next) <= static_cast<int64_t>(Panes.Pane(sel).Count()) - 1) Run.ResultFlag = 1;
}

void TScriptEngine::CmdLineStartEnd(int start, int sel) {
    std::string fromName, resultName;
    int32_t fromIndex = 0, resultIndex = 0;
    if (!FromResultArgs(fromName, fromIndex, resultName, resultIndex)) return;
    TTextPos from;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from)) return ErrorLine("Line Variable Undef Error >");
    Run.ResultFlag = 0;
    // Here a line out of range is not reported as an error; the flag stays 0 and the result
    // variable is not written.
    if (Panes.IsLineOver(from.Line, sel)) return;
    // The column of `from` plays no part. On an empty line both forms give column 1.
    const int32_t column = start != 0 ? 1 : Panes.LineLength(sel, from.Line) + 1;
    Stores.LineVars.SetValue(resultName, resultIndex, TTextPos{from.Line, column});
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdLine() {
    if (!ExpectOpen()) return;
    int32_t l = 0, c = 0;
    if (!ArgNumAs(l, "Numerical Error >", false) || !ExpectComma()) return;
    if (!ArgNumAs(c, "Numerical Error >", false) || !ExpectComma()) return;
    if (l < 0) return ErrorLine("\"Line Value\" Error >");
    if (c < 1) return ErrorLine("\"Position Value\" Error >");
    std::string name;
    int32_t index = 0;
    if (!ArgVar(name, index)) return;
    // The position is stored before the closing bracket is checked.
    Stores.LineVars.SetValue(name, index, TTextPos{l, c});
    // The return value can be dropped because nothing follows; the variable keeps the new position
    // even when the bracket is missing.
    ExpectClose();
}

}  // namespace engine
