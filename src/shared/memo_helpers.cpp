/*
 * Converts between memo offsets and line/column positions, saves a memo, and carries out closing
 * and dragging of tabs on top of TDocumentTabs. The drag keeps only the press position and the
 * tab's index between mouse events; the tab row itself changes at the release.
 */
#include "shared/memo_helpers.h"

#include <cstdlib>

#include "platform/file_save.h"

namespace shared {

namespace {

TPoint PosOfOffset(const platform::TextModel& memo, int64_t offset) {
    const int row = memo.RowFromOffset(offset);
    const int64_t start = memo.RowOffset(row);
    return TPoint{static_cast<int32_t>(offset - start), row};
}

}  // namespace

// The end of the selection is its start plus its length; with nothing selected this is the same
// position as GetMemoSelStartPos gives.
TPoint GetMemoCursorPos(const platform::TextSelection& selection) {
    return PosOfOffset(selection.Model(), selection.SelStart() + selection.SelLength());
}

TPoint GetMemoSelStartPos(const platform::TextSelection& selection) {
    return PosOfOffset(selection.Model(), selection.SelStart());
}

int32_t MemoTextOffset(const platform::TextModel& memo, int32_t line, int32_t column) {
    int64_t before = 0;  // bytes of the lines before `line`
    if (line > 0) {
        const int rows = memo.RowCount();
        if (line < rows) {
            before = memo.RowOffset(line) - 2 * static_cast<int64_t>(line);
        } else {
            before = memo.Length() - 2 * static_cast<int64_t>(rows - 1);
        }
    }
    return static_cast<int32_t>(before + 2 * static_cast<int64_t>(line) + column - 1);
}

int32_t LinesTextOffset(const std::vector<std::string>& lines, int32_t line, int32_t column) {
    int64_t sum = 0;
    // The loop stops at the end of the list, but the return still counts two for every line up to
    // `line`, so lines past the end act as empty ones, as in MemoTextOffset.
    for (int32_t i = 0; i < line && i < static_cast<int32_t>(lines.size()); ++i) {
        sum += static_cast<int64_t>(lines[static_cast<size_t>(i)].size());
    }
    return static_cast<int32_t>(sum + 2 * static_cast<int64_t>(line) + column - 1);
}

bool SaveMemoLines(const std::string& native_path, const platform::TextModel& memo, std::string* error) {
    // Straight from the model's rows to the file: a large memo is never joined into one string.
    return platform::SaveFileAtomic(
        native_path, [&memo](platform::FileSink& file) { return memo.WriteLines([&file](std::string_view piece) { return file.Write(piece); }); },
        error);
}

bool IsFileOpen(const TDocumentTabs& tabs, std::string_view path) {
    for (int i = 0; i < tabs.Count(); ++i) {
        // New documents have an empty path, so an empty `path` matches the first of them.
        if (tabs.Tab(i).Path() == path) return true;
    }
    return false;
}

bool CloseActiveTab(TDocumentTabs& tabs, const std::function<bool(std::string_view question)>& ask_yes) {
    TDocumentTab* tab = tabs.Active();
    if (tab == nullptr) return false;
    const platform::TextModel* memo = tab->Memo();
    if (memo != nullptr && memo->Modified()) {
        // Without a function to ask, the answer counts as no and a modified tab stays open. A tab
        // without a memo skips the question.
        if (!ask_yes || !ask_yes(kCloseQuestion)) return false;
    }
    tabs.Remove(tabs.ActiveIndex());
    return true;
}

bool TTabDrag::MouseDown(bool left_button, int32_t x, const TDocumentTabs& tabs) {
    if (!left_button || tabs.ActiveIndex() < 0) return false;
    TabDragging = 1;
    DragStartX = x;
    DragPageIndex = tabs.ActiveIndex();
    return true;
}

TTabDrag::Cursor TTabDrag::MouseMove(int32_t x) const {
    if (TabDragging == 0) return Cursor::HandPoint;
    // The distance must exceed 5: from a press at 100, 105 leaves the cursor alone and 106 changes
    // it. The difference is taken in 64 bits so that it cannot overflow.
    return std::abs(static_cast<int64_t>(DragStartX) - x) > 5 ? Cursor::HSplit : Cursor::Unchanged;
}

TTabDrag::Cursor TTabDrag::MouseUp(int32_t x, int32_t hit_index, TDocumentTabs& tabs) {
    // A tab that was closed since the press has nothing left to move.
    if (hit_index >= 0 && hit_index < tabs.Count() && DragPageIndex >= 0 && DragPageIndex < tabs.Count()) {
        // Moving comes first, because only then does hit_index name the dragged tab; activating
        // first would select the tab it was dropped on.
        tabs.Move(DragPageIndex, hit_index);
        tabs.SetActive(hit_index);
    }
    TabDragging = 0;
    DragStartX = x;
    return Cursor::HandPoint;
}

}  // namespace shared
