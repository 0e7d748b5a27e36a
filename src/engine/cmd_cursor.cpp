// Cursor commands: move a text cursor within its line or from line to line, test where it stands,
// and copy it to and from variables. The plain keyword works on the Output text and OutputCursor,
// the "_" form on the Source text and SourceCursor; `sel` tells them apart. No command here changes
// a text, and none moves the cursor or writes a variable before all its checks have passed.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/textops.h"
#include "engine/engine.h"

namespace engine {

using textops::LineOf;
using textops::WrapAdd;

namespace {

// The byte at column c of a line, the first byte for a column below 1, -1 past the end.
int ColumnByte(std::string_view line, int64_t c) {
    if (line.empty()) return -1;
    if (c < 1) c = 1;
    if (static_cast<uint64_t>(c) > line.size()) return -1;
    return static_cast<unsigned char>(line[static_cast<size_t>(c - 1)]);
}

bool InSet(std::string_view set, int b) {
    return b >= 0 && set.find(static_cast<char>(b)) != std::string_view::npos;
}

}  // namespace

bool TScriptEngine::ArgNumAs(int32_t& value, std::string_view message, bool withNumber) {
    value = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
    if (Stores.NumEval.Error) {
        if (withNumber) ErrorLine(message); else ErrorLineBare(message);
        return false;
    }
    return Run.RunState < kStopped;
}

bool TScriptEngine::OptionalNumArg(int32_t& value, std::string_view message, bool withNumber) {
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != '(') return true;
    ++Ctx.TextPtr;
    if (!ArgNumAs(value, message, withNumber)) return false;
    return ExpectClose();
}

// ---------------------------------------------------------------------------------------------
// The commands: arguments, checks and the error path

void TScriptEngine::CmdPos(int sel) {
    if (!ExpectOpen()) return;
    int32_t n = 0;
    if (!ArgNumAs(n, "Numerical Error >", false)) return;
    if (!ExpectClose()) return;
    Run.ResultFlag = 0;
    if (n < 1) return;
    if (Panes.IsLineOver(Panes.Cursor(sel).Line, sel)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = Panes.MoveTo(sel, n);
}

void TScriptEngine::CmdRelPos(int sel) {
    int32_t n = 1;
    // The numeric error is the evaluator's message directly followed by ">".
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '(') {
        ++Ctx.TextPtr;
        n = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
        if (Stores.NumEval.Error) return ErrorLine(Stores.NumEval.ErrorMessage + ">");
        if (Run.RunState >= kStopped) return;
        if (!ExpectClose()) return;
    }
    Run.ResultFlag = 0;
    if (Panes.IsLineOver(Panes.Cursor(sel).Line, sel)) return ErrorLine("Current Line Over Error >");
    Panes.MoveBy(sel, n);
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdNextChar(int sel) {
    int32_t n = 1;
    if (!OptionalNumArg(n, "Expression Error >", false)) return;
    if (Panes.IsLineOver(Panes.Cursor(sel).Line, sel)) return ErrorLine("Current Line Over Error >");
    if (n < 1) return ErrorLine("Increment Error >");
    Run.ResultFlag = Panes.NextChar(sel, n);
}

bool TScriptEngine::OptionalSetArg(std::string& set) {
    set.assign(1, ' ');  // one blank
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != '(') return true;
    ++Ctx.TextPtr;
    if (!ArgString(set)) return false;
    return ExpectClose();
}

