// Field commands: copy pieces of the line under a cursor into string variables (words, delimited
// fields, the rest of the line, a number of bytes), compare a token at the cursor, test a region and
// delete checked bytes. All arguments are parsed, and the closing bracket passed, before the text is
// looked at. Words end at the ASCII blank only; delimiter sets are sets of single bytes, so a hit may
// fall on the second byte of a double-byte character.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/textops.h"
#include "engine/engine.h"

namespace engine {

using textops::Before;
using textops::ColumnOffset;
using textops::LineOf;
using textops::RestFrom;
using textops::WrapAdd;
using textops::WriteLine;

namespace {

size_t FindAnyOfSet(std::string_view line, size_t from, std::string_view set) {
    std::array<bool, 256> in{};
    for (const char c : set) in[static_cast<unsigned char>(c)] = true;
    for (size_t i = from; i < line.size(); ++i)
        if (in[static_cast<unsigned char>(line[i])]) return i;
    return std::string_view::npos;
}

// The offset (from 0) of the first byte at or after `from` that occurs in the set, or npos. A set of
// one byte, the usual delimiter, is a plain byte search kept inline, so that GetString's call is the
// byte search itself.
inline size_t FindAnyOf(std::string_view line, size_t from, std::string_view set) {
    return set.size() == 1 ? textops::FindByte(line, from, set[0]) : FindAnyOfSet(line, from, set);
}

}  // namespace

void TScriptEngine::CmdFirstLetter(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    Run.ResultFlag = 0;
    TTextPos& cur = Panes.Cursor(sel);
    const std::string_view line = LineOf(Panes.Pane(sel), cur.Line);
    const size_t first = line.find_first_not_of(' ');
    size_t end = first;
    std::string_view word;
    if (first != std::string_view::npos) {
        end = line.find(' ', first);
        if (end == std::string_view::npos) end = line.size();
        word = line.substr(first, end - first);
    }
    Stores.StrEval.Assign(name, index, word);  // stored also when empty
    if (word.empty()) return;
    cur.Column = static_cast<int32_t>(end) + 1;  // the blank after the word, or the end of the line
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdLastLetter(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    Run.ResultFlag = 0;
    TTextPos& cur = Panes.Cursor(sel);
    const std::string_view line = LineOf(Panes.Pane(sel), cur.Line);
    const size_t last = line.find_last_not_of(' ');
    size_t begin = 0;  // offset of the word's first byte
    std::string_view word;
    if (last != std::string_view::npos) {
        const size_t blank = line.rfind(' ', last);
        begin = blank == std::string_view::npos ? 0 : blank + 1;
        word = line.substr(begin, last + 1 - begin);
    }
    Stores.StrEval.Assign(name, index, word);
    if (word.empty()) return;
    cur.Column = static_cast<int32_t>(begin);  // the blank in front of the word, 0 at the line start
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdGetString(int sel, int mode) {
    std::string delimiters;
    std::string_view name;  // in the script line, which nothing below changes
    int32_t index = 0;
    if (!ExpectOpen() || !ArgString(delimiters) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    GetStringWith(sel, mode, delimiters, name, index);
}

void TScriptEngine::GetStringWith(int sel, int mode, std::string_view delimiters, std::string_view name, int32_t index,
                                  VarSlot<std::string>* slot) {
    TTextPos& cur = Panes.Cursor(sel);
    std::string_view line;
    if (Panes.LineIfInRange(cur.Line, sel, line)) return ErrorLine("Current Line Over Error >");
    Run.ResultFlag = 0;
    if (delimiters.empty()) return ErrorLine("Delimit Char Error >");
    const size_t from = ColumnOffset(line, cur.Column);  // a column below 1 reads from column 1
    size_t stop = FindAnyOf(line, from, delimiters);
    if (stop == std::string_view::npos) stop = line.size();
    else Run.ResultFlag = 1;
    const std::string_view field(line.data() + from, stop - from);  // from <= stop <= the line's size
    if (slot != nullptr) {
        Stores.StrEval.Assign(name, index, field, *slot);
    } else {
        Stores.StrEval.Assign(name, index, field);
    }
    // GetStr leaves the cursor on the delimiter, or on the end-of-line position.
    if (mode == 1) cur.Column = static_cast<int32_t>(stop) + 1;
}

void TScriptEngine::CmdBackString(int sel) {
    std::string delimiters, name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgString(delimiters) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    TTextPos& cur = Panes.Cursor(sel);
    if (Panes.IsLineOver(cur.Line, sel)) return ErrorLine("Current Line Over Error >");
    if (delimiters.empty()) return ErrorLine("Delimit Char Error >");
    Run.ResultFlag = 0;
    if (cur.Column < 2) return;
    const std::string_view line = LineOf(Panes.Pane(sel), cur.Line);
    // The bytes before the cursor that exist: columns past the end contribute nothing.
    const std::string_view before = Before(line, cur.Column);
    size_t i = before.find_last_of(delimiters);
    if (i == std::string_view::npos) return;
    Stores.StrEval.Assign(name, index, before.substr(i + 1));
    cur.Column = static_cast<int32_t>(i) + 2;  // right after the delimiter
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdDelString() {
    constexpr int kOutput = 1;
    std::string check;
    int32_t n = 0;
    if (!ExpectOpen() || !ArgString(check) || !ExpectComma() || !ArgNum(n) || !ExpectClose()) return;
    const TTextPos& cur = Panes.OutputCursor;
    if (Panes.IsLineOver(cur.Line, kOutput)) return ErrorLine("Current Line Over Error >");
    if (check.empty()) return ErrorLine("Check String Error >");
    if (n < 1) return ErrorLine("Delete String Length Error >");
    Run.ResultFlag = 0;
    platform::TextModel& out = Panes.Pane(kOutput);
    const std::string_view line = LineOf(out, cur.Line);
    const int64_t col = cur.Column < 1 ? 1 : cur.Column;  // a column below 1 compares from column 1
    if (SubStr(line, col, static_cast<int64_t>(check.size())) != check) return;
    std::string result(Before(line, col));
    result.append(RestFrom(line, col + n));
    WriteLine(out, cur.Line, result);
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdToken(int sel) {
    int32_t n = 0, m = 0;
    std::string s;
    if (!ExpectOpen() || !ArgNum(n) || !ExpectComma() || !ArgString(s)) return;
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == ',') {
        ++Ctx.TextPtr;
        if (!ArgNum(m)) return;
    }
    if (!ExpectClose()) return;
    // abs() of the lowest value stays negative, and a negative count takes no bytes on both sides.
    const int32_t k = Abs32(n);
    Run.ResultFlag = 0;
    TTextPos& cur = Panes.Cursor(sel);
    const std::string_view line = LineOf(Panes.Pane(sel), cur.Line);
    if (SubStr(line, cur.Column, k) != SubStr(s, 1, k)) return;
    Run.ResultFlag = 1;
    cur.Column = WrapAdd(cur.Column, WrapAdd(k, m));
}

void TScriptEngine::CmdLineString(int sel) {
    std::string name;
    int32_t index = 0;
    if (!OneVarArg(name, index)) return;
    const TTextPos& cur = Panes.Cursor(sel);
    if (Panes.IsLineOver(cur.Line, sel)) return ErrorLine("Line Over Error >");
    Stores.StrEval.Assign(name, index, RestFrom(LineOf(Panes.Pane(sel), cur.Line), cur.Column));
}

void TScriptEngine::CmdArea(int sel) {
    std::string aName, bName;
    int32_t aIndex = 0, bIndex = 0;
    if (!FromResultArgs(aName, aIndex, bName, bIndex)) return;
    TTextPos a, b;
    if (!Stores.LineVars.GetValue(aName, aIndex, a)) return ErrorLine("Line Variable Undef Error >");
    if (!Stores.LineVars.GetValue(bName, bIndex, b)) return ErrorLine("Line Variable Undef Error >");
    if (Panes.IsLineOver(a.Line, sel)) return ErrorLine("Line Over Error >");
    if (Panes.IsLineOver(b.Line, sel)) return ErrorLineBare("Line Over Error >");
    const bool aFirst = a.Line < b.Line || (a.Line == b.Line && a.Column <= b.Column);
    const TTextPos start = aFirst ? a : b;
    const TTextPos end = aFirst ? b : a;
    const TTextPos cur = Panes.Cursor(sel);
    Run.ResultFlag = 0;
    if (start.Line <= cur.Line && cur.Line <= end.Line && !(cur.Line == start.Line && cur.Column < start.Column) &&
        !(cur.Line == end.Line && cur.Column > end.Column))
        Run.ResultFlag = 1;
}

void TScriptEngine::CmdChar(int sel) {
    int32_t n = 0;
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgNum(n) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    const TTextPos& cur = Panes.Cursor(sel);
    Stores.StrEval.Assign(name, index, SubStr(LineOf(Panes.Pane(sel), cur.Line), cur.Column, Abs32(n)));
}

}  // namespace engine
