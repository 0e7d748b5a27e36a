// Box (rectangle) editing and the fixed-string paste over the byte lines of a document memo.
//
// A box is the byte columns StartCol to EndCol - 1 of the lines StartLine to EndLine, all counted
// from 0; its width is EndCol - StartCol, and a width of 0 is a valid box. Columns count bytes, so a
// box edge may fall inside a double-byte character. Every command empties the hidden scratch memo
// `work`; a paste splits the clipboard's text into lines there, at CR LF only.
//
// Lines at or past the memo's line count read as empty and are never written: a paste that reaches
// past the end appends its rows after the last line instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clipboard.h"
#include "platform/text_model.h"

namespace editor {

struct TBox {
    int32_t StartCol = 0;
    int32_t StartLine = 0;
    int32_t EndCol = 0;
    int32_t EndLine = 0;

    int32_t Width() const { return EndCol - StartCol; }
    // Copy and cut act only on a box whose end corner is not above or left of its start corner.
    bool Valid() const { return EndLine >= StartLine && EndCol >= StartCol; }
    bool operator==(const TBox&) const = default;
};

// Status panel 0 after a mouse-down: the start line, shown from 1.
std::string StartCornerStatus(const TBox& box);
// Status panel 0 after a mouse-up: the line from 1 when both corners are equal, otherwise
// "startline,startcol : endline,endcol" with lines from 1 and columns from 0 ("3,0 : 5,12").
std::string CornersStatus(const TBox& box);

// Box copy: empties `work`; for a valid box puts one row per line of the box on the clipboard (the
// line's bytes from StartCol on, at most Width() of them, padded with blanks to Width()), every row
// followed by CR LF. An invalid box leaves the clipboard as it was.
// Returns whether the clipboard was written.
bool BoxCopy(const platform::TextModel& memo, const TBox& box, platform::TextModel& work,
             platform::Clipboard& clipboard);

// Box cut: box copy, and the box's bytes are taken out of every line of the box that exists (a line
// not longer than StartCol stays as it is); the memo is marked modified. An invalid box changes
// nothing. Returns whether the clipboard was written.
bool BoxCut(platform::TextModel& memo, const TBox& box, platform::TextModel& work, platform::Clipboard& clipboard);

// Box paste: empties `work`, pastes the clipboard's text into it and puts its line k at byte column
// `col` of line `line` + k, inserting and never overwriting: a line longer than col gets the piece
// between its bytes col - 1 and col; a shorter one is padded with blanks to col first; a line at or
// past the end becomes a new line of col blanks and the piece, appended after the last line. A final
// line break starts no further line; a clipboard without text does nothing. Marks the memo modified
// when a piece was placed.
void BoxPaste(platform::TextModel& memo, int32_t col, int32_t line, platform::TextModel& work,
              const platform::Clipboard& clipboard);

// Fixed-string paste: the piece put at (col, line + k) for k from 0 to count - 1, as box paste puts
// each of its pieces; a count below 1 does nothing. An empty piece still appends lines past the end
// and pads short lines to the column.
void FixedStringPaste(platform::TextModel& memo, int32_t col, int32_t line, std::string_view piece, int count);

// The part of a pasted text that a single-line edit keeps: up to its first CR or LF.
std::string_view FirstLineOf(std::string_view text);

}  // namespace editor
