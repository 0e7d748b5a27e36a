// The PE files the golden dumps, the independent-reader check and the fuzz corpus start from.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace petest {

struct Fixture {
    std::string name;   // file name without extension
    std::string bytes;
    bool pe_tools = true;  // an independent PE reader can parse it
    // What the dumps must show, stated from the generator's own values: a view ("--imports", or
    // "status" for the status texts) and a line its dump holds. The golden test checks these beside
    // the golden file, so a rewritten golden file cannot drift from them.
    std::vector<std::pair<std::string, std::string>> shows;
    // The lines a view's dump ends with, stated the same way: where a malformed file stops a dump,
    // and that nothing follows.
    std::vector<std::pair<std::string, std::vector<std::string>>> ends = {};
};

std::vector<Fixture> AllFixtures();
const Fixture& FixtureNamed(const std::string& name);

}  // namespace petest
