#include "editor/string_exchange.h"

#include <gtest/gtest.h>

#include <vector>

namespace editor {
namespace {

TEST(ExchangeLineTest, AroundTheFirstDelimiter) {
    const struct {
        const char* line;
        const char* delimiter;
        const char* end_text;
        const char* after;
    } cases[] = {
        {"key=value", "=", "", "value=key"},
        {"a=b;c", "=", ";", "b=a;c"},
        {"a;b=c", "=", ";", "a;b=c"},        // the first end text stands before the delimiter
        {"no delimiter", "=", ";", "no delimiter"},
        {",x", ",", "", "x,"},               // nothing before the delimiter
        {"x,", ",", "", ",x"},               // nothing after it
        {"a=b=c", "=", "", "b=c=a"},         // only the first delimiter counts
        {"a=b", "=", ";", "b=a"},            // an end text that does not occur: as without one
        {"a=;c", "=", ";", "=a;c"},          // the end text right after the delimiter
        {"k::v//x", "::", "//", "v::k//x"},  // several bytes each
        {"a==b", "==", "=", "a==b"},         // the end text starts inside the delimiter
        {"\x8c\xae=\x92\x6c;", "=", ";", "\x92\x6c=\x8c\xae;"},  // double-byte text moves whole
        {"", "=", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExchangeLine(c.line, c.delimiter, c.end_text), c.after);
    }
}

class StringExchangeTest : public ::testing::Test {
protected:
    std::string Run(const platform::TextSelection* memo) {
        return StringExchange(memo, delimiter, end_text, work, clipboard, [this](const ExchangeChoice& shown) {
            asked.push_back(shown);
            return answer;
        });
    }

    std::string delimiter = "=";
    std::string end_text;
    platform::TextModel work{"old"};
    platform::MemoryClipboard clipboard;
    std::optional<ExchangeChoice> answer;
    std::vector<ExchangeChoice> asked;
};

TEST_F(StringExchangeTest, TheSelectionExchangedOntoTheClipboard) {
    platform::TextModel memo("head\r\na=b;c\r\na;b=c\r\nplain\r\ntail");
    platform::TextSelection sel(memo);
    sel.Select(6, 21);  // from "a=b;c" to the break after "plain"
    answer = ExchangeChoice{"=", ";"};
    EXPECT_EQ(Run(&sel), "");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].delimiter, "=");  // the dialog starts from the stored values
    EXPECT_EQ(asked[0].end_text, "");
    EXPECT_EQ(end_text, ";");
    // The line structure of the selection is kept, its final break too.
    EXPECT_EQ(clipboard.GetText(), "b=a;c\r\na;b=c\r\nplain\r\n");
    EXPECT_EQ(memo.Text(), "head\r\na=b;c\r\na;b=c\r\nplain\r\ntail");
    EXPECT_FALSE(memo.Modified());
}

TEST_F(StringExchangeTest, WithoutSelectionTheOldClipboardTextIsExchanged) {
    platform::TextModel memo("x=y");
    platform::TextSelection sel(memo);
    clipboard.SetText("key=value\r\nk2=v2");
    answer = ExchangeChoice{"=", ""};
    EXPECT_EQ(Run(&sel), "");
    EXPECT_EQ(clipboard.GetText(), "value=key\r\nv2=k2");
}

TEST_F(StringExchangeTest, AnEmptyDelimiterIsStoredAndReported) {
    platform::TextModel memo("a=b");
    platform::TextSelection sel(memo);
    sel.SelectAll();
    clipboard.SetText("before");
    answer = ExchangeChoice{"", "end"};
    EXPECT_EQ(Run(&sel), msg::kNoDelimiter);
    EXPECT_EQ(delimiter, "");
    EXPECT_EQ(end_text, "end");
    EXPECT_EQ(clipboard.GetText(), "before");
    EXPECT_EQ(work.Text(), "old");
}

TEST_F(StringExchangeTest, CancelKeepsTheSettingsAndNoTabAsksNothing) {
    platform::TextModel memo("a=b");
    platform::TextSelection sel(memo);
    sel.SelectAll();
    clipboard.SetText("before");
    end_text = ";";
    answer = std::nullopt;
    EXPECT_EQ(Run(&sel), "");
    EXPECT_EQ(delimiter, "=");
    EXPECT_EQ(end_text, ";");
    EXPECT_EQ(clipboard.GetText(), "before");

    answer = ExchangeChoice{",", ""};
    EXPECT_EQ(Run(nullptr), "");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(delimiter, "=");
    EXPECT_EQ(clipboard.GetText(), "before");
}

}  // namespace
}  // namespace editor
