#include "shared/replace.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/cp932.h"
#include "shared/byte_search.h"

namespace shared {
namespace {

using platform::TextModel;
using platform::TextSelection;

TEST(AnsiLowerCaseTest, OnlyAsciiCapitalsOutsideDoubleByteCharacters) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ABC xyz [@]", "abc xyz [@]"},
        {"\x82\x60\x82\x61", "\x82\x60\x82\x61"},  // full-width A, B: untouched
        {"\x83\x41Z", "\x83\x41z"},                // the trail byte 0x41 is not "A"
        {"\x81", "\x81"},                          // a lone lead byte at the end
        {"\xc0\xdd", "\xc0\xdd"},                  // half-width katakana are single bytes
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiLowerCase(c.in), c.out) << c.in;

    // Long texts go eight bytes at a time where they can: every character at every position, mixed
    // with double-byte characters whose second byte is a capital's code, against one byte at a time.
    std::string text;
    for (int k = 0; k < 300; ++k) {
        text += static_cast<char>(k % 128);
        if (k % 37 == 0) text += "\x83\x41";  // a double-byte character ending in "A"
        if (k % 53 == 0) text += "\xc0";       // a half-width katakana
    }
    for (size_t from = 0; from < 16; ++from) {
        const std::string part = text.substr(from);
        std::string expected = part;
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto c = static_cast<unsigned char>(expected[i]);
            if (platform::cp932::IsLeadByte(c) && i + 1 < expected.size()) {
                ++i;
            } else if (c >= 'A' && c <= 'Z') {
                expected[i] = static_cast<char>(c + 32);
            }
        }
        EXPECT_EQ(AnsiLowerCase(part), expected) << "from " << from;
    }
}

