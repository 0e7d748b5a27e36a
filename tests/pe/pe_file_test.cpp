// The loaded file: bounds-checked reads, the signatures, and the RVA translation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "platform/support/temp_dir.h"
#include "pe/components.h"
#include "pe/pe_file.h"
#include "pe/support/fixtures.h"
#include "pe/support/pe_builder.h"

namespace {

using peview::TExe;
using peview::TFileBytes;

TEST(FileBytes, ReadsOutsideTheFileGiveZeros) {
    TFileBytes f;
    f.Assign(std::string("\x01\x02\x03\x04\x05", 5));
    struct Case {
        int64_t offset;
        uint32_t dword;
        size_t real;  // bytes that came from the file
    } cases[] = {
        {0, 0x04030201, 4},   // inside
        {2, 0x00050403, 3},   // runs past the end
        {5, 0, 0},            // at the end
        {-2, 0x02010000, 2},  // starts before the file
        {-4, 0, 0},           // wholly before it
        {INT64_MAX - 2, 0, 0},
        {INT64_MIN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.Dword(c.offset), c.dword) << c.offset;
        uint8_t b[4];
        EXPECT_EQ(f.Read(c.offset, b, 4), c.real) << c.offset;
    }
    EXPECT_EQ(f.CString(3, 256), std::string("\x04\x05", 2));  // ends at the end of the file
    EXPECT_EQ(f.CString(1, 2), std::string("\x02\x03", 2));   // at most max bytes
    EXPECT_EQ(f.CString(-1, 256), "");
}

TEST(Exe, Signatures) {
    const std::string pe = petest::FixtureNamed("basic_exe").bytes;
    struct Case {
        const char* what;
        std::string bytes;
        const char* signature;
        const char* file_type;
    } cases[] = {
        {"PE file", pe, "MZ", "PE"},
        {"signature bytes swapped", "ZM" + pe.substr(2), "", ""},
        {"one byte", "M", "", ""},
        {"empty", "", "", ""},
        {"NE header", petest::FixtureNamed("ne_exe").bytes, "MZ", "NE"},
        {"header offset past the end", petest::FixtureNamed("pe_offset_huge").bytes, "MZ", ""},
        {"negative header offset", petest::FixtureNamed("pe_offset_negative").bytes, "MZ", ""},
        {"file ends inside the signature", pe.substr(0, 0x81), "MZ", "P"},
        // A relocation count of $40 in the DOS header does not hide the PE part.
        {"64 DOS relocations", [] { petest::PeFile f; f.dos_relocations = 0x40; return f.Build(); }(), "MZ", "PE"},
    };
    for (const auto& c : cases) {
        TExe cv;
        cv.LoadFromBytes(c.bytes);
        EXPECT_EQ(cv.Signature, c.signature) << c.what;
        EXPECT_EQ(cv.FileType, c.file_type) << c.what;
        EXPECT_EQ(cv.DosDump.empty(), std::string(c.signature).empty()) << c.what;
    }
}

TEST(Exe, OpeningANonExecutableForgetsThePreviousFile) {
    TExe cv;
    cv.LoadFromBytes(petest::FixtureNamed("basic_exe").bytes);
    ASSERT_TRUE(cv.IsPe());
    cv.LoadFromBytes("plain text");
    EXPECT_EQ(cv.Signature, "");
    EXPECT_EQ(cv.FileType, "");
    EXPECT_EQ(cv.PeOffset, 0);
    EXPECT_TRUE(cv.DosDump.empty());
}

TEST(Exe, AFileThatCannotBeReadKeepsThePreviousOne) {
    const test::TempDir temp;
    const std::string path = temp.path() + "/pe_file_test.exe";
    std::ofstream(path, std::ios::binary) << petest::FixtureNamed("dll_exports").bytes;
    TExe cv;
    std::string error;
    ASSERT_TRUE(cv.LoadFromFile(path, &error)) << error;
    const int64_t size = cv.Stream.Size();
    EXPECT_FALSE(cv.LoadFromFile(path + ".missing", &error));
    EXPECT_NE(error.find(path + ".missing"), std::string::npos);
    EXPECT_FALSE(cv.LoadFromFile(temp.path(), &error));  // a folder
    const std::string fifo = temp.path() + "/pipe.exe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(cv.LoadFromFile(fifo, &error));  // refused at once instead of waiting for a writer
    EXPECT_EQ(cv.Stream.Size(), size);
    EXPECT_TRUE(cv.IsPe());
}

// Sections: A at RVA 0x1000 (0x200 raw bytes at 0x400), B at 0x1100 overlapping A (raw at 0x800),
// C at 0x3000 with no raw data, D at 0x4000 whose raw data starts past 2 GB.
std::string RvaFile(uint16_t sections = 4) {
    petest::PeFile pe;
    petest::Section a(".a", 0x1000, 0x1000, std::string(0x200, 'a'));
    petest::Section b(".b", 0x1100, 0x400, std::string(0x400, 'b'));
    b.pointer_to_raw_data = 0x800;
    petest::Section c(".c", 0x3000, 0x1000, "");
    c.size_of_raw_data = 0;
    c.pointer_to_raw_data = 0xC00;
    petest::Section d(".d", 0x4000, 0x100, "");
    d.pointer_to_raw_data = 0x80000000u;
    d.size_of_raw_data = 0x100;
    pe.sections = {a, b, c, d};
    pe.number_of_sections = sections;
    pe.size_of_optional_header = 0xF0;  // the section table still follows 248 bytes of headers
    return pe.Build();
}

TEST(Image, RvaToFileOffset) {
    TExe cv;
    cv.LoadFromBytes(RvaFile());
    peview::TDataPart image;  // general reads of the loaded file
    image.Attach(&cv.Stream, cv.PeOffset);
    struct Case {
        uint32_t rva;
        int32_t offset;
        uint32_t remaining;  // 99 when left unchanged
    } cases[] = {
        {0x1000, 0x400, 0x200},
        {0x11FF, 0x5FF, 1},              // the earlier of two overlapping sections wins
        {0x1200, 0x900, 0x300},          // A's raw data ends: B holds it
        {0x1500, 0, 99},                 // B's end: in no section
        {0x0FFF, 0, 99},                 // below the first section (inside the headers)
        {0x3000, 0, 99},                 // a section without raw data maps nothing
        {0x4000, INT32_MIN, 0x100},      // past 2 GB: negative, which callers take as not found
        {0xFFFFFFFF, 0, 99},
    };
    for (const auto& c : cases) {
        uint32_t remaining = 99;
        EXPECT_EQ(image.RvaToFileOffset(c.rva, &remaining), c.offset) << std::hex << c.rva;
        EXPECT_EQ(remaining, c.remaining) << std::hex << c.rva;
    }
    TExe none;
    none.LoadFromBytes(RvaFile(0));
    peview::TDataPart none_image;
    none_image.Attach(&none.Stream, none.PeOffset);
    EXPECT_EQ(none_image.RvaToFileOffset(0x1000), 0);
}

}  // namespace
