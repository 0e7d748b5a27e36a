/*
 * Checks a rendered dump against its fixture's statements and a stored golden file. ExpectGolden
 * uses PartLines to cut out one view's lines, looks for the stated lines there, then compares the
 * whole text byte for byte. The statements are checked before the environment variable is read, so
 * they also count in a run that rewrites the file.
 */
#include "pe/support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace petest {

std::vector<std::string> PartLines(const std::string& text, const std::string& view) {
    std::vector<std::string> lines;
    bool in = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // Steps over the CRLF. A last line without one sets at to size + 2, which ends the loop.
        at = end + 2;
        if (line.rfind("### ", 0) == 0) {
            in = line == "### " + view;
        } else if (in) {
            lines.push_back(line);
        }
    }
    return lines;
}

void ExpectGolden(const Fixture& f, const std::string& actual, const std::set<std::string>& views,
                  const std::string& path) {
    for (const auto& [view, line] : f.shows) {
        if (!views.count(view)) continue;
        const std::vector<std::string> lines = PartLines(actual, view);
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << f.name << " " << view << " lacks: " << line;
    }
    for (const auto& [view, tail] : f.ends) {
        if (!views.count(view)) continue;
        const std::vector<std::string> lines = PartLines(actual, view);
        // A dump shorter than the tail is compared whole: 5 lines and a tail of 2 give from = 3,
        // while 1 line gives 0.
        const size_t from = lines.size() >= tail.size() ? lines.size() - tail.size() : 0;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()), tail)
            << f.name << " " << view << " does not end as stated";
    }
    const char* update = std::getenv("QDX_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), actual) << f.name << " differs from " << path;
}

}  // namespace petest
