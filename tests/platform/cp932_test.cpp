#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

TEST(Cp932, Utf8Forms) {
    EXPECT_EQ(cp932::ToUtf8("\x82\xA0\x8A\xBF" "A"), "\u3042\u6F22A");
    EXPECT_EQ(cp932::FromUtf8("\u3042\u6F22A"), "\x82\xA0\x8A\xBF" "A");
    EXPECT_EQ(cp932::ToUtf8("\x82"), "\uF782");
    EXPECT_EQ(cp932::FromUtf8("\uF782"), "\x82");
    EXPECT_EQ(cp932::FromUtf8("a\xC3" "b\xFF"), "a?b?");  // malformed UTF-8
    EXPECT_EQ(cp932::FromUtf8("\xED\xA0\x80"), "???");    // an encoded surrogate is malformed
    EXPECT_EQ(cp932::FromUtf8("\U0001F600"), "?");
}

}  // namespace
