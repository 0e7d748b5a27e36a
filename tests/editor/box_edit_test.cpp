/*
 * Tests rectangular copy, cut and paste on a text model whose columns are byte offsets. A TBox is
 * written as start column, start line, end column, end line, all from 0, with the end line
 * included and the end column left out. One table of boxes feeds both the copy and the cut test,
 * so a case fixes the clipboard text and the remaining lines together. Paste is checked by
 * written-out results and also against a row-by-row reference built in the test.
 */
#include "editor/box_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor {
namespace {

// The lines joined with CR LF, no break after the last one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
    return s;
}

// Serves as the clipboard's starting text and as the mark of an invalid box: a table entry
// expecting it also expects the call to return false. The table copies it during static
// initialization, which runs in order of definition here, so it has to stay above the table.
const std::string kUntouched = "<untouched>";

// ---- corners in the status bar

TEST(BoxStatusTest, LinesFromOneColumnsFromZero) {
    struct Case {
        TBox box;
        const char* start;    // after the mouse-down
        const char* corners;  // after the mouse-up
    };
    const Case cases[] = {
        {{4, 1, 7, 3}, "2", "2,4 : 4,7"},
        {{0, 2, 12, 4}, "3", "3,0 : 5,12"},
        {{5, 4, 5, 4}, "5", "5"},          // a plain click: the line alone
        {{3, 4, 3, 5}, "5", "5,3 : 6,3"},  // same column, another line
        {{8, 0, 3, 1}, "1", "1,8 : 2,3"},  // an invalid box is still shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        EXPECT_EQ(StartCornerStatus(c.box), c.start);
        EXPECT_EQ(CornersStatus(c.box), c.corners);
    }
}

// ---- copy and cut

struct TransferCase {
    const char* name;
    std::vector<std::string> lines;
    bool final_break;
    TBox box;
    std::string clipboard;             // kUntouched: the clipboard keeps its text
    std::vector<std::string> after_cut;  // the memo's lines after a cut
};

// In the first case columns 4 up to 7 give three bytes per row. The line "ab" ends before column
// 4, so its row is three blanks and a cut leaves it alone. Each clipboard row ends in CR LF, the
// last one too.
const TransferCase kTransfers[] = {
    {"rows of a short line are blanks",
     {"x", "abcdefghij", "ab", "abcdefghij"}, false, {4, 1, 7, 3},
     "efg\r\n   \r\nefg\r\n",
     {"x", "abcdhij", "ab", "abcdhij"}},
    {"a line between the columns is padded and keeps its start",
     {"abcde"}, false, {3, 0, 7, 0},
     "de  \r\n",
     {"abc"}},
    {"a line exactly as long as the start column stays",
     {"abc", "abcdef"}, false, {3, 0, 5, 1},
     "  \r\nde\r\n",
     {"abc", "abcf"}},
    {"width 0 is valid: empty rows, nothing removed",
     {"abc", "def"}, false, {2, 0, 2, 1},
     "\r\n\r\n",
     {"abc", "def"}},
    {"lines past the end give blank rows and are not created",
     {"ab"}, false, {0, 0, 1, 2},
     "a\r\n \r\n \r\n",
     {"b"}},
    {"the empty row after a final break counts as past the end",
     {"abc"}, true, {1, 0, 2, 1},
     "b\r\n \r\n",
     {"ac"}},
    {"a double-byte character cut in the middle",
     {"\x82\xa0\x82\xa2x"}, false, {1, 0, 3, 0},
     "\xa0\x82\r\n",
     {"\x82\xa2x"}},
    {"end column left of the start column: invalid",
     {"abcdefghij", "abcdefghij"}, false, {8, 0, 3, 1},
     kUntouched,
     {"abcdefghij", "abcdefghij"}},
    {"end line above the start line: invalid",
     {"abcdefghij", "abcdefghij"}, false, {1, 1, 3, 0},
     kUntouched,
     {"abcdefghij", "abcdefghij"}},
};

TEST(BoxCopyTest, RowsPaddedToTheWidth) {
    for (const TransferCase& c : kTransfers) {
        SCOPED_TRACE(c.name);
        const std::string text = Lines(c.lines) + (c.final_break ? "\r\n" : "");
        platform::TextModel memo(text);
        // Starts non-empty so that the last check means something: the old rectangle has to go
        // even when the box is invalid and nothing reaches the clipboard.
        platform::TextModel work("old rectangle");
        platform::MemoryClipboard clipboard;
        clipboard.SetText(kUntouched);
        EXPECT_EQ(BoxCopy(memo, c.box, work, clipboard), c.clipboard != kUntouched);
        EXPECT_EQ(clipboard.GetText(), c.clipboard);
        EXPECT_EQ(memo.Text(), text);
        EXPECT_FALSE(memo.Modified());
        EXPECT_EQ(work.Text(), "");  // emptied by every copy
    }
}

