// Helpers on memos and document tabs shared by the programs.
//
// Positions in a memo are character offsets: every byte of a line counts one, every line break two.
// Lines and columns of the two selection helpers count from 0; the column argument of
// MemoTextOffset counts from 1, as the script language and the search routines count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_model.h"
#include "platform/text_selection.h"
#include "shared/document_tabs.h"

namespace shared {

// X carries the column, Y the line.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Line and column of the end of the selection (the caret after a plain click).
TPoint GetMemoCursorPos(const platform::TextSelection& selection);
// Line and column of the start of the selection.
TPoint GetMemoSelStartPos(const platform::TextSelection& selection);

// The character offset of (line from 0, column from 1): the lengths of the lines before, two per
// line break, plus column - 1. Lines past the end of the text count as empty lines.
int32_t MemoTextOffset(const platform::TextModel& memo, int32_t line, int32_t column);
// The same over a plain list of lines (the workbench's search buffer).
int32_t LinesTextOffset(const std::vector<std::string>& lines, int32_t line, int32_t column);

// Saves a memo as a text file: every line followed by CR LF, the last one too (TextModel::WriteLines),
// replacing the file atomically (platform::SaveFileAtomic: the old file stays whole on any failure).
// On failure *error, when given, says why.
bool SaveMemoLines(const std::string& native_path, const platform::TextModel& memo, std::string* error = nullptr);

// Is the path open in one of the tabs? An exact, case-sensitive byte comparison of the paths.
bool IsFileOpen(const TDocumentTabs& tabs, std::string_view path);

// The close question asked before a modified tab is closed.
inline constexpr std::string_view kCloseQuestion =
    "\x95\xdb\x91\xb6\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x82\xaa\x95\xc2\x82\xb6"
    "\x82\xdc\x82\xb7\x82\xa9?";  // "保存されていませんが閉じますか?"

// Closes the active tab. When its memo is modified, `ask_yes` is asked the close question first and
// only a yes closes the tab. Nothing is saved. Returns whether a tab was closed.
bool CloseActiveTab(TDocumentTabs& tabs, const std::function<bool(std::string_view question)>& ask_yes);

// Reordering tabs by dragging them along the tab row with the left mouse button.
class TTabDrag {
public:
    enum class Cursor { Unchanged, HandPoint, HSplit };

    // A press. With the left button and at least one tab, starts a drag of the active tab (the press
    // has already made the pressed tab active). Returns whether a drag started.
    bool MouseDown(bool left_button, int32_t x, const TDocumentTabs& tabs);
    // The cursor the tab row shows for a move to x.
    Cursor MouseMove(int32_t x) const;
    // A left-button release over the tab `hit_index` (-1: not over a tab): the dragged tab takes that
    // place and becomes active. Ends the drag whatever it hit. Returns the cursor to show.
    Cursor MouseUp(int32_t x, int32_t hit_index, TDocumentTabs& tabs);
    // A release elsewhere (over a memo) also ends a drag.
    void Cancel() { TabDragging = 0; }

    uint8_t TabDragging = 0;
    int32_t DragStartX = 0;
    int32_t DragPageIndex = 0;
};

}  // namespace shared
