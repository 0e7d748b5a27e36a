// Tab on a line of more words than it keeps. (The layout commands' main paths, warnings and
// messages are golden cases under cases/layout-*.)
#include <string>

#include "engine/support/engine_fixture.h"

namespace engine_test {
namespace {

class LayoutTest : public EngineFixture {};

TEST_F(LayoutTest, TabKeepsTheWordsBeyondItsWordLimit) {
    // 201 words are laid out; "b" and "c" lie beyond the limit and must not be lost.
    std::string line;
    for (int i = 0; i < 201; ++i) line += "a ";
    line += "b  c";
    std::string allStops = "Tab(1";
    for (int t = 2; t <= 201; ++t) allStops += "," + std::to_string(t);
    allStops += ")";
    struct Case {
        std::string script;
        std::string result;
    } cases[] = {
        {allStops, std::string(201, 'a') + " b  c"},  // every kept word placed: the rest follows
        {"Tab(3)", "  " + line},                        // words after the last stop keep their spacing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        host.Output().SetText(line);
        EXPECT_EQ(Run(c.script + "\n"), kComplete);
        EXPECT_EQ(host.Output().Text(), c.result);
    }
}

}  // namespace
}  // namespace engine_test
