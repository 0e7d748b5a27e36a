// Search within a line: Find, FindAnd and FindSkip search the cursor line from the cursor and move
// the cursor to the hit; FindEnd searches the line of a line variable; Matching compares two strings.
// A search that finds nothing is no error: only ResultFlag tells.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/textops.h"
#include "engine/engine.h"

namespace engine {

using textops::FindFrom;
using textops::LineOf;
using textops::WrapAdd;

// After a string of a Find or FindAnd list: "," announces another string, ")" ends the list.
// Returns 1 for another string, 0 at the end, -1 after an error.
int TScriptEngine::ListSeparator() {
    const int b = ByteAt(Ctx.ScriptLine, Ctx.TextPtr);
    if (b == ',') {
        ++Ctx.TextPtr;
        return 1;
    }
    if (b == ')') {
        ++Ctx.TextPtr;
        return 0;
    }
    ErrorLine("\")\" Error >");
    return -1;
}

void TScriptEngine::CmdFind(int sel) {
    TTextPos& cur = Panes.Cursor(sel);
    // The range test comes before the argument list is read.
    if (Panes.IsLineOver(cur.Line, sel)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = 0;
    if (!ExpectOpen()) return;
    for (;;) {
        std::string s;
        if (!ArgString(s)) return;
        // Every string is read; only the first one that occurs is searched to the end.
        if (Run.ResultFlag == 0) {
            const int32_t p = FindFrom(LineOf(Panes.Pane(sel), cur.Line), s, cur.Column);
            if (p != 0) {
                cur.Column = p;
                Run.ResultFlag = 1;
            }
        }
        const int next = ListSeparator();
        if (next <= 0) return;
    }
}

void TScriptEngine::CmdFindAnd(int sel) {
    TTextPos& cur = Panes.Cursor(sel);
    if (Panes.IsLineOver(cur.Line, sel)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = 1;
    if (!ExpectOpen()) return;
    const int32_t from = cur.Column;  // every string is searched from here
    for (;;) {
        std::string s;
        if (!ArgString(s)) return;
        if (Run.ResultFlag != 0) {
            const int32_t p = FindFrom(LineOf(Panes.Pane(sel), cur.Line), s, from);
            if (p != 0) cur.Column = p;
            else Run.ResultFlag = 0;
        }
        const int next = ListSeparator();
        if (next <= 0) return;
    }
}

void TScriptEngine::CmdFindSkip(int sel) {
    std::string s;
    if (!ExpectOpen() || !ArgString(s) || !ExpectClose()) return;
    FindSkipWith(sel, s);
}

void TScriptEngine::FindSkipWith(int sel, std::string_view s) {
    std::string_view line;
    if (Panes.LineIfInRange(Panes.Cursor(sel).Line, sel, line)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = Panes.FindSkip(sel, line, s);
}

void TScriptEngine::CmdFindEnd(int sel) {
    std::string fromName, resultName, s;
    int32_t fromIndex = 0, resultIndex = 0;
    if (!ExpectOpen() || !ArgVar(fromName, fromIndex) || !ExpectComma() || !ArgString(s) || !ExpectComma() ||
        !ArgVar(resultName, resultIndex) || !ExpectClose())
        return;
    TTextPos from;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from)) return ErrorLine("Line Variable Undef Error >");
    if (Panes.IsLineOver(from.Line, sel)) return ErrorLine("Line Over Error >");
    Run.ResultFlag = 0;
    const std::string_view line = LineOf(Panes.Pane(sel), from.Line);
    if (FindFrom(line, s, from.Column) == 0) return;
    // The result is the end of the line, not the end of the hit.
    Stores.LineVars.SetValue(resultName, resultIndex, TTextPos{from.Line, static_cast<int32_t>(line.size()) + 1});
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdMatching() {
    std::string a, b;
    if (!TwoStringArgs(a, b)) return;
    Run.ResultFlag = a == b ? 1 : 0;
}

bool TPanes::FindSkip(int sel, std::string_view line, std::string_view s) {
    TTextPos& cur = Cursor(sel);
    const int32_t p = FindFrom(line, s, cur.Column);
    if (p == 0) return false;
    cur.Column = WrapAdd(p, static_cast<int32_t>(s.size()));
    return true;
}

}  // namespace engine
