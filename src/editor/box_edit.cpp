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

// Fills `work` with the box's rows and copies it whole to the clipboard; with `cut` (the memo itself),
// also takes the box's bytes out of the memo's lines in the same pass.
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
    for (int64_t l = box.StartLine; l <= box.EndLine; ++l) {
        const int32_t line_index = static_cast<int32_t>(l);
        const std::string_view line = LineAt(memo, line_index);
        AppendRow(text, line, col, width);
        if (cut != nullptr && width > 0 && line.size() > col) {
            std::string rest(line.substr(0, col));
            if (end_col < line.size()) rest.append(line.substr(end_col));
            cut->Put(line_index, rest);
        }
    }
    if (cut != nullptr) cut->SetModified(true);
    work.SetText(text);
    work.SelectAll();
    work.CopyToClipboard(clipboard);
    return true;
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

void PlacePiece(platform::TextModel& memo, int32_t col, int32_t line, std::string_view piece) {
    const size_t c = static_cast<size_t>(std::max<int32_t>(col, 0));
    if (line < 0 || line >= memo.Count()) {
        std::string row(c, ' ');
        row.append(piece);
        memo.Add(row);
    } else {
        const std::string_view old = memo.Line(line);
        std::string row;
        row.reserve(std::max(old.size(), c) + piece.size());
        if (old.size() > c) {
            row.append(old.substr(0, c));
            row.append(piece);
            row.append(old.substr(c));
        } else {
            row.append(old);
            row.append(c - old.size(), ' ');
            row.append(piece);
        }
        memo.Put(line, row);
    }
    memo.SetModified(true);
}

void BoxPaste(platform::TextModel& memo, int32_t col, int32_t line, platform::TextModel& work,
              const platform::Clipboard& clipboard) {
    work.Clear();
    work.PasteFromClipboard(clipboard);
    const int count = work.Count();
    for (int k = 0; k < count; ++k) PlacePiece(memo, col, static_cast<int32_t>(int64_t{line} + k), work.Line(k));
}

void FixedStringPaste(platform::TextModel& memo, int32_t col, int32_t line, std::string_view piece, int count) {
    for (int k = 0; k < count; ++k) PlacePiece(memo, col, static_cast<int32_t>(int64_t{line} + k), piece);
}

std::string_view FirstLineOf(std::string_view text) {
    const size_t brk = text.find_first_of("\r\n");
    return brk == std::string_view::npos ? text : text.substr(0, brk);
}

}  // namespace editor
