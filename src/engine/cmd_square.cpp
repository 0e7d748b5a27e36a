// Rectangle commands: SqCopy, _SqCopy, SqStrip, SqDelete, SqSpace, SqCut, SqPaste and SqOverWrite.
//
// A rectangle is given by its top-left and bottom-right corners, never reordered; both ends are
// included. Rows go to and come from the clipboard through the scratch memo `work`.
#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/layout_ops.h"

namespace engine {

namespace {

// The bytes of a line before column c (none when c <= 1, all of them when c is past the end).
std::string_view Before(std::string_view line, int64_t c) {
    if (c <= 1) return {};
    return line.substr(0, static_cast<size_t>(std::min<int64_t>(c - 1, static_cast<int64_t>(line.size()))));
}

// The bytes of a line from column c on (the whole line when c <= 1, none when c is past the end).
std::string_view From(std::string_view line, int64_t c) {
    if (c <= 1) return line;
    if (c > static_cast<int64_t>(line.size())) return {};
    return line.substr(static_cast<size_t>(c - 1));
}

int64_t Width(const TTextPos& topLeft, const TTextPos& bottomRight) {
    return int64_t{bottomRight.Column} - topLeft.Column + 1;
}

// A line crosses the rectangle when at least one of its bytes lies in the rectangle's columns.
bool Crosses(std::string_view line, const TTextPos& topLeft) {
    return static_cast<int64_t>(line.size()) >= topLeft.Column;
}

// The line with the rectangle's columns replaced by `middle`.
std::string Rejoin(std::string_view line, const TTextPos& topLeft, const TTextPos& bottomRight,
                   std::string_view middle) {
    const std::string_view head = Before(line, topLeft.Column);
    const std::string_view rest = From(line, int64_t{bottomRight.Column} + 1);
    std::string out;
    out.reserve(head.size() + middle.size() + rest.size());
    out.append(head).append(middle).append(rest);
    return out;
}

}  // namespace

bool TScriptEngine::SquareArgs(int sel, bool builds, TTextPos& topLeft, TTextPos& bottomRight) {
    std::string tlName;
    std::string brName;
    int32_t tlIndex = 0;
    int32_t brIndex = 0;
    if (!ExpectOpen() || !ArgVar(tlName, tlIndex) || !ExpectComma() || !ArgVar(brName, brIndex) ||
        !ExpectClose()) {
        return false;
    }
    if (!LineVars.GetValue(tlName, tlIndex, topLeft) || !LineVars.GetValue(brName, brIndex, bottomRight)) {
        ErrorLine("Line Variable Undef Error >");
        return false;
    }
    if (IsLineOver(topLeft.Line, sel) || IsLineOver(bottomRight.Line, sel)) {
        ErrorLine("Line Over Error >");
        return false;
    }
    if (bottomRight.Line < topLeft.Line || bottomRight.Column < topLeft.Column) {
        ErrorLine("Square Value Error >");
        return false;
    }
    // Rows of a rectangle with a huge right column would exhaust memory: refuse them as a bad value.
    const int64_t rows = int64_t{bottomRight.Line} - topLeft.Line + 1;
    if (builds && (Width(topLeft, bottomRight) + 2) * rows > kMaxBuiltText) {
        ErrorLine("Square Value Error >");
        return false;
    }
    return true;
}

void TScriptEngine::SquareCopyPhase(int sel, const TTextPos& topLeft, const TTextPos& bottomRight) {
    const platform::TextModel& pane = Pane(sel);
    platform::TextModel& work = host_.Work();
    const auto width = static_cast<size_t>(Width(topLeft, bottomRight));
    work.Clear();
    std::string row;
    for (int32_t line = topLeft.Line; line <= bottomRight.Line; ++line) {
        row.assign(SubStr(pane.Line(line), topLeft.Column, static_cast<int64_t>(width)));
        row.resize(width, ' ');
        work.Add(row);
    }
    work.SelectAll();
    work.CopyToClipboard(host_.Clipboard());
}

int TScriptEngine::SquareStrip(const TTextPos& topLeft, const TTextPos& bottomRight) {
    SquareCopyPhase(1, topLeft, bottomRight);
    platform::TextModel& out = Pane(1);
    const std::string blanks(static_cast<size_t>(Width(topLeft, bottomRight)), ' ');
    for (int32_t line = topLeft.Line; line <= bottomRight.Line; ++line) {
        const std::string_view s = out.Line(line);
        if (Crosses(s, topLeft)) out.Put(line, Rejoin(s, topLeft, bottomRight, blanks));
    }
    return 1;
}

int TScriptEngine::SquareDelete(const TTextPos& topLeft, const TTextPos& bottomRight) {
    platform::TextModel& out = Pane(1);
    int result = 0;
    for (int32_t line = topLeft.Line; line <= bottomRight.Line; ++line) {
        const std::string_view s = out.Line(line);
        if (!Crosses(s, topLeft)) continue;
        out.Put(line, Rejoin(s, topLeft, bottomRight, {}));
        result = 1;
    }
    return result;
}

int TScriptEngine::SquareSpace(const TTextPos& topLeft, const TTextPos& bottomRight) {
    platform::TextModel& out = Pane(1);
    const int64_t width = Width(topLeft, bottomRight);
    const std::string blanks(static_cast<size_t>(width), ' ');
    int result = 0;
    for (int32_t line = topLeft.Line; line <= bottomRight.Line; ++line) {
        const std::string_view s = out.Line(line);
        if (!Crosses(s, topLeft) || SubStr(s, topLeft.Column, width) == blanks) continue;
        out.Put(line, Rejoin(s, topLeft, bottomRight, blanks));
        result = 1;
    }
    return result;
}

int TScriptEngine::SquareCut(const TTextPos& topLeft, const TTextPos& bottomRight) {
    SquareCopyPhase(1, topLeft, bottomRight);
    SquareDelete(topLeft, bottomRight);
    return 1;
}

int TScriptEngine::SquarePaste(const TTextPos& at, bool overwrite) {
    platform::TextModel& out = Pane(1);
    platform::TextModel& work = host_.Work();
    const int64_t c = at.Column;
    const int rows = work.Count();
    for (int i = 0; i < rows; ++i) {
        const std::string_view row = work.Line(i);
        const int64_t target = int64_t{at.Line} + i;
        if (target < out.Count()) {
            const auto t = static_cast<int>(target);
            const std::string_view s = out.Line(t);
            std::string line;
            if (static_cast<int64_t>(s.size()) >= c) {
                const std::string_view rest = From(s, overwrite ? c + static_cast<int64_t>(row.size()) : c);
                line.append(Before(s, c)).append(row).append(rest);
            } else {
                // the line ends before the column: blanks up to it, then the row
                line.append(s).append(static_cast<size_t>(c - static_cast<int64_t>(s.size()) - 1), ' ').append(row);
            }
            out.Put(t, line);
        } else {
            std::string line(static_cast<size_t>(std::max<int64_t>(c - 1, 0)), ' ');
            line.append(row);
            out.Add(line);
        }
    }
    return rows > 0 ? 1 : 0;
}

void TScriptEngine::CmdSqCopy(int sel) {
    TTextPos topLeft;
    TTextPos bottomRight;
    if (!SquareArgs(sel, true, topLeft, bottomRight)) return;
    ResultFlag = 1;
    SquareCopyPhase(sel, topLeft, bottomRight);
}

void TScriptEngine::CmdSquare(int op) {
    TTextPos topLeft;
    TTextPos bottomRight;
    if (!SquareArgs(1, op != 1, topLeft, bottomRight)) return;
    switch (op) {
        case 0: ResultFlag = static_cast<uint8_t>(SquareStrip(topLeft, bottomRight)); break;
        case 1: ResultFlag = static_cast<uint8_t>(SquareDelete(topLeft, bottomRight)); break;
        case 2: ResultFlag = static_cast<uint8_t>(SquareSpace(topLeft, bottomRight)); break;
        default: ResultFlag = static_cast<uint8_t>(SquareCut(topLeft, bottomRight)); break;
    }
}

void TScriptEngine::CmdSqPaste(int op) {
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    TTextPos at;
    if (!LineVars.GetValue(name, index, at)) {
        ErrorLine("Line Variable Undef Error >");
        return;
    }
    if (IsLineOver(at.Line, 1)) {
        ErrorLine("Line Over Error >");
        return;
    }
    platform::TextModel& work = host_.Work();
    work.Clear();
    work.PasteFromClipboard(host_.Clipboard());
    work.SelectAll();
    // Blanks up to a huge column would exhaust memory: refuse it as a bad value.
    size_t longest = 0;
    for (int i = 0; i < work.Count(); ++i) longest = std::max(longest, work.Line(i).size());
    if (work.SelLength() > 0 && int64_t{at.Column} - 1 + static_cast<int64_t>(longest) > kMaxBuiltText) {
        ErrorLine("Square Value Error >");
        return;
    }
    ResultFlag = static_cast<uint8_t>(SquarePaste(at, op == 1));
}

}  // namespace engine