void TScriptEngine::CmdSkip(int sel) {
    std::string set;
    if (!OptionalSetArg(set)) return;
    if (Panes.IsLineOver(Panes.Cursor(sel).Line, sel)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = Panes.Skip(sel, set);
}

void TScriptEngine::CmdBackSkip(int sel) {
    std::string set;
    if (!OptionalSetArg(set)) return;
    if (Panes.IsLineOver(Panes.Cursor(sel).Line, sel)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = Panes.BackSkip(sel, set);
}

void TScriptEngine::SkipRestOfLine(int sel) {
    Ctx.TextPtr = static_cast<int32_t>(Ctx.ScriptLine.size()) + 1;
    Panes.Next(sel);
}

void TScriptEngine::CmdDone(int sel) {
    if (Run.ResultFlag != 0) SkipRestOfLine(sel);
}

void TScriptEngine::CmdNeglect(int sel) {
    if (Run.ResultFlag == 0) SkipRestOfLine(sel);
}

bool TScriptEngine::OneVarArg(std::string& name, int32_t& index) {
    if (!ExpectOpen()) return false;
    if (!ArgVar(name, index)) return false;
    return ExpectClose();
}

void TScriptEngine::CmdSetLine(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    TTextPos pos;
    if (!Stores.LineVars.GetValue(name, index, pos)) return ErrorLine("Line Variable Undef Error >");
    if (Panes.IsLineOver(pos.Line, sel)) return ErrorLine("Line Over Error >");
    Panes.Cursor(sel) = pos;
}

void TScriptEngine::CmdGetLine(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    Stores.LineVars.SetValue(name, index, Panes.Cursor(sel));
}

void TScriptEngine::CmdGetPos(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    Stores.NumEval.SetVariable(name, index, Panes.Cursor(sel).Column);
}

// ---------------------------------------------------------------------------------------------
// The moves, on the panes alone

bool TPanes::PosBegin(int sel) {
    TTextPos& cur = Cursor(sel);
    if (IsLineOver(cur.Line, sel)) return false;
    cur.Column = 1;
    return true;
}

bool TPanes::PosEnd(int sel) {
    TTextPos& cur = Cursor(sel);
    if (IsLineOver(cur.Line, sel)) return false;
    cur.Column = LineLength(sel, cur.Line) + 1;
    return true;
}

bool TPanes::MoveTo(int sel, int32_t n) {
    TTextPos& cur = Cursor(sel);
    if (n > LineLength(sel, cur.Line)) return false;
    cur.Column = n;
    return true;
}

void TPanes::MoveBy(int sel, int32_t n) {
    TTextPos& cur = Cursor(sel);
    int32_t c = WrapAdd(cur.Column, n);
    if (c < 1) c = 1;
    const int32_t length = LineLength(sel, cur.Line);
    if (c > length) c = length;  // on an empty line this leaves column 0
    cur.Column = c;
}

// The cursor moves even when it leaves the line; the flag tells whether it is still on it.
bool TPanes::NextChar(int sel, int32_t n) {
    TTextPos& cur = Cursor(sel);
    cur.Column = WrapAdd(cur.Column, n);
    return cur.Column <= LineLength(sel, cur.Line);
}

bool TPanes::Skip(int sel, std::string_view set) {
    TTextPos& cur = Cursor(sel);
    const std::string_view line = LineOf(Pane(sel), cur.Line);
    const int64_t length = static_cast<int64_t>(line.size());
    int64_t c = cur.Column;
    bool moved = false;
    // Every column below 1 reads the first byte, so stepping from there up to column 1 either
    // moves over that byte each time or not at all.
    if (c < 1) {
        if (!InSet(set, ColumnByte(line, 1))) return false;
        moved = true;
        c = 1;
    }
    while (c <= length && InSet(set, ColumnByte(line, c))) {
        moved = true;
        ++c;
    }
    if (!moved) return false;
    cur.Column = static_cast<int32_t>(c);
    return true;
}

bool TPanes::BackSkip(int sel, std::string_view set) {
    TTextPos& cur = Cursor(sel);
    const std::string_view line = LineOf(Pane(sel), cur.Line);
    int64_t c = cur.Column;
    bool moved = false;
    while (InSet(set, ColumnByte(line, c))) {
        moved = true;
        --c;
        if (c < 1) break;
    }
    if (!moved) return false;
    cur.Column = static_cast<int32_t>(c + 1);
    return true;
}

bool TPanes::SkipLetter(int sel) {
    TTextPos& cur = Cursor(sel);
    const std::string_view line = LineOf(Pane(sel), cur.Line);
    const int64_t length = static_cast<int64_t>(line.size());
    int64_t c = cur.Column;
    bool moved = false;
    if (c < 1) {  // the columns below 1 all read the first byte
        const int b = ColumnByte(line, 1);
        if (b < 0 || b == ' ') return false;
        moved = true;
        c = 1;
    }
    while (c <= length && line[static_cast<size_t>(c - 1)] != ' ') {
        moved = true;
        ++c;
    }
    if (!moved) return false;
    cur.Column = static_cast<int32_t>(c);
    return true;
}

void TPanes::Next(int sel) {
    TTextPos& cur = Cursor(sel);
    cur.Line = WrapAdd(cur.Line, 1);
    cur.Column = 1;
}

void TPanes::Prior(int sel) {
    TTextPos& cur = Cursor(sel);
    cur.Line = WrapAdd(cur.Line, -1);
    cur.Column = 1;
}

bool TPanes::Eol(int sel) {
    const TTextPos& cur = Cursor(sel);
    return cur.Column < 1 || cur.Column > LineLength(sel, cur.Line);
}

bool TPanes::Eof(int sel) { return IsLineOver(Cursor(sel).Line, sel); }

}  // namespace engine
