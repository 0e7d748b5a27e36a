#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace cp932 = platform::cp932;

namespace {

TEST(Cp932, EveryTwoBytePairRoundTrips) {
    std::string pair(2, '\0');
    for (unsigned v = 0; v < 0x10000; ++v) {
        pair[0] = static_cast<char>(v >> 8);
        pair[1] = static_cast<char>(v & 0xFF);
        ASSERT_EQ(cp932::Encode(cp932::Decode(pair)), pair) << std::hex << v;
    }
}

TEST(Cp932, RandomByteStringsRoundTrip) {
    std::mt19937 rng(932);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 64);
    for (int round = 0; round < 2000; ++round) {
        std::string s(len(rng), '\0');
        for (char& c : s) c = static_cast<char>(byte(rng));
        ASSERT_EQ(cp932::Encode(cp932::Decode(s)), s);
        ASSERT_EQ(cp932::FromUtf8(cp932::ToUtf8(s)), s);
    }
}

struct KnownCase {
    const char* bytes;
    std::u16string text;
};

TEST(Cp932, KnownCharactersDecode) {
    const KnownCase cases[] = {
        {"A~\\", u"A~\\"},                            // ASCII is itself, backslash included
        {"\xB1\xDF", u"\uFF71\uFF9F"},                // half-width kana
        {"\x82\xA0", u"\u3042"},                      // hiragana a
        {"\x8A\xBF", u"\u6F22"},                      // a kanji
        {"\x81\x5F", u"\uFF3C"},                      // full-width backslash
        {"\x87\x40", u"\u2460"},                      // NEC special row: circled one
        {"\xFA\x40", u"\u2170"},                      // IBM extension: small roman one
        {"\xF0\x40", u"\uE000"},                      // user-defined area
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::Decode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(cp932::Encode(c.text), c.bytes) << c.bytes;
    }
    EXPECT_EQ(cp932::Decode(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(Cp932, UndecodableBytesBecomePrivateUseCharacters) {
    const KnownCase cases[] = {
        {"\x82", u"\uF782"},                // a lone lead byte at the end
        {"\x82" "A", u"\uF782A"},           // a lead byte before a byte that cannot trail it
        {"\x80\xA0\xFD\xFE\xFF", u"\uF780\uF7A0\uF7FD\uF7FE\uF7FF"},  // no single-byte character
        {"\x85\x40", u"\uF785@"},           // an undefined pair: the trail byte is read again
        // NEC-selected IBM extension duplicate of the IBM row: reads as the bytes, not the character
        {"\xED\x40", u"\uF7ED@"},
        {"\x87\x90", u"\uF787\uF790"},      // NEC duplicate of the "approximately equal" sign (81E0)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::Decode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(cp932::Encode(c.text), c.bytes) << c.bytes;
    }
}

TEST(Cp932, CharactersOutsideTheCodePageEncodeAsQuestionMarks) {
    EXPECT_EQ(cp932::Encode(u"a\u00E9b"), "a?b");       // e acute
    EXPECT_EQ(cp932::Encode(u"\U0001F600x"), "?x");     // one mark for a surrogate pair
    EXPECT_EQ(cp932::Encode(u"\xD800x"), "?x");         // a lone surrogate
}

TEST(Cp932, IncomingTextTakesTheCodePageFormOfTheJisSigns) {
    struct Case {
        std::u16string text;
        const char* bytes;
        bool lost;
    };
    const Case cases[] = {
        {u"\u301C", "\x81\x60", false},  // wave dash
        {u"\u2212", "\x81\x7C", false},  // minus sign
        {u"\u2016", "\x81\x61", false},  // double vertical line
        {u"\u2014", "\x81\x5C", false},  // em dash
        {u"\u00A2\u00A3\u00AC", "\x81\x91\x81\x92\x81\xCA", false},  // cent, pound, not
        {u"\uFF5E\u3042", "\x81\x60\x82\xA0", false},  // the code page's own forms stay as they are
        {u"a\u00E9\u301C", "a?\x81\x60", true},         // e acute has no form at all
        {u"\U0001F600", "?", true},                       // one mark for the pair, and lost
        {u"\uF782", "\x82", false},                        // a byte of our own comes back as the byte
    };
    for (const auto& c : cases) {
        bool lost = false;
        EXPECT_EQ(cp932::EncodeIncoming(c.text, &lost), c.bytes);
        EXPECT_EQ(lost, c.lost) << c.bytes;
    }
    // The codec's own Encode is no place for them: they are not what the code page's bytes read as.
    EXPECT_EQ(cp932::Encode(u"\u301C\u00A3"), "??");
}

TEST(Cp932, Utf8Forms) {
    EXPECT_EQ(cp932::ToUtf8("\x82\xA0\x8A\xBF" "A"), "\u3042\u6F22A");
    EXPECT_EQ(cp932::FromUtf8("\u3042\u6F22A"), "\x82\xA0\x8A\xBF" "A");
    EXPECT_EQ(cp932::ToUtf8("\x82"), "\uF782");
    EXPECT_EQ(cp932::FromUtf8("\uF782"), "\x82");
    EXPECT_EQ(cp932::FromUtf8("a\xC3" "b\xFF"), "a?b?");  // malformed UTF-8
    EXPECT_EQ(cp932::FromUtf8("\xED\xA0\x80"), "???");    // an encoded surrogate is malformed
    EXPECT_EQ(cp932::FromUtf8("\U0001F600"), "?");
}

constexpr size_t kNone = std::string_view::npos;

TEST(Cp932, MatchesStartOnlyWhereACharacterStarts) {
    struct Case {
        std::string text, needle;
        size_t from, expected;
    } cases[] = {
        // ASCII after each kind of byte: a lead byte at either end of both ranges takes it as its second
        {"\x81" "AA", "A", 0, 2},
        {"\x9f" "AA", "A", 0, 2},
        {"\xe0" "AA", "A", 0, 2},
        {"\xfc" "AA", "A", 0, 2},
        {"\x80" "A", "A", 0, 1},  // no lead byte: $80, $A0, $FD-$FF stand alone
        {"\xa0" "A", "A", 0, 1},
        {"\xfd" "A", "A", 0, 1},
        {"\xff" "A", "A", 0, 1},
        // half-width katakana ($A1-$DF) are single bytes, but the second byte of a pair too
        {"\xb1" "A", "A", 0, 1},
        {"\x83\xb1\xb1", "\xb1", 0, 2},
        // the faults users met: "A" inside ア, "\" inside ソ and 表
        {"\x83\x41", "A", 0, kNone},
        {"\x83\x5c\\", "\\", 0, 2},
        {"\x95\x5c", "\\", 0, kNone},
        // a lead byte at the end of the line stands alone and can be found
        {"ab\x81", "\x81", 0, 2},
        {"a\x81\x81\x81", "\x81", 2, 3},
        // invalid pairs: a lead byte takes any byte after it, a blank or a control byte too
        {"\x81 A", " ", 0, kNone},
        {"\x81 A", "A", 0, 2},
        {"\xe0\x7f\x7f", "\x7f", 0, 2},
        // runs of lead bytes pair up from their start: 亜亜 is $88 $9F $88 $9F
        {"\x88\x9f\x88\x9f", "\x9f\x88", 0, kNone},
        {"\x88\x9f\x88\x9f", "\x88\x9f", 1, 2},
        {"x\x88\x9f\x88\x9f\x88", "\x88", 1, 1},
        {"x\x88\x9f\x88\x9f\x88", "\x88", 2, 3},
        {"x\x88\x9f\x88\x9f\x88", "\x88", 4, 5},  // the lone lead byte at the end
        // a needle that begins with a trail byte's code only matches where that code starts
        {"\x82\xa0\x82\xa0", "\xa0\x82", 0, kNone},
        // plain positions: occurrences at or after `from`, overlaps allowed
        {"aaaa", "aa", 0, 0},
        {"aaaa", "aa", 1, 1},
        {"aaaa", "aa", 3, kNone},
        {"abc", "", 0, kNone},
        {"", "a", 0, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp932::FindAtCharacter(c.text, c.needle, c.from), c.expected)
            << cp932::ToUtf8(c.text) << " / " << cp932::ToUtf8(c.needle) << " from " << c.from;
    }
    // The caller may name a later start of a character to walk from; "A" there is a character.
    EXPECT_EQ(cp932::FindAtCharacter("\x83\x41", "A", 1, 1), 1u);
}

// The search looks back from a candidate only; against walking every text from its start, byte by
// byte, over every short text of bytes that play different parts (a lead byte that is also a
// second byte's code, a half-width katakana, ASCII).
TEST(Cp932, FindAtCharacterAgreesWithAWalkFromTheStart) {
    const char alphabet[] = {'\x81', '\x9f', '\xb1', 'A', '\\'};
    // the starts of the characters, walking from the text's start
    const auto starts = [](const std::string& text) {
        std::vector<size_t> out;
        for (size_t i = 0; i < text.size();) {
            out.push_back(i);
            i += cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        }
        return out;
    };
    std::vector<std::string> texts{""};
    for (size_t length = 1; length <= 6; ++length) {
        const size_t before = texts.size();
        for (size_t t = 0; t < before; ++t)
            if (texts[t].size() == length - 1)
                for (char c : alphabet) texts.push_back(texts[t] + c);
    }
    for (const std::string& text : texts) {
        const std::vector<size_t> at = starts(text);
        for (char a : alphabet) {
            for (const std::string& needle : {std::string(1, a), std::string(1, a) + "A", std::string(1, a) + "\x9f"}) {
                for (size_t from = 0; from <= text.size(); ++from) {
                    size_t expected = kNone;
                    for (size_t i : at) {
                        if (i >= from && text.compare(i, needle.size(), needle) == 0) {
                            expected = i;
                            break;
                        }
                    }
                    // from the text's start, and from every start of a character up to `from`
                    ASSERT_EQ(cp932::FindAtCharacter(text, needle, from), expected)
                        << cp932::ToUtf8(text) << " / " << cp932::ToUtf8(needle) << " from " << from;
                    for (size_t walk : at) {
                        if (walk > from) break;
                        ASSERT_EQ(cp932::FindAtCharacter(text, needle, from, walk), expected) << walk;
                    }
                }
            }
        }
    }
}

}  // namespace
