#include "engine/textops.h"

#include "platform/text_model.h"

namespace engine::textops {

std::string_view LineOf(const platform::TextModel& text, int64_t line) {
    if (line < 0 || line >= text.RowCount()) return {};
    return text.Line(static_cast<int>(line));
}

void WriteLine(platform::TextModel& text, int32_t i, std::string_view s) {
    if (i < 0 || i >= text.RowCount()) return;
    text.Put(i, s);
}

void SplitLine(platform::TextModel& text, int32_t i, int64_t col) {
    // An empty text has one empty row; the line count looks at the last row, so it is asked only then.
    if (text.RowCount() == 1 && text.Count() == 0) return;
    text.SplitRow(i, ColumnIndex(col));
}

}  // namespace engine::textops
