// Output line editing: insert, delete, join, split, replace and append on the Output text. Every
// handler reads and checks all its arguments and the line it works on before it changes the text,
// so a failed check leaves the text, the cursor and the variables as they were.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/textops.h"
#include "engine/engine.h"

namespace engine {

using textops::Before;
using textops::ColumnOffset;
using textops::FindFrom;
using textops::LineOf;
using textops::RestFrom;
using textops::WrapAdd;
using textops::WriteLine;

namespace {

constexpr int kOutput = 1;

// The line with the n bytes at column p (p >= 1) replaced by repl.
std::string Spliced(std::string_view line, int64_t p, int64_t n, std::string_view repl) {
    std::string out;
    const std::string_view head = Before(line, p);
    const std::string_view tail = RestFrom(line, p + n);
    out.reserve(head.size() + repl.size() + tail.size());
    out.append(head).append(repl).append(tail);
    return out;
}

}  // namespace

bool TScriptEngine::OptionalStringArg(std::string& value, bool& given) {
    given = ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '(';
    if (!given) return true;
    ++Ctx.TextPtr;
    if (!ArgString(value)) return false;
    return ExpectClose();
}

bool TScriptEngine::TwoStringArgs(std::string& a, std::string& b) {
    if (!ExpectOpen()) return false;
    if (!ArgString(a)) return false;
    if (!ExpectComma()) return false;
    if (!ArgString(b)) return false;
    return ExpectClose();
}

void TScriptEngine::CmdInsert() {
    if (!ExpectOpen() || !ArgString(insertArg_) || !ExpectClose()) return;
    InsertWith(insertArg_);
}

void TScriptEngine::InsertWith(std::string_view s) {
    TTextPos& cur = Panes.OutputCursor;
    if (Panes.IsLineOver(cur.Line, kOutput)) return ErrorLine("Line Over Error >");
    // One edit of the model, which finds the line once and grows the line it wrote last where it is: a
    // conversion loop writes each line into the empty line a break left, piece by piece.
    Panes.Pane(kOutput).InsertInRow(cur.Line, textops::ColumnIndex(cur.Column), s);
    cur.Column = WrapAdd(cur.Column, static_cast<int32_t>(s.size()));
}

void TScriptEngine::CmdDelete() {
    std::string s;
    bool given = false;
    if (!OptionalStringArg(s, given)) return;
    const TTextPos& cur = Panes.OutputCursor;
    if (Panes.IsLineOver(cur.Line, kOutput)) return ErrorLine("Line Over Error >");
    Run.ResultFlag = 0;
    platform::TextModel& out = Panes.Pane(kOutput);
    const std::string_view line = LineOf(out, cur.Line);
    if (!given) {
        // Written back also when nothing is cut: the command counts as done either way.
        WriteLine(out, cur.Line, std::string(Before(line, cur.Column)));
        Run.ResultFlag = 1;
        return;
    }
    const int32_t p = FindFrom(line, s, cur.Column);
    if (p == 0) return;
    WriteLine(out, cur.Line, Spliced(line, p, static_cast<int64_t>(s.size()), {}));
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdConcatenate() {
    std::string s;
    bool given = false;
    if (!OptionalStringArg(s, given)) return;
    const int32_t l = Panes.OutputCursor.Line;
    if (Panes.IsLineOver(l, kOutput)) return ErrorLine("Line Over Error >");
    Run.ResultFlag = 0;
    platform::TextModel& out = Panes.Pane(kOutput);
    const std::string_view line = LineOf(out, l);
    const bool hasNext = !Panes.IsLineOver(WrapAdd(l, 1), kOutput);
    std::string joined;
    if (!given) {
        if (!hasNext) return;
        joined.assign(line);
    } else {
        const int32_t p = FindFrom(line, s, Panes.OutputCursor.Column);
        if (p == 0) return;
        joined.assign(line.substr(0, static_cast<size_t>(p - 1)));
    }
    if (hasNext) joined.append(LineOf(out, l + 1));
    WriteLine(out, l, joined);
    if (hasNext) out.Delete(l + 1);
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdCRLF() {
    TTextPos pos = Panes.OutputCursor;
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != '(') {
        if (Panes.IsLineOver(pos.Line, kOutput)) return ErrorLine("Current Line Over Error >");
    } else {
        ++Ctx.TextPtr;
        std::string name;
        int32_t index = 0;
        if (!ArgVar(name, index) || !ExpectClose()) return;
        if (!Stores.LineVars.GetValue(name, index, pos)) return ErrorLine("Line Variable Undef Error >");
        if (Panes.IsLineOver(pos.Line, kOutput)) return ErrorLine("Line Over Error >");
    }
    textops::SplitLine(Panes.Pane(kOutput), pos.Line, pos.Column);
    Panes.OutputCursor = TTextPos{WrapAdd(pos.Line, 1), 1};
}

void TScriptEngine::CmdClear() {
    platform::TextModel& out = Panes.Pane(kOutput);
    out.Clear();
    out.Add("\r\n");  // leaves CR LF CR LF: two empty lines
}

void TScriptEngine::CmdAppend() {
    std::string s;
    if (!ExpectOpen() || !ArgString(s) || !ExpectClose()) return;
    platform::TextModel& out = Panes.Pane(kOutput);
    out.Add(s);
    Panes.OutputCursor = TTextPos{out.Count() - 1, WrapAdd(static_cast<int32_t>(s.size()), 1)};
}

void TScriptEngine::CmdChange() {
    std::string find, repl;
    if (!TwoStringArgs(find, repl)) return;
    TTextPos& cur = Panes.OutputCursor;
    if (Panes.IsLineOver(cur.Line, kOutput)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = 0;
    platform::TextModel& out = Panes.Pane(kOutput);
    const std::string_view line = LineOf(out, cur.Line);
    if (find.empty() || line.empty() || cur.Column < 1) return;
    const int32_t p = FindFrom(line, find, cur.Column);
    if (p == 0) return;
    WriteLine(out, cur.Line, Spliced(line, p, static_cast<int64_t>(find.size()), repl));
    cur.Column = WrapAdd(p, static_cast<int32_t>(repl.size()));
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdEdit() {
    std::string find, repl;
    if (!TwoStringArgs(find, repl)) return;
    const TTextPos& cur = Panes.OutputCursor;
    if (Panes.IsLineOver(cur.Line, kOutput)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = 0;
    platform::TextModel& out = Panes.Pane(kOutput);
    const std::string_view line = LineOf(out, cur.Line);
    const int64_t col = cur.Column < 1 ? 1 : cur.Column;  // a column below 1 compares from column 1
    if (SubStr(line, col, static_cast<int64_t>(find.size())) != find) return;
    WriteLine(out, cur.Line, Spliced(line, col, static_cast<int64_t>(find.size()), repl));
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdModify() {
    std::string name, find, repl;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectComma() || !ArgString(find) || !ExpectComma() ||
        !ArgString(repl) || !ExpectClose())
        return;
    Run.ResultFlag = 0;
    const std::string* value = Stores.StrEval.Lookup(name, index);
    if (value == nullptr) return ErrorLine(">");  // the message is empty: only the ">"
    // An empty replacement is refused: Modify never deletes text.
    if (value->empty() || find.empty() || repl.empty()) return;
    std::string result;
    result.reserve(value->size());
    size_t from = 0;
    for (;;) {
        const size_t p = value->find(find, from);
        if (p == std::string::npos) break;
        result.append(*value, from, p - from).append(repl);
        from = p + find.size();
    }
    result.append(*value, from, std::string::npos);
    Stores.StrEval.SetValue(name, index, std::move(result));
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdExchange() {
    std::string firstName, secondName, find, repl;
    int32_t firstIndex = 0, secondIndex = 0;
    if (!ExpectOpen() || !ArgVar(firstName, firstIndex) || !ExpectComma() || !ArgVar(secondName, secondIndex) ||
        !ExpectComma() || !ArgString(find) || !ExpectComma() || !ArgString(repl) || !ExpectClose())
        return;
    TTextPos first, second;
    if (!Stores.LineVars.GetValue(firstName, firstIndex, first)) return ErrorLine("Line Variable Undef Error >");
    if (!Stores.LineVars.GetValue(secondName, secondIndex, second)) return ErrorLine("Line Variable Undef Error >");
    if (Panes.IsLineOver(first.Line, kOutput)) return ErrorLine("Line Over Error >");
    if (Panes.IsLineOver(second.Line, kOutput)) return ErrorLineBare("Line Over Error >");
    // On equal positions the first is the start.
    const bool firstIsStart =
        first.Line < second.Line || (first.Line == second.Line && first.Column <= second.Column);
    const TTextPos start = firstIsStart ? first : second;
    const TTextPos end = firstIsStart ? second : first;
    Run.ResultFlag = 0;
    platform::TextModel& out = Panes.Pane(kOutput);
    const int64_t findLength = static_cast<int64_t>(find.size());
    for (int32_t l = start.Line; l <= end.Line; ++l) {
        // Only the first occurrence of each line is looked at.
        const std::string_view line = LineOf(out, l);
        const int32_t p = FindFrom(line, find, 1);
        if (p == 0) continue;
        if (l == start.Line && p < start.Column) continue;
        if (l == end.Line && p + findLength - 1 > end.Column) continue;
        WriteLine(out, l, Spliced(line, p, findLength, repl));
        if (l == end.Line) {
            // Keep the end variable on the same text.
            TTextPos moved = end;
            moved.Column = WrapAdd(end.Column, static_cast<int32_t>(repl.size()) - static_cast<int32_t>(find.size()));
            if (firstIsStart) Stores.LineVars.SetValue(secondName, secondIndex, moved);
            else Stores.LineVars.SetValue(firstName, firstIndex, moved);
        }
        Run.ResultFlag = 1;
        return;
    }
}

}  // namespace engine