// A confirmation that answers from a script and records each question and the selection it saw.
struct Script {
    explicit Script(std::deque<int> a) : answers(std::move(a)) {}
    std::deque<int> answers;
    std::vector<std::string> selections;
    int asked = 0;
    TextSelection* memo = nullptr;
    int operator()(const std::string& q) {
        ++asked;
        EXPECT_EQ(q.substr(q.size() - 17), " \x82\xf0\x92u\x8a\xb7\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H");
        selections.push_back(memo->SelText());
        const int a = answers.empty() ? kAnswerCancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
};

struct ReplaceCase {
    const char* name;
    std::string text;
    ReplaceRequest request;
    std::deque<int> answers;
    std::string expected;
    int asked;
    bool modified;
};

TEST(ReplaceInMemoTest, Table) {
    const ReplaceCase cases[] = {
        // the search resumes behind each inserted replacement
        {"all", "aaa", {"a", "aa", false}, {kAnswerAll}, "aaaaaa\r\n", 1, true},
        // occurrences do not overlap
        {"skip", "aaaa", {"aa", "b", false}, {kAnswerSkip, kAnswerSkip}, "aaaa\r\n", 2, false},
        {"case-blind", "xAbCx", {"ABC", "-", true}, {kAnswerReplace}, "x-x\r\n", 1, true},
        {"case-sensitive", "xAbCx", {"ABC", "-", false}, {}, "xAbCx\r\n", 0, false},
        // cancel on the second occurrence keeps the first replacement and ends the memo
        {"cancel", "ab ab\r\nab", {"ab", "X", false}, {kAnswerReplace, kAnswerCancel}, "X ab\r\nab\r\n", 2, true},
        {"empty line", "\r\n\r\n", {"a", "b", false}, {}, "\r\n\r\n", 0, false},
        {"lines", "a-a-\r\nb\r\n-", {"-", "+", false}, {1, 5, 1}, "a+a-\r\nb\r\n+\r\n", 3, true},
        // a match never starts on the second byte of a character: ア ($83 $41) stays, the "A" after
        // it is asked about; "\" in ソ ($83 $5C) and 表 ($95 $5C) neither
        {"trail byte", "\x83\x41" "A", {"A", "B", false}, {kAnswerAll}, "\x83\x41" "B\r\n", 1, true},
        {"backslash", "\x83\x5c\x95\x5c\\", {"\\", "/", false}, {kAnswerReplace}, "\x83\x5c\x95\x5c/\r\n", 1, true},
        {"blind lead", "\x83\x61\x83" "A", {"a", "b", true}, {kAnswerReplace}, "\x83\x61\x83" "A\r\n", 0, false},
        // the trail byte of a double-byte character is never lower-cased
        {"blind trail", "\x83\x41", {"a", "b", true}, {}, "\x83\x41\r\n", 0, false},
    };
    for (const ReplaceCase& c : cases) {
        TextModel memo(c.text);
        TextSelection memo_sel(memo);
        Script script(c.answers);
        script.memo = &memo_sel;
        int answer = kAnswerNone;
        ReplaceInMemo(memo_sel, c.request, answer, std::ref(script));
        // compare the lines (the model keeps a last break or not, as given)
        std::string lines;
        for (int i = 0; i < memo.Count(); ++i) (lines += memo.Line(i)) += "\r\n";
        EXPECT_EQ(lines, c.expected) << c.name;
        EXPECT_EQ(script.asked, c.asked) << c.name;
        EXPECT_EQ(memo.Modified(), c.modified) << c.name;
    }
}

TEST(ReplaceInMemoTest, SelectsEachOccurrenceBeforeAsking) {
    TextModel memo("xxabyyab\r\nab");
    TextSelection memo_sel(memo);
    Script script({kAnswerSkip, kAnswerSkip, kAnswerSkip});
    script.memo = &memo_sel;
    int answer = 0;
    ReplaceInMemo(memo_sel, {"ab", "c", false}, answer, std::ref(script));
    EXPECT_EQ(script.selections, (std::vector<std::string>{"ab", "ab", "ab"}));
    EXPECT_EQ(memo_sel.SelStart(), 10);  // the last one: line 1, column 1
    EXPECT_EQ(memo_sel.SelLength(), 2);
}

TEST(ReplaceInMemoTest, AnswersCarryOverBetweenMemos) {
    // A cancel ends one memo only; the next memo asks again from its first line.
    TextModel first("a a");
    TextSelection first_sel(first);
    TextModel second("a a");
    TextSelection second_sel(second);
    Script script({kAnswerCancel, kAnswerReplace, kAnswerSkip});
    int answer = 0;
    script.memo = &first_sel;
    ReplaceInMemo(first_sel, {"a", "b", false}, answer, std::ref(script));
    EXPECT_EQ(first.Text(), "a a");
    EXPECT_EQ(answer, kAnswerCancel);
    script.memo = &second_sel;
    ReplaceInMemo(second_sel, {"a", "b", false}, answer, std::ref(script));
    EXPECT_EQ(second.Text(), "b a");
    EXPECT_EQ(script.asked, 3);

    // "All" asks no more, also in the next memo.
    TextModel third("a\r\na");
    TextSelection third_sel(third);
    TextModel fourth("aa");
    TextSelection fourth_sel(fourth);
    Script all({kAnswerAll});
    all.memo = &third_sel;
    answer = 0;
    ReplaceInMemo(third_sel, {"a", "b", false}, answer, std::ref(all));
    all.memo = &fourth_sel;
    ReplaceInMemo(fourth_sel, {"a", "b", false}, answer, std::ref(all));
    EXPECT_EQ(third.Text(), "b\r\nb");
    EXPECT_EQ(fourth.Text(), "bb");
    EXPECT_EQ(all.asked, 1);
}

TEST(ReplaceInMemoTest, ReplacingByNothingStillEnds) {
    TextModel memo("aaa");
    TextSelection memo_sel(memo);
    int answer = kAnswerAll;
    ReplaceInMemo(memo_sel, {"a", "", false}, answer, nullptr);
    EXPECT_EQ(memo.Text(), "");
}

// Answering "all" rewrites each line once; it must leave what answering "replace" at every
// occurrence leaves: the text, the selection on the last occurrence, the Modified flag.
TEST(ReplaceInMemoTest, AllGivesWhatReplacingEachOccurrenceGives) {
    struct Case {
        const char* name;
        std::string text;
        ReplaceRequest request;
    } cases[] = {
        {"several a line", "ab ab\r\nxx\r\nab", {"ab", "XYZ", false}},
        {"the replacement holds the search", "aaa\r\na", {"a", "aa", false}},
        {"case-blind around double-byte characters", "\x83\x41Z zz\r\nZ\r\n", {"z", "Q", true}},
        {"shrinking at the text's end", "x\r\nabab", {"ab", "", false}},
        {"no occurrence", "abc\r\ndef", {"q", "r", false}},
        // the second byte of ア ($83 $41) and ソ ($83 $5C) is no occurrence, before or after replacements
        {"never inside a character", "A\x83\x41" "A\x83\x5c\\", {"A", "\x83", false}},
        {"a backslash after ソ", "\x83\x5c\\\x83\x5c", {"\\", "/", false}},
        // a lone CR or LF inside a line next to the replacement makes a CR LF: the line splits
        {"a CR before a replacement LF", "a\rb b\r\nb", {"b", "\nc", false}},
        {"a removal joining CR and LF", "a\r-\nb -", {"-", "", false}},
    };
    for (const Case& c : cases) {
        TextModel all(c.text);
        TextSelection all_sel(all);
        int answer = kAnswerAll;
        ReplaceInMemo(all_sel, c.request, answer, nullptr);

        TextModel each(c.text);
        TextSelection each_sel(each);
        int asked = kAnswerNone;
        ReplaceInMemo(each_sel, c.request, asked, [](const std::string&) { return kAnswerReplace; });

        EXPECT_EQ(all.Text(), each.Text()) << c.name;
        EXPECT_EQ(all_sel.SelStart(), each_sel.SelStart()) << c.name;
        EXPECT_EQ(all_sel.SelLength(), each_sel.SelLength()) << c.name;
        EXPECT_EQ(all.Modified(), each.Modified()) << c.name;
    }
}

}  // namespace
}  // namespace shared
