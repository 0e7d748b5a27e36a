// Blank and column layout of the Output cursor line: SpacePack, Space and Tab.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/layout_ops.h"
#include "platform/format.h"

namespace engine {

// A numeric argument whose failure is reported with the command's own fixed message.
bool TScriptEngine::LayoutNum(int32_t& value, const char* message) {
    // Evaluation starts at TextPtr, and the callers test the next separator or bracket at the same
    // TextPtr once this returns.
    value = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
    if (Stores.NumEval.Error) {
        ErrorLine(message);
        return false;
    }
    // A run that has reached kStopped also yields false, even though the number was read without
    // error; the caller then returns with no layout message added here.
    return Run.RunState < kStopped;
}

// Arguments and bracket are read before the cursor line is tested, so a syntax fault is reported
// ahead of a range error. A keep of 0 is accepted, while a negative one is refused rather than
// made positive as in CmdSpace.
void TScriptEngine::CmdSpacePack() {
    int32_t keep = 0;
    if (!ExpectOpen() || !LayoutNum(keep, "Numerical1 Error >") || !ExpectClose()) return;
    if (Panes.IsLineOver(Panes.OutputCursor.Line, 1)) {
        ErrorLine("Current Line Over Error >");
        return;
    }
    if (keep < 0) {
        ErrorLine("Parameter Value Error >");
        return;
    }
    platform::TextModel& out = Panes.Pane(1);
    // The layout works on a copy, and the pane is written only when the outcome is Changed.
    std::string line(out.Line(Panes.OutputCursor.Line));
    if (layout::SpacePack(line, Panes.OutputCursor.Column, keep) == layout::Outcome::Changed) {
        out.Put(Panes.OutputCursor.Line, line);
    }
}

void TScriptEngine::CmdSpace() {
    int32_t k = 0;
    int32_t blanks = 0;
    if (!ExpectOpen() || !LayoutNum(k, "Numerical1 Error >") || !ExpectComma() ||
        !LayoutNum(blanks, "Numerical2 Error >") || !ExpectClose()) {
        return;
    }
    if (Panes.IsLineOver(Panes.OutputCursor.Line, 1)) {
        ErrorLine("Current Line Over Error >");
        return;
    }
    k = Abs32(k);  // the absolute value of -2147483648 stays negative and is refused below
    blanks = Abs32(blanks);
    // The signs have been dropped by now, so -5 and 3 act like 5 and 3, while a zero in either
    // place is refused. The upper limit on blanks is tested before any text is built.
    if (k < 1 || blanks < 1 || blanks > kMaxBuiltText) {
        ErrorLine("Parameter Value Error >");
        return;
    }
    platform::TextModel& out = Panes.Pane(1);
    std::string line(out.Line(Panes.OutputCursor.Line));
    // TooLarge gives the same message as a bad argument. Since `line` is a copy, the pane keeps
    // its old text in that case and for Unchanged.
    switch (layout::Space(line, k, blanks)) {
        case layout::Outcome::Changed: out.Put(Panes.OutputCursor.Line, line); break;
        case layout::Outcome::TooLarge: ErrorLine("Parameter Value Error >"); break;
        case layout::Outcome::Unchanged: break;
    }
}

void TScriptEngine::CmdTab() {
    if (!ExpectOpen()) return;
    std::vector<int32_t> stops;
    // Starting from 0 forces the first stop to be at least 1, and the test below keeps the list
    // strictly ascending. With 8, -16, 16 the stops become 8 and 16, then the third value fails
    // because 16 <= 16.
    int32_t previous = 0;
    while (true) {
        int32_t value = 0;
        if (!LayoutNum(value, "Numerical1 Error >")) return;
        const int32_t stop = Abs32(value);
        if (stop <= previous) {
            ErrorLine("Tab Position Error >");
            return;
        }
        if (stop > 254) {
            ErrorLine("Tab Position Line Over Error >");
            return;
        }
        stops.push_back(stop);
        previous = stop;
        const int b = ByteAt(Ctx.ScriptLine, Ctx.TextPtr);
        if (b == ')') {
            ++Ctx.TextPtr;
            break;
        }
        if (b != ',') {
            ErrorLine("\")\" Error >");
            return;
        }
        ++Ctx.TextPtr;
        // a list that runs to (almost) the end of the script line ends there without a word
        if (static_cast<int64_t>(Ctx.ScriptLine.size()) - Ctx.TextPtr + 1 <= 1) break;
    }
    // The cursor line is tested only after the whole list is read, so a bad stop or separator is
    // reported first.
    if (Panes.IsLineOver(Panes.OutputCursor.Line, 1)) {
        ErrorLine("Current Line Over Error >");
        return;
    }
    platform::TextModel& out = Panes.Pane(1);
    // This copy stays unchanged through the layout, so a warning can still trace the text as it
    // was before.
    const std::string before(out.Line(Panes.OutputCursor.Line));
    if (before.empty()) return;
    const std::string after = layout::Tab(before, stops, [&](layout::TabWarning w) {
        // a warning is two Trace lines and leaves the run going
        TraceAdd(std::string(w == layout::TabWarning::OverWrite ? "Text OverWrite Warning >"
                                                                 : "Text Concatenation Warning >") +
                 platform::Format("%5d:", Ctx.LinePtr).append(Ctx.ScriptLine));
        TraceAdd("Source is >" + before);
    });
    // The result is written back even after warnings, and without testing whether it differs from
    // the old text.
    out.Put(Panes.OutputCursor.Line, after);
}

}  // namespace engine
