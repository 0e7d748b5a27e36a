// Writes every test PE file into a folder (for the independent-reader check and the fuzz corpus).
// Usage: peview_fixtures FOLDER [--all]   (without --all only files a PE reader can parse)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pe/support/fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peview_fixtures FOLDER [--all]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const bool all = argc > 2 && std::string(argv[2]) == "--all";
    std::filesystem::create_directories(dir);
    for (const auto& f : petest::AllFixtures()) {
        if (!all && !f.pe_tools) continue;
        std::ofstream(dir / (f.name + ".exe"), std::ios::binary) << f.bytes;
    }
    return 0;
}
