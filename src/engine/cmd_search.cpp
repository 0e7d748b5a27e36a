// Search across lines: find the first line (from the top, from a line variable on, or backwards)
// that holds strings, or the first occurrence of a string inside a region, and store its position
// in a line variable. No cursor moves; the result is written only on success.
//
// The list searches scan the pane's lines in place. Nothing can change a text while one command
// runs, so this sees exactly what a copy of the lines would, without copying a large text for every
// command of a loop.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/textops.h"
#include "engine/engine.h"

namespace engine {

using textops::FindFrom;
using textops::LineOf;

namespace {

constexpr size_t kMaxSearchStrings = 10;

bool Holds(std::string_view line, const std::string& s) {
    return line.find(s) != std::string_view::npos;  // every listed string is non-empty
}

}  // namespace

// The string list of Search, SearchLine and FindLine, with TextPtr on the comma after the last
// variable. Returns 1 when the list was read, 0 when the script line ended right after a comma (the
// command then ends silently), -1 after an error.
int TScriptEngine::ReadSearchList(std::vector<std::string>& list) {
    if (!ExpectComma()) return -1;
    for (;;) {
        // TextPtr is just past a comma here.
        if (static_cast<size_t>(Ctx.TextPtr) > Ctx.ScriptLine.size()) return 0;
        if (list.size() == kMaxSearchStrings) {
            ErrorLine("StringExp Count Error >");
            return -1;
        }
        std::string s;
        if (!ArgString(s)) return -1;
        if (s.empty()) {
            ErrorLine("Null String Error >");
            return -1;
        }
        list.push_back(std::move(s));
        const int b = ByteAt(Ctx.ScriptLine, Ctx.TextPtr);
        if (b == ',') {
            ++Ctx.TextPtr;
            continue;
        }
        if (b == ')') {
            ++Ctx.TextPtr;
            return 1;
        }
        ErrorLine("Delmiter String Error >");
        return -1;
    }
}

void TScriptEngine::SetFound(std::string_view name, int32_t index, TTextPos at) {
    Stores.LineVars.SetValue(name, index, at);
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdSearch(int sel) {
    Run.ResultFlag = 0;
    std::string resultName;
    int32_t resultIndex = 0;
    if (!ExpectOpen() || !ArgVar(resultName, resultIndex)) return;
    std::vector<std::string> list;
    if (ReadSearchList(list) <= 0) return;
    const int32_t line = Panes.LineHolding(sel, 0, list, true);
    if (line >= 0) SetFound(resultName, resultIndex, TTextPos{line, 1});
}

void TScriptEngine::SearchFrom(int sel, bool all, std::string_view undefMessage) {
    Run.ResultFlag = 0;
    std::string fromName, resultName;
    int32_t fromIndex = 0, resultIndex = 0;
    if (!ExpectOpen() || !ArgVar(fromName, fromIndex) || !ExpectComma() || !ArgVar(resultName, resultIndex)) return;
    std::vector<std::string> list;
    if (ReadSearchList(list) <= 0) return;
    TTextPos from;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from)) return ErrorLine(undefMessage);
    if (Panes.IsLineOver(from.Line, sel)) return ErrorLine("Line Over Error >");
    // The column of from plays no part: the whole of each line is searched.
    const int32_t line = Panes.LineHolding(sel, from.Line, list, all);
    if (line >= 0) SetFound(resultName, resultIndex, TTextPos{line, 1});
}

void TScriptEngine::CmdSearchLine(int sel) { SearchFrom(sel, true, "Line Undef Error >"); }

void TScriptEngine::CmdFindLine(int sel) { SearchFrom(sel, false, "Line Variable Undef Error >"); }

void TScriptEngine::CmdFindReverse(int sel) {
    std::string fromName, resultName, s;
    int32_t fromIndex = 0, resultIndex = 0;
    if (!ExpectOpen() || !ArgVar(fromName, fromIndex) || !ExpectComma() || !ArgString(s) || !ExpectComma() ||
        !ArgVar(resultName, resultIndex) || !ExpectClose())
        return;
    TTextPos from;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from)) return ErrorLine("Line Variable Undef Error >");
    if (Panes.IsLineOver(from.Line, sel)) return ErrorLine("Line Over Error >");
    Run.ResultFlag = 0;
    const int32_t line = Panes.LineHoldingBack(sel, from.Line, s);
    if (line >= 0) SetFound(resultName, resultIndex, TTextPos{line, 1});
}

void TScriptEngine::RegionSearch(int sel, bool atEnd) {
    std::string p1Name, p2Name, s, resultName;
    int32_t p1Index = 0, p2Index = 0, resultIndex = 0;
    if (!ExpectOpen() || !ArgVar(p1Name, p1Index) || !ExpectComma() || !ArgVar(p2Name, p2Index) || !ExpectComma() ||
        !ArgString(s) || !ExpectComma() || !ArgVar(resultName, resultIndex) || !ExpectClose())
        return;
    TTextPos p1, p2;
    if (!Stores.LineVars.GetValue(p1Name, p1Index, p1)) return ErrorLine("Line Variable Undef Error >");
    if (!Stores.LineVars.GetValue(p2Name, p2Index, p2)) return ErrorLine("Line Variable Undef Error >");
    if (Panes.IsLineOver(p1.Line, sel)) return ErrorLine("Line Over Error >");
    if (Panes.IsLineOver(p2.Line, sel)) return ErrorLineBare("Line Over Error >");
    const bool p1First = p1.Line < p2.Line || (p1.Line == p2.Line && p1.Column <= p2.Column);
    Run.ResultFlag = 0;
    TTextPos at;
    if (Panes.FindInRegion(sel, p1First ? p1 : p2, p1First ? p2 : p1, s, atEnd, at)) {
        SetFound(resultName, resultIndex, at);
    }
}

void TScriptEngine::CmdBegin(int sel) { RegionSearch(sel, false); }

void TScriptEngine::CmdEnd(int sel) { RegionSearch(sel, true); }

// ---------------------------------------------------------------------------------------------
// The searches, on the panes alone

int32_t TPanes::LineHolding(int sel, int32_t first, const std::vector<std::string>& list, bool all) {
    const platform::TextModel& pane = Pane(sel);
    const int32_t count = pane.Count();
    for (int32_t l = first < 0 ? 0 : first; l < count; ++l) {
        const std::string_view line = pane.Line(l);
        bool match = all;
        for (const std::string& s : list) {
            if (Holds(line, s) != all) {
                match = !all;
                break;
            }
        }
        if (match) return l;
    }
    return -1;
}

int32_t TPanes::LineHoldingBack(int sel, int32_t from, std::string_view s) {
    const platform::TextModel& pane = Pane(sel);
    for (int32_t l = from; l >= 0; --l) {
        if (FindFrom(LineOf(pane, l), s, 1) != 0) return l;
    }
    return -1;
}

bool TPanes::FindInRegion(int sel, TTextPos start, TTextPos end, std::string_view s, bool atEnd, TTextPos& at) {
    const platform::TextModel& pane = Pane(sel);
    const int64_t length = static_cast<int64_t>(s.size());
    for (int32_t l = start.Line; l <= end.Line; ++l) {
        // Only the first occurrence of each line is looked at.
        const int32_t p = FindFrom(LineOf(pane, l), s, 1);
        if (p == 0) continue;
        if (l == start.Line && p < start.Column) continue;
        if (l == end.Line && p + length - 1 > end.Column) continue;
        at = TTextPos{l, atEnd ? static_cast<int32_t>(p + length) : p};
        return true;
    }
    return false;
}

}  // namespace engine
