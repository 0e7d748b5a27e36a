// Files made to be slow cost the PE reader work bounded by their size: the work is counted (thunks
// read by the import index and the bytes it keeps, names kept by the export-name map, lines written
// by the dumps), never timed. The viewer's own (the resource dialog's tree, the listing) are in
// tests/peview/slow_files_test.cpp.
#include <gtest/gtest.h>

#include "pe/host.h"
#include "pe/support/dumps.h"
#include "pe/support/slow_files.h"

namespace {

constexpr uint32_t kSize = 1u << 20;


// The import index's bound of steps for a file.
uint64_t IndexBound(const std::string& bytes) {
    return peview::TImportsPart::kIndexStepsAllowance + peview::TImportsPart::kIndexStepsPerDword * (bytes.size() / 4);
}

std::string LastLine(const std::string& text) {
    const size_t end = text.size() >= 2 ? text.size() - 2 : 0;  // before the final CR LF
    const size_t start = text.rfind("\r\n", end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}

TEST(SlowFiles, OpeningAndTheViewsBuildNoNameIndex) {
    // The import-name index and the export-name map are the listing's: opening and every view leave
    // them unbuilt.
    for (const std::string& bytes : {petest::ShiftedImportTables(kSize, false).bytes, petest::ManyExportNames(kSize, 1)}) {
        petest::LoadedPe v(bytes);
        ASSERT_TRUE(v.exe.IsPe());
        for (const char* view : {"--dos", "--file-header", "--optional-header", "--directories", "--sections", "--exports",
                                 "--relocations", "--resources", "--section 1"})
            DumpText(v, view);
        EXPECT_EQ(v.parts.Imports.IndexSteps(), 0u);
        EXPECT_FALSE(v.parts.Exports.NameMapBuilt());
    }
}

TEST(SlowFiles, ImportIndexKeepsNoNames) {
    // Every thunk names another offset of one run of 'R's: each name is 256 bytes of the file, and
    // the index keeps where it lies, a few bytes a slot.
    const auto slow = petest::ImportNamesInOneRun(kSize);
    petest::LoadedPe v(slow.bytes);
    const auto& imports = v.parts.Imports;
    std::string name;
    ASSERT_TRUE(imports.FindImportName(slow.first_slot + 4 * (slow.table_entries - 1), &name));
    EXPECT_EQ(name, "RUN." + std::string(256, 'R'));
    EXPECT_LE(imports.IndexSteps(), IndexBound(slow.bytes) + 1);
    EXPECT_LE(imports.IndexBytes(), 16 * slow.bytes.size());  // 256 bytes of names a slot would be 64 times
}

TEST(SlowFiles, ImportIndexReadsEachSharedRunOnce) {
    // The walks meet at the same slots: each thunk is read once, and every slot gets its name.
    const auto slow = petest::ShiftedImportTables(kSize, true);
    petest::LoadedPe v(slow.bytes);
    const auto& imports = v.parts.Imports;
    std::string name;
    ASSERT_TRUE(imports.FindImportName(slow.first_slot, &name));
    EXPECT_EQ(name, "SLOW.Same");
    EXPECT_LE(imports.IndexSteps(), uint64_t{slow.descriptors} * 2 + slow.table_entries + 2);
    for (uint32_t k : {1u, slow.table_entries / 2, slow.table_entries - 1}) {
        EXPECT_TRUE(imports.FindImportName(slow.first_slot + 4 * k, &name)) << k;
    }
    EXPECT_FALSE(imports.FindImportName(slow.first_slot + 4 * slow.table_entries, &name));
}

TEST(SlowFiles, ImportIndexStopsGrowingAtItsBound) {
    // Every walk crosses the table at other slots: the index ends after its bound of thunk reads.
    const auto slow = petest::ShiftedImportTables(kSize, false);
    petest::LoadedPe v(slow.bytes);
    const auto& imports = v.parts.Imports;
    std::string name;
    ASSERT_TRUE(imports.FindImportName(slow.first_slot, &name));
    EXPECT_EQ(name, "SLOW.Same");
    const uint64_t bound = IndexBound(slow.bytes);
    EXPECT_LE(imports.IndexSteps(), bound + 1);
    EXPECT_GT(imports.IndexSteps(), bound - 1);  // today's walk would go on for ~slots x descriptors
    // The first walk, which names the whole table, is complete.
    EXPECT_TRUE(imports.FindImportName(slow.first_slot + 4 * (slow.table_entries - 1), &name));
}

TEST(SlowFiles, DumpsEndAtTheirTextLimitSayingWhere) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* view;
    };
    const Case cases[] = {
        {"imports, one first slot", petest::ShiftedImportTables(kSize, false).bytes, "--imports"},
        {"imports, shifted slots", petest::ShiftedImportTables(kSize, true).bytes, "--imports"},
        {"resources", petest::OverlappingResourceDirectories(kSize), "--resources"},
        {"exports", petest::ManyExportNames(kSize), "--exports"},
        {"relocations", petest::LongRelocationBlock(kSize), "--relocations"},
    };
    for (const Case& c : cases) {
        petest::LoadedPe v(c.bytes);
        const std::string text = DumpText(v, c.view);
        const int64_t limit = peview::DumpTextLimit(static_cast<int64_t>(c.bytes.size()));
        // the limit, one more line, the closing lines of the open resource levels and the last line
        EXPECT_LE(static_cast<int64_t>(text.size()), limit + 4096) << c.what;
        EXPECT_GE(static_cast<int64_t>(text.size()), limit) << c.what;
        EXPECT_EQ(LastLine(text).rfind("*** stopped at ", 0), 0u) << c.what << ": " << LastLine(text);
        // what stopped it: the text's length, never a claim about the directory
        EXPECT_NE(LastLine(text).find(": more than " + std::to_string(limit) + " bytes of text ***"), std::string::npos)
            << c.what << ": " << LastLine(text);
    }
}

TEST(SlowFiles, ExportNameMapStopsAtItsBound) {
    // Every name entry names one 255-byte name: the map keeps about twice the file's size of names.
    const std::string bytes = petest::ManyExportNames(kSize);
    petest::LoadedPe v(bytes);
    const auto& names = v.parts.Exports.NameMap();
    const int64_t entry = 255 + 2;  // the name, "." and the ordinal
    EXPECT_LE(names.Count(), (2 * static_cast<int64_t>(bytes.size()) + 65536) / entry + 1);
    EXPECT_GT(names.Count(), 0);
}

}  // namespace
