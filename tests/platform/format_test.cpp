#include "platform/format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform {
namespace {

struct Case {
    std::string expected;
    std::string actual;
};

TEST(FormatTest, Directives) {
    const Case cases[] = {
        {"FF", Format("%x", 255)},                               // lower-case x gives upper-case digits
        {"FF", Format("%X", 255)},                               //
        {"      FF", Format("%8x", 255)},                        // width pads with blanks on the left
        {"000000FF", Format("%8.8x", 255)},                      // precision pads with zeros
        {"      FF", Format("%08X", 255)},                       // a leading 0 is only a width digit
        {"0A", Format("%2.2x", 10)},                             //
        {"FFFFFFFF", Format("%x", -1)},                          // int32 at its own width
        {"FFFFFFFFFFFFFFFF", Format("%x", int64_t{-1})},         // int64 at its own width
        {"4294967295", Format("%u", -1)},                        //
        {"   12:", Format("%5d:", 12)},                          // the error line's number
        {"123456:", Format("%5d:", 123456)},                     // wider numbers are not cut
        {"-0042", Format("%.4d", -42)},                          // the sign stands before the zeros
        {"ab   |", Format("%-5s|", "ab")},                       // minus pads on the right
        {"   ab", Format("%5s", std::string("ab"))},             //
        {"abc", Format("%.3s", "abcdef")},                       // precision cuts text
        {"100%", Format("%d%%", 100)},                           //
        {"x=", Format("x=%d")},                                  // a missing argument gives nothing
        {"", Format("%d", "text")},                              // the wrong kind gives nothing
        {"%q", Format("%q", 1)},                                 // unknown directives stand as they are
        {"-2147483648", Format("%d", INT32_MIN)},                //
        {"\x82\xa0", Format("%s", "\x82\xa0")},                  // bytes pass through
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

}  // namespace
}  // namespace platform
