#include "shared/memo_helpers.h"

#include <gtest/gtest.h>

namespace shared {
namespace {

using platform::TextModel;

TEST(MemoTextOffsetTest, CountsBytesAndTwoPerBreak) {
    TextModel memo("ab\r\n\r\nxyz\r\n");
    struct Case {
        int line, column, offset;
    } cases[] = {
        {0, 1, 0},    // the very start
        {0, 3, 2},    // the end of "ab"
        {1, 1, 4},    // the empty line
        {2, 1, 6},    // 2 + 0 + 2 * 2 + 0
        {2, 4, 9},    // the end of "xyz"
        {3, 1, 11},   // the empty row after the final break
        {5, 1, 15},   // lines past the text count as empty lines
        {0, 0, -1},   // column 0 is one before the line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemoTextOffset(memo, c.line, c.column), c.offset) << c.line << "," << c.column;
        std::vector<std::string> lines{"ab", "", "xyz"};
        EXPECT_EQ(LinesTextOffset(lines, c.line, c.column), c.offset) << c.line << "," << c.column;
    }
}

TEST(MemoSelectionPosTest, StartAndEndOfTheSelection) {
    TextModel memo("abcd\r\nef\r\n\r\nghi");
    platform::TextSelection selection(memo);
    selection.Select(4, 0);  // the caret at the end of the 4-byte line 0
    EXPECT_EQ(GetMemoCursorPos(selection), (TPoint{4, 0}));
    EXPECT_EQ(GetMemoSelStartPos(selection), (TPoint{4, 0}));
    selection.Select(7, 5);  // from "f" to the very start of line 3
    EXPECT_EQ(GetMemoSelStartPos(selection), (TPoint{1, 1}));
    EXPECT_EQ(GetMemoCursorPos(selection), (TPoint{0, 3}));
}

TEST(IsFileOpenTest, ExactCaseSensitiveComparison) {
    TDocumentTabs tabs;
    EXPECT_FALSE(IsFileOpen(tabs, "/tmp/a.txt"));
    tabs.Add("a.txt", "/tmp/a.txt");
    tabs.Add("new", "");
    EXPECT_TRUE(IsFileOpen(tabs, "/tmp/a.txt"));
    EXPECT_FALSE(IsFileOpen(tabs, "/TMP/A.TXT"));
    EXPECT_FALSE(IsFileOpen(tabs, "/tmp/./a.txt"));
    EXPECT_TRUE(IsFileOpen(tabs, ""));  // a new document's empty path is a path like any other
}

TEST(CloseActiveTabTest, AsksOnlyForAModifiedMemo) {
    TDocumentTabs tabs;
    int asked = 0;
    bool answer = false;
    auto ask = [&](std::string_view q) {
        ++asked;
        EXPECT_EQ(q, kCloseQuestion);
        return answer;
    };
    EXPECT_FALSE(CloseActiveTab(tabs, ask));  // no tab: nothing

    tabs.Add("a", "a");
    tabs.Add("b", "b");
    tabs.Tab(0).Memo()->SetText("text");
    tabs.Tab(0).Memo()->Put(0, "changed");
    ASSERT_TRUE(tabs.Tab(0).Memo()->Modified());

    EXPECT_FALSE(CloseActiveTab(tabs, ask));  // No keeps the tab, its text and its flag
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(tabs.Count(), 2);
    EXPECT_EQ(tabs.Tab(0).Memo()->Text(), "changed");
    EXPECT_TRUE(tabs.Tab(0).Memo()->Modified());

    answer = true;
    EXPECT_TRUE(CloseActiveTab(tabs, ask));
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(tabs.Count(), 1);
    EXPECT_EQ(tabs.ActiveIndex(), 0);
    EXPECT_EQ(tabs.Active()->Caption(), "b");

    EXPECT_TRUE(CloseActiveTab(tabs, ask));  // not modified: no question
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(tabs.ActiveIndex(), -1);
}

TEST(CloseActiveTabTest, ATabWithoutMemoCountsAsUnmodified) {
    TDocumentTabs tabs;
    tabs.Add("start.scr", "/s/start.scr", false);
    EXPECT_TRUE(CloseActiveTab(tabs, [](std::string_view) { return false; }));
    EXPECT_EQ(tabs.Count(), 0);
}

std::string Order(const TDocumentTabs& tabs) {
    std::string s;
    for (int i = 0; i < tabs.Count(); ++i) s += tabs.Tab(i).Caption();
    return s;
}

class TabDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        tabs.Add("1", "");
        tabs.Add("2", "");
        tabs.Add("3", "");
    }
    TDocumentTabs tabs;
    TTabDrag drag;
};

