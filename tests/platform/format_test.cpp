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
        {"[   ]|  |", Format("[%3d]|%-2s|")},                       // ... padded to its width
        {"", Format("%d", "text")},                              // the wrong kind gives nothing
        {"%q", Format("%q", 1)},                                 // unknown directives stand as they are
        {"-2147483648", Format("%d", INT32_MIN)},                //
        {"\x82\xa0", Format("%s", "\x82\xa0")},                  // bytes pass through
        // formats as the programs use them
        {"Virtual Address:     1000  size:       20",
         Format("Virtual Address: %08X  size: %08X", 0x1000, 0x20)},             // "0" widths pad with blanks
        {"12345", Format("%4.4x", 0x12345)},                                    // precision never cuts digits
        {"- 5", Format("-%02x", 5)},                                            //
        {"   [ 3] =           1A,      1B name",
         Format("   [%2d] =     %8x,%8x %s", 3, 0x1A, 0x1B, "name")},           // data directory line
        {"Push Stk:  1 String:                  ab", Format("Push Stk:%3d String:%20s", 1, "ab")},
        {"Pop Stk:  2 Num:       -42", Format("Pop Stk:%3d Num:%10d", 2, -42)},  // sign inside the width
        {"mov                         eax     ebx,ecx",
         Format("%-27s %-7s %s,%s", "mov", "eax", "ebx", "ecx")},               // listing columns
        {"a-very-long-caption-of-30-bytes x", Format("%-24s %s", "a-very-long-caption-of-30-bytes", "x")},  // never cut
        {"[0040] 00401000 +0000000C]", Format("[%4.4x] %8.8X +%8.8x]", 0x40, 0x401000, 12)},
        {"  FFFFFF     7:x", Format("  %6x  %4u:%s", 0xFFFFFF, 7u, "x")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

TEST(FormatTest, FormatToAppends) {
    std::string line = "  ";
    FormatTo(line, "ID : %-4s|%8.8x", "ab", 255u);
    FormatTo(line, "|%d", -3);
    EXPECT_EQ("  ID : ab  |000000FF|-3", line);
}

}  // namespace
}  // namespace platform
