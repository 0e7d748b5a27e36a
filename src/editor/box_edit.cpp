#include "editor/box_edit.h"

#include <algorithm>

namespace editor {
namespace {

// Lines at or past the line count read as empty (also the empty row after a final line break).
std::string_view LineAt(const platform::TextModel& memo, int32_t line) {
    return line >= 0 && line < memo.Count() ? memo.Line(line) : std::string_view();
}

// The box's row of one line: the bytes from `col` on, at most `width` of them, padded with blanks.
void AppendRow(std::string& out, std::string_view line, size_t col, size_t width) {
    const size_t start = out.size();
    if (col < line.size()) out.append(line.substr(col, width));
    out.append(width - (out.size() - start), ' ');
    out.append("\r\n");
}

// Rows [first, last] of the memo replaced, in one edit, by `rows` (the new rows joined with CR LF), so
// a box as tall as the document costs one pass instead of one index update per line.
void ReplaceRows(platform::TextModel& memo, int first, int last, std::string_view rows) {
    const int64_t from = memo.RowOffset(first);
    const int64_t to = memo.RowOffset(last) + static_cast<int64_t>(memo.Line(last).size());
    memo.Replace(from, to - from, rows);
}

// Empties `work` and puts the box's rows on the clipboard; with `cut` (the memo itself), also takes
// the box's bytes out of the memo's lines. The rows go to the clipboard in one piece rather than
// through `work`, which nothing reads afterwards; splitting them into its rows only to join them again
// would cost more than the box itself.
bool Transfer(const platform::TextModel& memo, const TBox& box, platform::TextModel& work,
              platform::Clipboard& clipboard, platform::TextModel* cut) {
    work.Clear();
    if (!box.Valid()) return false;
    const size_t col = static_cast<size_t>(std::max<int32_t>(box.StartCol, 0));
    const size_t end_col = static_cast<size_t>(std::max<int32_t>(box.EndCol, 0));
    const size_t width = end_col > col ? end_col - col : 0;
    const int64_t rows = int64_t{box.EndLine} - box.StartLine + 1;
    std::string text;
    text.reserve(static_cast<size_t>(rows) * (width + 2));
    // The cut rewrites the lines of the box that exist; a box of width 0 removes nothing.
    const int first = std::max<int32_t>(box.StartLine, 0);
    const int last = std::min<int32_t>(box.EndLine, memo.Count() - 1);
    const bool rewrite = cut != nullptr && width > 0 && first <= last;
    std::string rewritten;
    for (int64_t l = box.StartLine; l <= box.EndLine; ++l) {
        const std::string_view line = LineAt(memo, static_cast<int32_t>(l));
        AppendRow(text, line, col, width);
        if (rewrite && l >= first && l <= last) {
            if (l > first) rewritten.append("\r\n");
            if (line.size() > col) {
                rewritten.append(line.substr(0, col));
                if (end_col < line.size()) rewritten.append(line.substr(end_col));
            } else {
                rewritten.append(line);  // not longer than the start column: stays as it is
            }
        }
    }
    if (rewrite) ReplaceRows(*cut, first, last, rewritten);
    if (cut != nullptr) cut->SetModified(true);
    clipboard.SetText(text);
    return true;
}

// The row that a piece makes of a line: inserted at the column, or after blanks up to it.
void AppendPlaced(std::string& out, std::string_view line, size_t col, std::string_view piece) {
    if (line.size() > col) {
        out.append(line.substr(0, col));
        out.append(piece);
        out.append(line.substr(col));
    } else {
        out.append(line);
        out.append(col - line.size(), ' ');
        out.append(piece);
    }
}

// Puts piece(k) at (col, line + k) for k from 0 to count - 1. The lines that exist are rewritten in one
// edit; the rows past the end go after the last line in another, laid out as one Lines.Add per row
// would lay them out (an empty row added to a text without a final break only supplies that break).
template <class PieceAt>
void PlacePieces(platform::TextModel& memo, int32_t col, int32_t line, int count, PieceAt piece_at) {
    if (count < 1) return;
    const size_t c = static_cast<size_t>(std::max<int32_t>(col, 0));
    const int lines = memo.Count();
    bool ends_with_break = memo.Line(memo.RowCount() - 1).empty();
    std::string rewritten;
    std::string appended;
    int first = -1;
    int last = -1;
    for (int k = 0; k < count; ++k) {
        const int64_t t = int64_t{line} + k;
        const std::string_view piece = piece_at(k);
        if (t >= 0 && t < lines) {
            if (first >= 0) rewritten.append("\r\n");
            if (first < 0) first = static_cast<int>(t);
            last = static_cast<int>(t);
            AppendPlaced(rewritten, memo.Line(static_cast<int>(t)), c, piece);
        } else if (ends_with_break) {
            appended.append(c, ' ');
            appended.append(piece);
            appended.append("\r\n");
        } else {
            appended.append("\r\n");
            appended.append(c, ' ');
            appended.append(piece);
            ends_with_break = c == 0 && piece.empty();
        }
    }
    if (first >= 0) ReplaceRows(memo, first, last, rewritten);
    if (!appended.empty()) memo.Replace(memo.Length(), 0, appended);
    memo.SetModified(true);
}

}  // namespace

std::string StartCornerStatus(const TBox& box) { return std::to_string(int64_t{box.StartLine} + 1); }

std::string CornersStatus(const TBox& box) {
    if (box.StartCol == box.EndCol && box.StartLine == box.EndLine) return std::to_string(int64_t{box.EndLine} + 1);
    return std::to_string(int64_t{box.StartLine} + 1) + "," + std::to_string(box.StartCol) + " : " +
           std::to_string(int64_t{box.EndLine} + 1) + "," + std::to_string(box.EndCol);
}

bool BoxCopy(const platform::TextModel& memo, const TBox& box, platform::TextModel& work,
             platform::Clipboard& clipboard) {
    return Transfer(memo, box, work, clipboard, nullptr);
}

bool BoxCut(platform::TextModel& memo, const TBox& box, platform::TextModel& work, platform::Clipboard& clipboard) {
    return Transfer(memo, box, work, clipboard, &memo);
}

void BoxPaste(platform::TextModel& memo, int32_t col, int32_t line, platform::TextModel& work,
              const platform::Clipboard& clipboard) {
    work.Clear();
    work.Replace(0, 0, clipboard.GetText());
    PlacePieces(memo, col, line, work.Count(), [&work](int k) { return work.Line(k); });
}

void FixedStringPaste(platform::TextModel& memo, int32_t col, int32_t line, std::string_view piece, int count) {
    PlacePieces(memo, col, line, count, [piece](int) { return piece; });
}

std::string_view FirstLineOf(std::string_view text) {
    const size_t brk = text.find_first_of("\r\n");
    return brk == std::string_view::npos ? text : text.substr(0, brk);
}

}  // namespace editor
