// The panes part: the range test, offsets and lengths that the commands measure a pane with.
#include <algorithm>

#include "engine/engine.h"
#include "engine/textops.h"

namespace engine {

bool TPanes::IsLineOver(int32_t line, int sel) {
    if (line < 0) return true;
    if (sel != 0 && sel != 1) return line != 0;
    const platform::TextModel& pane = Pane(sel);
    // The line count is the row count, or one less when the last row is empty: a line before the
    // last row is in range without looking at the last row, which is the costly part.
    if (line < pane.RowCount() - 1) return false;
    return line >= pane.Count() && line != 0;
}

bool TPanes::LineIfInRange(int32_t line, int sel, std::string_view& text) {
    if (line < 0 || (sel != 0 && sel != 1)) {
        if (IsLineOver(line, sel)) return true;
        text = textops::LineOf(Pane(sel), line);
        return false;
    }
    const platform::TextModel& pane = Pane(sel);
    const int rows = pane.RowCount();
    // As IsLineOver: only a line from the last row on needs the line count.
    if (line >= rows - 1 && line >= pane.Count() && line != 0) return true;
    text = line < rows ? pane.Line(line) : std::string_view{};
    return false;
}

int32_t TPanes::TextOffset(int32_t line, int32_t column, int sel) {
    int64_t offset = 0;
    if (sel == 0 || sel == 1) {
        platform::TextModel& pane = Pane(sel);
        const int32_t count = pane.Count();
        if (line > 0) {
            // Whole rows before the line: the row offset when the line exists, else the sum of
            // the rows that do exist (lines beyond the count add nothing but their break).
            const int32_t existing = std::min(line, count);
            offset = existing > 0
                         ? pane.RowOffset(existing - 1) + static_cast<int64_t>(pane.Line(existing - 1).size()) + 2
                         : 0;
            offset += 2LL * (line - existing);
        }
    } else if (line > 0) {
        offset = 2LL * line;
    }
    offset += static_cast<int64_t>(column) - 1;
    return static_cast<int32_t>(offset);
}

int32_t TPanes::LineLength(int sel, int32_t line) {
    return static_cast<int32_t>(textops::LineOf(Pane(sel), line).size());
}

}  // namespace engine
