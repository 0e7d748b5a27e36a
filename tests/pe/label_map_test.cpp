// The label map, its hash index and the label file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/support/temp_dir.h"
#include "pe/label_map.h"
#include "platform/paths.h"

namespace {

using peview::TMap;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Map, FindGivesTheFirstEntryOfAnAddress) {
    TMap m;
    std::string name = "x";
    EXPECT_FALSE(m.Find(0x401000, &name));
    EXPECT_EQ(name, "");
    m.Add(0x401000, "a");
    m.Add(0x401000, "b");
    m.Add(0x501000, "c");   // same low 16 bits: the same first slot
    m.Add(-1, "");          // an empty name is still found
    ASSERT_TRUE(m.Find(0x401000, &name));
    EXPECT_EQ(name, "a");
    ASSERT_TRUE(m.Find(0x501000, &name));
    EXPECT_EQ(name, "c");
    EXPECT_TRUE(m.Find(-1, &name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(m.Count(), 4);
    EXPECT_TRUE(m.Modified());
    m.Rename(0, "start");
    EXPECT_EQ(m.NameAt(0), "start");
    EXPECT_EQ(m.AddressAt(0), 0x401000);
    m.Clear();
    EXPECT_FALSE(m.Modified());
    EXPECT_FALSE(m.Find(0x401000, nullptr));
}

TEST(Map, AFullIndexStillKeepsTheEntries) {
    TMap m;
    for (int i = 0; i < peview::THashTable::kSlots + 3; ++i) m.Add(i * 7, "n");
    EXPECT_EQ(m.Count(), peview::THashTable::kSlots + 3);
    EXPECT_TRUE(m.Find(7, nullptr));
    EXPECT_FALSE(m.Find(peview::THashTable::kSlots * 7, nullptr));  // added after the table filled
    EXPECT_FALSE(m.Find(3, nullptr));                                // every slot probed
}

TEST(MapFile, TextOfTheEntries) {
    TMap m;
    EXPECT_EQ(m.SaveToText(), "");
    m.Add(0x00401000, "start");
    m.Add(0x00402000, "");
    m.Add(-1, std::string(300, 'n'));
    m.Add(0x00ABCDEF, "   blanks");
    EXPECT_EQ(m.SaveToText(), " 00401000 start\r\n/00402000\r\n FFFFFFFF " + std::string(300, 'n') +
                                  "\r\n 00ABCDEF    blanks\r\n");
    TMap back;
    back.LoadFromText(m.SaveToText());
    ASSERT_EQ(back.Count(), 3);  // the entry with an empty name is dropped
    EXPECT_EQ(back.NameAt(0), "start");
    EXPECT_EQ(back.AddressAt(1), -1);
    EXPECT_EQ(back.NameAt(1), std::string(255, 'n'));
    EXPECT_EQ(back.NameAt(2), "blanks");
    EXPECT_FALSE(back.Modified());
}

TEST(MapFile, ParseLine) {
    struct Case {
        const char* line;
        bool added;
        int32_t address;
        const char* name;
    } cases[] = {
        {" 00401000 start", true, 0x401000, "start"},
        {" 0040abcd lower", true, 0x40ABCD, "lower"},
        {" 00401000 ", true, 0x401000, ""},          // an empty name
        {" 0040100G bad", false, 0, ""},             // not a hexadecimal digit
        {" 00401000-x", false, 0, ""},               // column 10 is not a blank
        {" 0040 000 x", false, 0, ""},               // a blank inside the address
        {" 00401000", false, 0, ""},                 // too short
        {"/00401000", false, 0, ""},                 // only lines that begin with a blank
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        TMap m;
        m.LoadFromText(c.line);
        ASSERT_EQ(m.Count(), c.added ? 1 : 0) << c.line;
        if (c.added) {
            EXPECT_EQ(m.AddressAt(0), c.address) << c.line;
            EXPECT_EQ(m.NameAt(0), c.name) << c.line;
        }
    }
    TMap m;
    m.LoadFromText("junk\r\n 00000001 a\r\n xx\n 00000002 b\r 00000003 c");
    ASSERT_EQ(m.Count(), 3);  // lines around bad ones are read
    EXPECT_EQ(TMap::TrimLeadingBlanks(std::string(255, ' ') + "x"), std::string(255, ' '));
    EXPECT_EQ(TMap::TrimLeadingBlanks("   "), "");
}

class MapFileIo : public testing::Test {
protected:
    // Each test has a folder of its own: ctest runs tests of one program side by side.
    test::TempDir temp_;
    std::string dir_ = temp_.path();
};

TEST_F(MapFileIo, SaveReplacesTheFileAndClearsModified) {
    const std::string path = dir_ + "/prog.map";
    std::ofstream(path) << "old contents\r\n";
    TMap m;
    m.Add(0x401000, "start");
    const auto r = m.SaveToFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(m.Modified());
    EXPECT_EQ(ReadFile(path), " 00401000 start\r\n");
    // Nothing but the label file is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u);  // readable by others, as a file the program creates
    TMap back;
    back.Add(1, "kept");
    ASSERT_TRUE(back.LoadFromFile(path).ok);
    EXPECT_EQ(back.Count(), 2);  // loading adds; the caller clears first
    EXPECT_FALSE(back.Modified());
}

TEST_F(MapFileIo, FailuresReportThePathAndKeepModified) {
    TMap m;
    m.Add(0x401000, "start");
    const std::string missing = dir_ + "/no/such/folder/prog.map";
    const auto w = m.SaveToFile(missing);
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find(missing), std::string::npos);
    EXPECT_TRUE(m.Modified());
    const auto r = m.LoadFromFile(missing);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, platform::FileErrorMessage(platform::FileStep::Open, missing, ENOENT));
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(m.Count(), 1);
    const std::string fifo = dir_ + "/pipe.map";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(m.LoadFromFile(fifo).ok);  // refused at once instead of waiting for a writer
    EXPECT_EQ(m.Count(), 1);
}

}  // namespace