TEST(BoxCutTest, RemovesTheBoxFromExistingLines) {
    for (const TransferCase& c : kTransfers) {
        SCOPED_TRACE(c.name);
        const std::string text = Lines(c.lines) + (c.final_break ? "\r\n" : "");
        platform::TextModel memo(text);
        platform::TextModel work;
        platform::MemoryClipboard clipboard;
        clipboard.SetText(kUntouched);
        const bool valid = c.clipboard != kUntouched;
        EXPECT_EQ(BoxCut(memo, c.box, work, clipboard), valid);
        EXPECT_EQ(clipboard.GetText(), c.clipboard);
        EXPECT_EQ(memo.Text(), Lines(c.after_cut) + (c.final_break ? "\r\n" : ""));
        // The flag follows the validity of the box, not a change of text: the width 0 case removes
        // nothing and still sets it.
        EXPECT_EQ(memo.Modified(), valid);
    }
}

// Columns 2 up to 6 take out 2345, cdef and CDEF. The clipboard then ends in CR LF, which must not
// start a fourth row when it is pasted.
TEST(BoxCutTest, PastingTheCutBoxBackRestoresTheText) {
    const std::string text = Lines({"0123456789", "abcdefghij", "ABCDEFGHIJ"});
    platform::TextModel memo(text);
    platform::TextModel work;
    platform::MemoryClipboard clipboard;
    ASSERT_TRUE(BoxCut(memo, {2, 0, 6, 2}, work, clipboard));
    EXPECT_EQ(memo.Text(), Lines({"016789", "abghij", "ABGHIJ"}));
    BoxPaste(memo, 2, 0, work, clipboard);
    EXPECT_EQ(memo.Text(), text);
}

// ---- paste and fixed string

struct PasteCase {
    const char* name;
    std::string text;
    int32_t col;
    int32_t line;
    std::string clipboard;
    std::string after;
};

