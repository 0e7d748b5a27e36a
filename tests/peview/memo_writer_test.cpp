#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "peview/host.h"
#include "platform/text_model.h"

namespace peview {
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

}  // namespace
}  // namespace peview
