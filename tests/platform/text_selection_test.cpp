#include "platform/text_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clipboard.h"
#include "platform/text_model.h"

namespace platform {
namespace {

TEST(TextSelection, SelectionAndClipboard) {
    TextModel m("abc\r\ndef");
    TextSelection sel(m);
    int told = 0;
    sel.SetListener([&] { ++told; });
    MemoryClipboard clip;

    sel.Select(2, 4);
    EXPECT_EQ(sel.SelText(), "c\r\nd");
    sel.SetSelLength(100);  // clamped to the text
    EXPECT_EQ(sel.SelLength(), 6);
    sel.SetSelStart(-4);  // clamped, and the selection emptied
    EXPECT_EQ(sel.SelStart(), 0);
    EXPECT_EQ(sel.SelLength(), 0);
    EXPECT_EQ(told, 3);

    sel.Select(2, 4);
    sel.CopyToClipboard(clip);
    EXPECT_EQ(clip.GetText(), "c\r\nd");
    EXPECT_FALSE(m.Modified());
    sel.CutToClipboard(clip);
    EXPECT_EQ(m.Text(), "abef");
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(sel.SelStart(), 2);
    EXPECT_EQ(sel.SelLength(), 0);

    clip.SetText("1\r\n2");
    sel.PasteFromClipboard(clip);  // the caret ends after the pasted text
    EXPECT_EQ(m.Text(), "ab1\r\n2ef");
    EXPECT_EQ(sel.SelStart(), 6);

    sel.SelectAll();
    sel.SetSelText("xyz");
    EXPECT_EQ(m.Text(), "xyz");
    EXPECT_EQ(sel.SelStart(), 3);

    sel.Select(1, 0);
    clip.SetText("keep");
    sel.CopyToClipboard(clip);  // nothing selected: the clipboard keeps its text
    sel.CutToClipboard(clip);
    EXPECT_EQ(clip.GetText(), "keep");
    EXPECT_EQ(m.Text(), "xyz");
}

// The caret after typing over a selection whose ends meet CR LF pairs: after the new text, counted
// from what the text's length did, however the splice joined or split the pairs.
TEST(TextSelection, TypingOverTheSelectionAtLineBreaks) {
    struct Case {
        const char* name;
        const char* before;
        int64_t start, length;
        const char* typed;
        const char* after;
        int64_t caret;
    };
    const Case cases[] = {
        {"inside a row", "abc", 1, 1, "XY", "aXYc", 3},
        {"a whole break", "ab\r\ncd", 2, 2, "", "abcd", 2},
        {"a CR typed before an LF makes a break", "ab\ncd", 2, 0, "\r", "ab\r\ncd", 3},
        {"from inside a pair: the whole break goes", "ab\r\ncd", 3, 1, "X", "abXcd", 3},
        {"new lines", "ab", 1, 0, "1\r\n2\r\n", "a1\r\n2\r\nb", 7},
        {"past the end: clamped", "ab", 9, 9, "z", "abz", 3},
    };
    for (const Case& c : cases) {
        TextModel m(c.before);
        TextSelection sel(m);
        sel.Select(c.start, c.length);
        sel.SetSelText(c.typed);
        EXPECT_EQ(m.Text(), c.after) << c.name;
        EXPECT_EQ(sel.SelStart(), c.caret) << c.name;
        EXPECT_EQ(sel.SelLength(), 0) << c.name;
    }
}

// What the model's edits do to a selection made before them: an edit that shortens the text pulls
// it in, one that lengthens it leaves it where it was, and a text set anew puts the caret at 0,
// even where replacing the whole text would keep it.
TEST(TextSelection, EditsByProgramCode) {
    struct Case {
        const char* name;
        std::function<void(TextModel&)> edit;
        int64_t start, length;  // afterwards, from a selection of [4, 10) in "abc" CR LF "def" CR LF "ghi"
    };
    const Case cases[] = {
        {"rows put shorter", [](TextModel& m) { m.Put(1, ""); m.Put(2, ""); }, 4, 3},
        {"the last row deleted", [](TextModel& m) { m.Delete(2); }, 4, 6},
        {"two rows deleted", [](TextModel& m) { m.Delete(0); m.Delete(0); }, 3, 0},
        {"shortened, then lengthened", [](TextModel& m) { m.Delete(0); m.Delete(0); m.Add("more"); }, 3, 0},
        {"a row inserted before", [](TextModel& m) { m.Insert(0, "new"); }, 4, 6},
        {"a row added", [](TextModel& m) { m.Add("jkl"); }, 4, 6},
        {"the first line replaced", [](TextModel& m) { m.Replace(0, 5, ""); }, 4, 4},
        {"the whole text replaced", [](TextModel& m) { m.Replace(0, 13, "1234567"); }, 4, 3},
        {"SetText", [](TextModel& m) { m.SetText("1234567"); }, 0, 0},
        {"LoadText", [](TextModel& m) { m.LoadText("1234567\n8"); }, 0, 0},
        {"Clear", [](TextModel& m) { m.Clear(); }, 0, 0},
    };
    for (const Case& c : cases) {
        TextModel m("abc\r\ndef\r\nghi");
        TextSelection sel(m);
        int told = 0;
        sel.Select(4, 6);
        sel.SetListener([&] { ++told; });
        c.edit(m);
        EXPECT_EQ(sel.SelStart(), c.start) << c.name;
        EXPECT_EQ(sel.SelLength(), c.length) << c.name;
        EXPECT_EQ(told, 0) << c.name << ": an edit does not tell the view of a selection it moved";
    }
}

// Two views of one text each keep their own selection; typing in one moves only its own caret and
// pulls in the other's where the text got shorter.
TEST(TextSelection, EachViewHasItsOwn) {
    TextModel m("abcdef");
    TextSelection left(m), right(m);
    left.Select(1, 2);
    right.Select(4, 2);
    EXPECT_EQ(left.SelText(), "bc");
    EXPECT_EQ(right.SelText(), "ef");

    left.SelectAll();
    left.SetSelText("xy");
    EXPECT_EQ(left.SelStart(), 2);
    EXPECT_EQ(right.SelStart(), 2);
    EXPECT_EQ(right.SelLength(), 0);

    {
        TextSelection gone(m);  // a view that closes leaves the model
    }
    m.Add("z");
    EXPECT_EQ(m.Text(), "xy\r\nz");
}

}  // namespace
}  // namespace platform
