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
    if (i < 0 || i >= text.RowCount()) return;
    // An empty text has one empty row; the line count looks at the last row, so it is asked only then.
    if (text.RowCount() == 1 && text.Count() == 0) return;
    const std::string_view line = text.Line(i);
    const size_t cut = ColumnOffset(line, col);
    if (cut == line.size()) {
        // Splitting at the end only adds an empty line after it: the line itself stays as it is.
        text.Insert(i + 1, {});
        return;
    }
    // The two halves are copied out before the first edit moves the line; the buffers are kept, so
    // a conversion that breaks every line allocates nothing here.
    static thread_local std::string head;
    static thread_local std::string rest;
    rest.assign(line.substr(cut));
    head.assign(line.substr(0, cut));
    text.Put(i, head);
    text.Insert(i + 1, rest);
}

}  // namespace engine::textops