TEST_F(TabDragTest, DraggingTheFirstTabOntoTheThird) {
    tabs.SetActive(0);  // the press made the pressed tab active
    EXPECT_TRUE(drag.MouseDown(true, 10, tabs));
    EXPECT_EQ(drag.MouseUp(150, 2, tabs), TTabDrag::Cursor::HandPoint);
    EXPECT_EQ(Order(tabs), "231");
    EXPECT_EQ(tabs.ActiveIndex(), 2);
    EXPECT_EQ(drag.TabDragging, 0);
    EXPECT_EQ(drag.DragStartX, 150);
}

TEST_F(TabDragTest, DraggingLeftShiftsTheTabsBetween) {
    tabs.SetActive(2);
    drag.MouseDown(true, 100, tabs);
    drag.MouseUp(5, 0, tabs);
    EXPECT_EQ(Order(tabs), "312");
    EXPECT_EQ(tabs.ActiveIndex(), 0);
}

TEST_F(TabDragTest, CursorFollowsTheDistance) {
    EXPECT_EQ(drag.MouseMove(40), TTabDrag::Cursor::HandPoint);  // no drag
    drag.MouseDown(true, 40, tabs);
    EXPECT_EQ(drag.MouseMove(45), TTabDrag::Cursor::Unchanged);  // 5 pixels
    EXPECT_EQ(drag.MouseMove(35), TTabDrag::Cursor::Unchanged);
    EXPECT_EQ(drag.MouseMove(46), TTabDrag::Cursor::HSplit);  // 6 pixels
    EXPECT_EQ(drag.MouseMove(34), TTabDrag::Cursor::HSplit);
}

TEST_F(TabDragTest, ReleaseOverNoTabChangesOnlyTheDragState) {
    tabs.SetActive(1);
    drag.MouseDown(true, 60, tabs);
    drag.MouseUp(400, -1, tabs);
    EXPECT_EQ(Order(tabs), "123");
    EXPECT_EQ(tabs.ActiveIndex(), 1);
    EXPECT_EQ(drag.TabDragging, 0);
    EXPECT_EQ(drag.DragStartX, 400);
}

TEST_F(TabDragTest, OtherButtonsAndAnEmptyRowStartNoDrag) {
    EXPECT_FALSE(drag.MouseDown(false, 10, tabs));
    EXPECT_EQ(drag.TabDragging, 0);
    TDocumentTabs empty;
    EXPECT_FALSE(drag.MouseDown(true, 10, empty));
    EXPECT_EQ(drag.TabDragging, 0);
}

TEST_F(TabDragTest, ATabClosedDuringTheDragIsNotMoved) {
    tabs.SetActive(2);
    drag.MouseDown(true, 10, tabs);
    tabs.Remove(2);
    tabs.Remove(1);
    drag.MouseUp(10, 0, tabs);
    EXPECT_EQ(Order(tabs), "1");
}

TEST(DocumentTabsTest, ActiveTabFollowsAddRemoveAndMove) {
    TDocumentTabs tabs;
    tabs.Add("a", "");
    EXPECT_EQ(tabs.ActiveIndex(), 0);  // the first tab is active by itself
    tabs.Add("b", "");
    tabs.Add("c", "");
    tabs.Add("d", "");
    EXPECT_EQ(tabs.ActiveIndex(), 0);  // later ones are not
    tabs.SetActive(2);
    tabs.Move(2, 0);  // the active tab moves along
    EXPECT_EQ(Order(tabs), "cabd");
    EXPECT_EQ(tabs.ActiveIndex(), 0);
    tabs.Move(3, 1);  // a move before it shifts it
    EXPECT_EQ(Order(tabs), "cdab");
    EXPECT_EQ(tabs.ActiveIndex(), 0);
    tabs.SetActive(2);
    tabs.Remove(0);  // a tab before the active one
    EXPECT_EQ(tabs.Active()->Caption(), "a");
    tabs.Remove(1);  // the active one: its right neighbour takes over
    EXPECT_EQ(tabs.Active()->Caption(), "b");
    tabs.Remove(1);  // the active last one: the one before
    EXPECT_EQ(tabs.Active()->Caption(), "d");
    EXPECT_NE(tabs.Tab(0).Id(), 0u);
}

}  // namespace
}  // namespace shared
