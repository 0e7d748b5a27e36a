// Rectangle commands: SqCopy, _SqCopy, SqStrip, SqDelete, SqSpace, SqCut, SqPaste and SqOverWrite.
//
// A rectangle is given by its top-left and bottom-right corners, never reordered; both ends are
// included. Rows go to and come from the clipboard through the scratch memo `work`.
#include <algorithm>
#include <functional>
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

// Lines [first, first + count) of a text rewritten in one edit; one edit per line would make the
// model re-index the rest of the text after every line. `joined` holds the new lines joined by CR LF.
void ReplaceLines(platform::TextModel& text, int first, int count, std::string_view joined) {
    const int last = first + count - 1;
    const int64_t from = text.RowOffset(first);
    const int64_t to = text.RowOffset(last) + static_cast<int64_t>(text.Line(last).size());
    text.Replace(from, to - from, joined);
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
    if (!Stores.LineVars.GetValue(tlName, tlIndex, topLeft) ||
        !Stores.LineVars.GetValue(brName, brIndex, bottomRight)) {
        ErrorLine("Line Variable Undef Error >");
        return false;
    }
    if (Panes.IsLineOver(topLeft.Line, sel) || Panes.IsLineOver(bottomRight.Line, sel)) {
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
    const platform::TextModel& pane = Panes.Pane(sel);
    platform::TextModel& work = host_.Work();
    const auto width = static_cast<size_t>(Width(topLeft, bottomRight));
    // the rows, each followed by a line break, go into `work` as one appended text
    std::string rows;
    for (int32_t line = topLeft.Line; line <= bottomRight.Line; ++line) {
        const std::string_view part = SubStr(pane.Line(line), topLeft.Column, static_cast<int64_t>(width));
        rows.append(part).append(width - part.size(), ' ');
        if (line < bottomRight.Line) rows += "\r\n";
    }
    work.Clear();
    work.Add(rows);
    platform::TextSelection& all = host_.WorkSelection();
    all.SelectAll();
    all.CopyToClipboard(host_.Clipboard());
}

int TScriptEngine::RewriteLines(const TTextPos& topLeft, const TTextPos& bottomRight,
                                const std::function<bool(std::string_view, std::string&)>& change) {
    platform::TextModel& out = Panes.Pane(1);
    std::string joined;
    std::string line;
    int result = 0;
    for (int32_t i = topLeft.Line; i <= bottomRight.Line; ++i) {
        const std::string_view s = out.Line(i);
        if (change(s, line)) {
            joined += line;
            result = 1;
        } else {
            joined += s;
        }
        if (i < bottomRight.Line) joined += "\r\n";
    }
    if (result != 0) ReplaceLines(out, topLeft.Line, bottomRight.Line - topLeft.Line + 1, joined);
    return result;
}

int TScriptEngine::SquareStrip(const TTextPos& topLeft, const TTextPos& bottomRight) {
    SquareCopyPhase(1, topLeft, bottomRight);
    const std::string blanks(static_cast<size_t>(Width(topLeft, bottomRight)), ' ');
    RewriteLines(topLeft, bottomRight, [&](std::string_view s, std::string& line) {
        if (!Crosses(s, topLeft)) return false;
        line = Rejoin(s, topLeft, bottomRight, blanks);
        return true;
    });
    return 1;
}

int TScriptEngine::SquareDelete(const TTextPos& topLeft, const TTextPos& bottomRight) {
    return RewriteLines(topLeft, bottomRight, [&](std::string_view s, std::string& line) {
        if (!Crosses(s, topLeft)) return false;
        line = Rejoin(s, topLeft, bottomRight, {});
        return true;
    });
}

int TScriptEngine::SquareSpace(const TTextPos& topLeft, const TTextPos& bottomRight) {
    const int64_t width = Width(topLeft, bottomRight);
    const std::string blanks(static_cast<size_t>(width), ' ');
    return RewriteLines(topLeft, bottomRight, [&](std::string_view s, std::string& line) {
        if (!Crosses(s, topLeft) || SubStr(s, topLeft.Column, width) == blanks) return false;
        line = Rejoin(s, topLeft, bottomRight, blanks);
        return true;
    });
}

int TScriptEngine::SquareCut(const TTextPos& topLeft, const TTextPos& bottomRight) {
    SquareCopyPhase(1, topLeft, bottomRight);
    SquareDelete(topLeft, bottomRight);
    return 1;
}

int TScriptEngine::SquarePaste(const TTextPos& at, bool overwrite) {
    platform::TextModel& out = Panes.Pane(1);
    platform::TextModel& work = host_.Work();
    const int64_t c = at.Column;
    const int rows = work.Count();
    // Rows that land on existing lines rewrite those lines; the others become new last lines.
    // Each group is one edit of the Output.
    const int64_t existing = std::clamp<int64_t>(int64_t{out.Count()} - at.Line, 0, rows);
    std::string joined;
    for (int i = 0; i < existing; ++i) {
        const std::string_view row = work.Line(i);
        const std::string_view s = out.Line(at.Line + i);
        if (static_cast<int64_t>(s.size()) >= c) {
            const std::string_view rest = From(s, overwrite ? c + static_cast<int64_t>(row.size()) : c);
            joined.append(Before(s, c)).append(row).append(rest);
        } else {
            // the line ends before the column: blanks up to it, then the row
            joined.append(s).append(static_cast<size_t>(c - static_cast<int64_t>(s.size()) - 1), ' ').append(row);
        }
        if (i + 1 < existing) joined += "\r\n";
    }
    if (existing > 0) ReplaceLines(out, at.Line, static_cast<int>(existing), joined);
    if (existing < rows) {
        const std::string indent(static_cast<size_t>(std::max<int64_t>(c - 1, 0)), ' ');
        joined.clear();
        for (int i = static_cast<int>(existing); i < rows; ++i) {
            joined.append(indent).append(work.Line(i));
            if (i + 1 < rows) joined += "\r\n";
        }
        out.Add(joined);  // as many appended lines as there are rows left
    }
    return rows > 0 ? 1 : 0;
}

void TScriptEngine::CmdSqCopy(int sel) {
    TTextPos topLeft;
    TTextPos bottomRight;
    if (!SquareArgs(sel, true, topLeft, bottomRight)) return;
    Run.ResultFlag = 1;
    SquareCopyPhase(sel, topLeft, bottomRight);
}

void TScriptEngine::CmdSquare(int op) {
    TTextPos topLeft;
    TTextPos bottomRight;
    if (!SquareArgs(1, op != 1, topLeft, bottomRight)) return;
    switch (op) {
        case 0: Run.ResultFlag = static_cast<uint8_t>(SquareStrip(topLeft, bottomRight)); break;
        case 1: Run.ResultFlag = static_cast<uint8_t>(SquareDelete(topLeft, bottomRight)); break;
        case 2: Run.ResultFlag = static_cast<uint8_t>(SquareSpace(topLeft, bottomRight)); break;
        default: Run.ResultFlag = static_cast<uint8_t>(SquareCut(topLeft, bottomRight)); break;
    }
}

void TScriptEngine::CmdSqPaste(int op) {
    TTextPos at;
    if (!ArgOutputPosition(at)) return;
    platform::TextModel& work = host_.Work();
    work.Clear();
    platform::TextSelection& all = host_.WorkSelection();
    all.PasteFromClipboard(host_.Clipboard());
    all.SelectAll();
    // Blanks up to a huge column would exhaust memory: refuse it as a bad value. Every row builds a
    // line of at least column - 1 bytes and the row, so their sum bounds what the paste would build.
    const int64_t indent = std::max<int64_t>(int64_t{at.Column} - 1, 0);
    int64_t built = 0;
    for (int i = 0; i < work.Count() && built <= kMaxBuiltText; ++i)
        built += indent + static_cast<int64_t>(work.Line(i).size());
    if (all.SelLength() > 0 && built > kMaxBuiltText) {
        ErrorLine("Square Value Error >");
        return;
    }
    Run.ResultFlag = static_cast<uint8_t>(SquarePaste(at, op == 1));
}

}  // namespace engine
