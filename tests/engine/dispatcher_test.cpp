#include <set>

#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

using engine::TScriptEngine;

TEST(KeywordTable, HoldsEveryKeywordOnceLongestFirstAndStackDumpLast) {
    const auto& table = TScriptEngine::KeywordTable();
    ASSERT_EQ(table.size(), 144u);
    std::set<std::string> seen;
    int underscored = 0;
    size_t previous = 12;
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string kw = table[i].Keyword;
        EXPECT_TRUE(seen.insert(kw).second) << kw;
        EXPECT_GE(kw.size(), 1u);
        EXPECT_LE(kw.size(), 12u);
        if (kw[0] == '_') ++underscored;
        if (i + 1 == table.size()) {
            EXPECT_EQ(kw, "StackDump");
        } else {
            EXPECT_LE(kw.size(), previous) << kw << " breaks the longest-first order";
            previous = kw.size();
        }
    }
    EXPECT_EQ(underscored, 44);
    // Every "_" form has its plain form.
    for (const auto& kw : seen) {
        if (kw[0] == '_') {
            EXPECT_TRUE(seen.count(kw.substr(1))) << kw;
        }
    }
}

// The dispatcher's lookup must pick what a plain walk over the table in test order picks, for every
// keyword at a line's end, before an argument, run into a longer word, cut short, and off the start.
TEST(KeywordTable, LookupAgreesWithAWalkInTestOrder) {
    const auto& table = TScriptEngine::KeywordTable();
    const auto walk = [&](std::string_view text, int32_t pos) -> std::string_view {
        for (const auto& row : table) {
            if (engine::MatchAt(text, pos, row.Keyword)) return row.Keyword;
        }
        return {};
    };
    std::vector<std::pair<std::string, int32_t>> probes = {
        {"", 1}, {"x", 1}, {"O", 1}, {"OK", 0}, {"{", 1}, {"}", 1}, {"  {", 3}, {"\x81", 1}, {"Num", 4},
    };
    for (const auto& row : table) {
        const std::string kw = row.Keyword;
        for (const char* tail : {"", "(", "s", "_", "{", " "}) {
            probes.push_back({kw + tail, 1});
            probes.push_back({"ab," + kw + tail, 4});
        }
        probes.push_back({kw.substr(0, kw.size() - 1), 1});
    }
    for (const auto& [text, pos] : probes) {
        EXPECT_EQ(TScriptEngine::KeywordAt(text, pos), walk(text, pos)) << text << " at " << pos;
    }
}

class DispatchTest : public EngineFixture {};

TEST_F(DispatchTest, LongestKeywordWinsAndTheRestOfAWordGoesToTheHandler) {
    // "Str" must not shadow "String"; "Strings" runs String, whose handler meets the "s".
    EXPECT_EQ(Run("String('ab',s)\nStr(12,t)\nStrings('a',u)\n"), kAborted);
    std::string v;
    EXPECT_TRUE(eng.Stores.StrEval.GetValue("s", 0, v));
    EXPECT_EQ(v, "ab");
    EXPECT_TRUE(eng.Stores.StrEval.GetValue("t", 0, v));
    EXPECT_EQ(v, "12");
    EXPECT_EQ(TraceText(), "\"(\" Error >    2:Strings('a',u)\r\n");
}

TEST_F(DispatchTest, UnknownOrMiscasedKeywordIsAnError) {
    struct Case {
        const char* script;
        const char* trace;
    } cases[] = {
        {"Foo", "Command or Function Error >    0:Foo\r\n"},                                    // unknown
        {"\n\n\n\n\n\n\nFoo", "Command or Function Error >    7:Foo\r\n"},                      // line 7
        {"num(1,a)", "Command or Function Error >    0:num(1,a)\r\n"},                          // case matters
        {"\tNum(1,a)", "Command or Function Error >    0:\tNum(1,a)\r\n"},                      // a tab is no blank
        {"Num (1,a)", "\"(\" Error >    0:Num (1,a)\r\n"},                                     // no blank before "("
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Run(c.script), kAborted);
        EXPECT_EQ(TraceText(), c.trace);
    }
}

}  // namespace
}  // namespace engine_test
