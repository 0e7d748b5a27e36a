// Writes the files made to be slow (support/slow_files.h), each of about SIZE bytes, into a folder,
// for measuring corvex-dump on them as a whole process.
// Usage: peview_slow_files FOLDER SIZE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pe/support/slow_files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peview_slow_files FOLDER SIZE\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const auto size = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    if (size < 0x1000) {
        std::fprintf(stderr, "peview_slow_files: SIZE must be 4096 or more\n");
        return 2;
    }
    std::filesystem::create_directories(dir);
    const std::vector<std::pair<const char*, std::string>> files = {
        {"nodeless_resource_tree", petest::NodelessResourceTree(size)},            // the dialog's tree
        {"overlapping_resources", petest::OverlappingResourceDirectories(size)},   // the resource dump
        {"import_names_in_one_run", petest::ImportNamesInOneRun(size).bytes},      // the import-name index
        {"shifted_import_tables", petest::ShiftedImportTables(size, false).bytes}, // the imports dump
        {"long_relocation_block", petest::LongRelocationBlock(size)},              // the relocation dump
        {"many_export_names", petest::ManyExportNames(size)},                      // the exports dump
        {"many_short_export_names", petest::ManyExportNames(size, 1)},             // the export-name map
    };
    for (const auto& [name, bytes] : files) std::ofstream(dir / (std::string(name) + ".exe"), std::ios::binary) << bytes;
    return 0;
}
