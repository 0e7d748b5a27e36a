// The PE files the golden dumps, the independent-reader check and the fuzz corpus start from.
#pragma once

#include <string>
#include <vector>

namespace petest {

struct Fixture {
    std::string name;   // file name without extension
    std::string bytes;
    bool pe_tools = true;  // an independent PE reader can parse it
};

std::vector<Fixture> AllFixtures();
const Fixture& FixtureNamed(const std::string& name);

}  // namespace petest
