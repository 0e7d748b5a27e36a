#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "platform/memo_writer.h"
#include "platform/text_model.h"

namespace platform {
namespace {

// A batch gives the pane the rows that adding its lines joined by CR LF gives, whether it goes in with
// its lines' lengths or, when a line holds a CR LF pair (a name from the file), split by the model;
// lone CR and LF stay bytes of their lines. Lines are added as they are or written in place.
TEST(MemoWriter, PaneRowsAreThoseOfTheLinesAdded) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain lines", {"a", "", "bc"}},
        {"lone breaks", {"a\r", "\nb", "\r", "\n"}},
        {"a line holding CR LF", {"x", "dll.na\r\nme", "y"}},
        {"CR LF at a line's ends", {"\r\nstart", "end\r\n", "z"}},
    };
    for (const auto& c : cases) {
        for (int batches : {1, 3}) {
            platform::TextModel pane("header"), expected("header");
            {
                TMemoWriter out(&pane);
                for (int b = 0; b < batches; ++b) {
                    std::string joined;
                    for (const auto& line : c.lines) {
                        if (b % 2 == 0) {
                            out.Add(line);
                        } else {  // written in place, as the listing's formatter does
                            TLineRoom& room = out.Place();
                            char* p = room.Room(room.line, line.size());
                            std::memcpy(p, line.data(), line.size());
                            out.Placed(line.size(), true);
                        }
                        if (&line != &c.lines.front()) joined += "\r\n";
                        joined += line;
                    }
                    out.Flush();
                    expected.Add(joined);
                }
            }
            EXPECT_EQ(pane.Text(), expected.Text()) << c.name;
            ASSERT_EQ(pane.RowCount(), expected.RowCount()) << c.name;
            for (int i = 0; i < pane.RowCount(); ++i) EXPECT_EQ(pane.Line(i), expected.Line(i)) << c.name << " row " << i;
        }
    }
}

// A line written in place that outgrows the room it started in (a long name) moves with its bytes,
// in a pane and for a sink, between lines before and after it.
TEST(MemoWriter, LinesOutgrowingTheirRoom) {
    const std::string long_line(600 << 10, 'n');
    const std::vector<std::string> lines = {"first", long_line, "middle", long_line + "x", "last"};
    std::string expected;
    for (const auto& line : lines) expected += line + "\r\n";
    platform::TextModel pane;
    std::string sunk;
    {
        TMemoWriter to_pane(&pane);
        TMemoWriter to_sink(nullptr, [&](std::string_view text) { sunk += text; });
        for (TMemoWriter* out : {&to_pane, &to_sink}) {
            for (const auto& line : lines) {
                TLineRoom& room = out->Place();
                char* p = room.line;
                for (size_t at = 0; at < line.size(); at += 1000) {  // made room for a piece at a time
                    const size_t n = std::min<size_t>(1000, line.size() - at);
                    p = room.Room(p, n);
                    std::memcpy(p, line.data() + at, n);
                    p += n;
                }
                out->Placed(static_cast<size_t>(p - room.line), false);
            }
        }
    }
    EXPECT_EQ(pane.Text(), expected);
    EXPECT_EQ(sunk, expected);
}

}  // namespace
}  // namespace platform
