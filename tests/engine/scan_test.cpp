#include <gtest/gtest.h>

#include "engine/scan.h"

namespace engine {
namespace {

TEST(Scan, SkipSpacesAndSkipToSpace) {
    struct Case {
        const char* text;
        int32_t from;
        int32_t skipSpaces;
        int32_t skipToSpace;
    } cases[] = {
        {"  a", 1, 3, 1},      // two blanks, then a letter
        {"   ", 1, 4, 1},      // only blanks: Length + 1
        {"abc", 9, 9, 10},     // already past the end
        {"\ta", 1, 1, 3},      // a tab is not a blank
        {"\x81\x40x", 1, 1, 4},  // nor is the full-width blank
        {"ab c", 1, 1, 3},     // the blank at 3
        {"abc", 1, 1, 4},      // no blank: Length + 1
        {"", 1, 1, 2},         // empty text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkipSpaces(c.text, c.from), c.skipSpaces);
        EXPECT_EQ(SkipToSpace(c.text, c.from), c.skipToSpace);
    }
}

TEST(Scan, IsBlankRange) {
    EXPECT_TRUE(IsBlankRange("abc", 2, 1));
    EXPECT_FALSE(IsBlankRange("   ", 1, 5));
    EXPECT_TRUE(IsBlankRange("a  b", 2, 3));
    EXPECT_FALSE(IsBlankRange("a  b", 2, 4));
    EXPECT_TRUE(IsBlankRange(" x", INT32_MIN, 1));  // positions below 1 read the first byte
    EXPECT_FALSE(IsBlankRange("x ", INT32_MIN, 0));
    EXPECT_TRUE(IsBlankRange(" x", INT32_MIN, 0));
    EXPECT_FALSE(IsBlankRange("  ", 1, INT32_MAX));
}

TEST(Scan, ReadNumber) {
    struct Case {
        const char* text;
        int32_t value;
        int32_t end;
    } cases[] = {
        {"0042x", 42, 5},              // leading zeros, stops on the x
        {"2147483647", 2147483647, 11},
        {"2147483648", 0, 11},         // does not fit: 0, position past the run
        {"99999999999999999999", 0, 21},
        {"x", 0, 1},                   // no digits: 0, not moved
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t pos = 1;
        EXPECT_EQ(ReadNumber(c.text, pos), c.value);
        EXPECT_EQ(pos, c.end);
    }
    // Starting below 1 reads the first byte once per position; past the end reads nothing.
    const struct {
        const char* text;
        int32_t start, value, end;
    } starts[] = {{"12x", 0, 112, 3}, {"12x", -1, 1112, 3}, {"x1", 0, 0, 0}, {"12", 3, 0, 3}, {"12", 7, 0, 7}};
    for (const auto& c : starts) {
        int32_t pos = c.start;
        EXPECT_EQ(ReadNumber(c.text, pos), c.value) << c.text << " from " << c.start;
        EXPECT_EQ(pos, c.end) << c.text << " from " << c.start;
    }
}

TEST(Scan, ClassesAndCharCode) {
    EXPECT_TRUE(IsNameStart("^a", 1));
    EXPECT_FALSE(IsNameStart("_a", 1));
    EXPECT_FALSE(IsNameStart("1a", 1));
    EXPECT_FALSE(IsNameStart("\x82\xA0", 1));
    EXPECT_FALSE(IsNameStart("a", 2));  // past the end reads no byte
    EXPECT_TRUE(IsNameStart("a", 0));   // below 1 reads the first byte
    EXPECT_TRUE(IsQuoteChar("'", 1));
    EXPECT_TRUE(IsQuoteChar("\"", 1));
    EXPECT_FALSE(IsQuoteChar("`", 1));
    EXPECT_TRUE(IsNumChar("7", 1));
    EXPECT_EQ(CharCode(""), 0);
    EXPECT_EQ(CharCode("\xFC"), 252);
}

TEST(Scan, ReadName) {
    struct Case {
        const char* text;
        const char* name;
        int32_t end;
    } cases[] = {
        {"a.b_c~1[2]", "a.b_c~1", 8},  // stops on the bracket
        {"`x", "", 1},                  // a backquote is no name character
        {"ab\\c", "ab", 3},             // nor a backslash
        {"x^y z", "x^y", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t pos = 1;
        std::string name = "old";
        ReadName(c.text, pos, name);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(pos, c.end);
    }
    const struct {
        const char* text;
        int32_t start;
        const char* name;
        int32_t end;
    } starts[] = {{"ab c", 0, "ab", 3}, {"ab", 2, "b", 3}, {"ab", 3, "", 3}, {"ab", 9, "", 9}};
    for (const auto& c : starts) {
        int32_t pos = c.start;
        EXPECT_EQ(ReadName(c.text, pos), c.name) << c.text << " from " << c.start;
        EXPECT_EQ(pos, c.end) << c.text << " from " << c.start;
    }
}

TEST(Scan, ReadLiteral) {
    struct Case {
        const char* text;
        bool ok;
        const char* value;
        int32_t end;
    } cases[] = {
        {"'it''s'", true, "it", 5},          // stops on the second of two adjacent quotes
        {"\"a'b\"", true, "a'b", 6},         // the other quote may appear freely
        {"\"abc", false, "old", 1},          // unclosed: nothing changes
        {"\"\"x", true, "", 3},              // empty literal
        {"x'", false, "old", 1},             // not a quote
        {"'\x83\x7D'", true, "\x83\x7D", 5},  // double-byte characters copied as bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t pos = 1;
        std::string value = "old";
        EXPECT_EQ(ReadLiteral(c.text, pos, value), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(pos, c.end);
    }
}

TEST(Scan, SubStrFollowsTheSubstringRule) {
    EXPECT_EQ(SubStr("abcdef", 2, 3), "bcd");
    EXPECT_EQ(SubStr("abcdef", 0, 2), "ab");
    EXPECT_EQ(SubStr("abcdef", -5, 2), "ab");
    EXPECT_EQ(SubStr("abc", 4, 1), "");
    EXPECT_EQ(SubStr("abc", 2, 0), "");
    EXPECT_EQ(SubStr("abc", 2, 99), "bc");
}

}  // namespace
}  // namespace engine