TEST(BoxPasteTest, InsertsAndNeverOverwrites) {
    const std::string eight = Lines({"0", "1", "2", "3", "4", "5", "6", "7"});
    const PasteCase cases[] = {
        {"past the end: appended after the last line whatever the target line", eight, 5, 9, "a\r\nb\r\nc\r\n",
         eight + "\r\n     a\r\n     b\r\n     c"},
        {"a short line is padded to the column", "ab", 5, 0, "XY", "ab   XY"},
        {"a long line gets the piece between bytes 5 and 6", "0123456789", 5, 0, "XY", "01234XY56789"},
        {"a line exactly as long as the column gets the piece at its end", "abcde", 5, 0, "XY", "abcdeXY"},
        {"pieces run on past the last line", Lines({"abc", "abc"}), 1, 1, "X\r\nY\r\nZ",
         Lines({"abc", "aXbc", " Y", " Z"})},
        {"a final break starts no further line", "abc\r\nabc", 0, 0, "X\r\n", "Xabc\r\nabc"},
        {"an empty piece pads a short line and leaves a long one", Lines({"a", "abcd", "x"}), 2, 0, "P\r\n\r\nQ",
         Lines({"a P", "abcd", "x Q"})},
        {"a text with a final break keeps it", "ab\r\n", 2, 1, "X", "ab\r\n  X\r\n"},
        {"into an empty document", "", 3, 0, "X", "   X\r\n"},
        {"double-byte pieces are placed by bytes", "\x82\xa0\x82\xa2", 1, 0, "\x82\xa4",
         "\x82\x82\xa4\xa0\x82\xa2"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TextModel memo(c.text);
        platform::TextModel work("old");
        platform::MemoryClipboard clipboard;
        clipboard.SetText(c.clipboard);
        BoxPaste(memo, c.col, c.line, work, clipboard);
        EXPECT_EQ(memo.Text(), c.after);
        EXPECT_TRUE(memo.Modified());
        EXPECT_EQ(clipboard.GetText(), c.clipboard);
    }
}

// The paste writes all its rows in two edits; the text must come out as if every row had been put
// with one line edit (Lines[T] := row, or Lines.Add past the end), empty rows and final breaks included.
TEST(BoxPasteTest, SameTextAsOneLineEditPerRow) {
    // Five texts, five clips, two columns and four target lines make 200 combinations. They mix
    // CR, LF and CR LF breaks, and start inside, at and beyond the end of the text.
    const std::string texts[] = {"", "X", "X\r\n", "ab\r\ncdefg\r\n\r\nh", "a\rb\r\nc\n"};
    const std::string clips[] = {"\r\n\r\nB", "P\r\n\r\n\r\nQ\r\n", "\r\n", "only", "\r\nmid\r\n\r\n"};
    for (const std::string& text : texts) {
        for (const std::string& clip : clips) {
            for (const int32_t col : {0, 2}) {
                for (const int32_t line : {0, 1, 3, 7}) {
                    SCOPED_TRACE(::testing::PrintToString(text) + " " + ::testing::PrintToString(clip) + " " +
                                 std::to_string(col) + "," + std::to_string(line));
                    platform::TextModel expected(text);
                    // A text model splits the clip, so its break rules apply to the pieces too:
                    // "P\r\n\r\n\r\nQ\r\n" gives P, two empty pieces and Q. The strings are copies
                    // because that model ends with the lambda.
                    const std::vector<std::string> pieces = [&] {
                        platform::TextModel w(clip);
                        std::vector<std::string> out;
                        for (int k = 0; k < w.Count(); ++k) out.emplace_back(w.Line(k));
                        return out;
                    }();
                    for (size_t k = 0; k < pieces.size(); ++k) {
                        const int t = line + static_cast<int>(k);
                        // Count is read afresh on each pass, since Add makes the text longer.
                        // Target and count then grow by one together, so once one row is appended
                        // the later ones are too.
                        if (t >= expected.Count()) {
                            expected.Add(std::string(static_cast<size_t>(col), ' ') + pieces[k]);
                        } else {
                            std::string row(expected.Line(t));
                            // A row longer than the column is opened at that byte; otherwise
                            // blanks fill the gap, none if the lengths are equal.
                            if (row.size() > static_cast<size_t>(col)) {
                                row.insert(static_cast<size_t>(col), pieces[k]);
                            } else {
                                row += std::string(static_cast<size_t>(col) - row.size(), ' ') + pieces[k];
                            }
                            expected.Put(t, row);
                        }
                    }
                    platform::TextModel memo(text);
                    platform::TextModel work;
                    platform::MemoryClipboard clipboard;
                    clipboard.SetText(clip);
                    BoxPaste(memo, col, line, work, clipboard);
                    EXPECT_EQ(memo.Text(), expected.Text());
                }
            }
        }
    }
}

TEST(BoxPasteTest, AnEmptyClipboardDoesNothing) {
    platform::TextModel memo("abc");
    platform::TextModel work("old");
    platform::MemoryClipboard clipboard;
    BoxPaste(memo, 5, 3, work, clipboard);
    EXPECT_EQ(memo.Text(), "abc");
    EXPECT_FALSE(memo.Modified());
    EXPECT_EQ(work.Text(), "");
}

TEST(FixedStringPasteTest, OnePieceOnCountLines) {
    const std::string four = Lines({"abc", "d", "efgh", "ij"});
    const struct {
        const char* name;
        int32_t col, line;
        std::string piece;
        int count;
        std::string after;
        bool modified;
    } cases[] = {
        {"one byte in front of the first three lines", 0, 0, "#", 3, Lines({"#abc", "#d", "#efgh", "ij"}), true},
        {"inserted at the column, short lines padded", 2, 0, "--", 3, Lines({"ab--c", "d --", "ef--gh", "ij"}), true},
        {"lines past the end appended", 1, 3, "x", 3, Lines({"abc", "d", "efgh", "ixj", " x", " x"}), true},
        {"an empty piece pads short lines and appends lines", 3, 2, "", 3, Lines({"abc", "d", "efgh", "ij ", "   "}),
         true},
        {"count 0 does nothing", 0, 0, "#", 0, four, false},
        {"a negative count does nothing", 0, 0, "#", -2, four, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TextModel memo(four);
        FixedStringPaste(memo, c.col, c.line, c.piece, c.count);
        EXPECT_EQ(memo.Text(), c.after);
        EXPECT_EQ(memo.Modified(), c.modified);
    }
}

// CR LF, a lone LF and a lone CR all end the line; a break at the very start gives an empty
// string, and a text without one comes back whole.
TEST(FirstLineOfTest, UpToTheFirstBreak) {
    EXPECT_EQ(FirstLineOf("ab\r\ncd"), "ab");
    EXPECT_EQ(FirstLineOf("ab\ncd"), "ab");
    EXPECT_EQ(FirstLineOf("ab\rcd"), "ab");
    EXPECT_EQ(FirstLineOf("\r\nx"), "");
    EXPECT_EQ(FirstLineOf("abc"), "abc");
}

}  // namespace
}  // namespace editor
