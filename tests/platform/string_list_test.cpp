#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

TEST(StringList, SetTextSplitsAtEveryKindOfBreak) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},                                   // the empty text has no lines
        {"a", {"a"}},                               //
        {"a\r\n", {"a"}},                           // a final break starts no further line
        {"a\r\n\r\n", {"a", ""}},                   // but a second one does
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},     // lone CR, lone LF, CR LF
        {"a\n\rb", {"a", "", "b"}},                 // LF CR is two breaks
        {"a\r\r\nb", {"a", "", "b"}},               // CR, then CR LF
        {"\r\n", {""}},                             //
        {std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},  // NUL is an ordinary byte
        {"\x82\r\n\x82\xa0", {"\x82", "\x82\xa0"}}, // bytes pass unchanged
    };
    for (const auto& c : cases) {
        StringList list;
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(list.lines(), c.lines) << c.text;
    }
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
    StringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("b");
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(StringList, LineOperations) {
    StringList list;
    list.SetText("a\r\nb\r\nc");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "b");
    EXPECT_EQ(list.Strings(-1), "");  // outside the list reads as empty
    EXPECT_EQ(list.Strings(3), "");

    EXPECT_TRUE(list.Insert(0, "z"));
    EXPECT_TRUE(list.Insert(4, "end"));  // Count() appends
    EXPECT_FALSE(list.Insert(6, "x"));
    EXPECT_TRUE(list.Put(1, "A"));
    EXPECT_FALSE(list.Put(5, "x"));
    EXPECT_TRUE(list.Delete(2));
    EXPECT_FALSE(list.Delete(4));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_EQ(list.lines(), (Lines{"z", "A", "c", "end"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, FilesKeepTheirBytes) {
    test::TempDir dir;
    const std::string path = dir.path() + "\\list.txt";  // a "\" path, as scripts give them
    StringList list;
    list.Add("\x82\xa0\x82\xa2");
    list.Add(std::string("\0\xff", 2));
    ASSERT_TRUE(list.SaveToFile(path));

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(dir.path() + "/list.txt", bytes));
    EXPECT_EQ(bytes, std::string("\x82\xa0\x82\xa2\r\n\0\xff\r\n", 10));

    ASSERT_TRUE(WriteFileBytes(path, "one\ntwo\rthree"));
    StringList back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.lines(), (Lines{"one", "two", "three"}));

    // A failed load leaves the list as it was.
    EXPECT_FALSE(back.LoadFromFile(dir.path() + "/missing.txt"));
    EXPECT_FALSE(back.LoadFromFile(dir.path()));  // a folder is not a file
    EXPECT_EQ(back.Count(), 3);
    EXPECT_FALSE(list.SaveToFile(dir.path() + "/no/such/folder/x.txt"));
}

}  // namespace
}  // namespace platform
