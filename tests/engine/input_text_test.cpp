/*
 * Runs ConvertsToInt32 over a table of texts, checking only whether each is accepted, not what
 * value it gives.
 */
#include <gtest/gtest.h>

#include "engine/input_text.h"

namespace engine {
namespace {

TEST(InputText, ConvertsToInt32) {
    // Leading blanks pass, trailing ones fail. Decimals must fit the signed range, but hex may
    // fill all 32 bits: 0XFFFFFFFF passes, while $123456789, nine digits, fails.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"12", true},           {"12a", false},        {"", false},           {"  -7", true},
        {"+2147483647", true},  {"2147483648", false}, {"-2147483648", true}, {"-2147483649", false},
        {"$FF", true},          {"x1a", true},         {"X1A", true},         {"0x7fffffff", true},
        {"0XFFFFFFFF", true},   {"$123456789", false}, {"$", false},          {"0x", false},
        {"-$10", true},         {"12 ", false},        {" ", false},          {"1 2", false},
        {"99999999999999999999", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertsToInt32(c.text), c.ok) << c.text;
    }
}

}  // namespace
}  // namespace engine
