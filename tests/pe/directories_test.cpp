// The export, import, relocation and resource readers beyond what the golden dumps show: the name
// lookups, the entries, malformed tables and the stop key.
#include <gtest/gtest.h>

#include <random>

#include "pe/common.h"
#include "pe/components.h"
#include "pe/pe_file.h"
#include "pe/support/fixtures.h"
#include "pe/support/pe_builder.h"
#include "pe/support/slow_files.h"

namespace {

using namespace petest;
// The loaded file and its directory parts, attached to it as the viewer attaches them.
struct TLoaded : peview::TExe {
    void Attach() { Parts.Attach(&Stream, PeOffset); }
    peview::TComponents Parts;
};

std::unique_ptr<TLoaded> Open(const std::string& bytes) {
    auto cv = std::make_unique<TLoaded>();
    cv->LoadFromBytes(bytes);
    cv->Attach();
    return cv;
}

// Says Escape is held from the n-th question on.
class EscapeAfter : public peview::TViewerHost {
public:
    explicit EscapeAfter(int n) : n_(n) {}
    bool EscapeHeld() override { return ++asked_ > n_; }
    int asked_ = 0;

private:
    int n_;
};

std::string ExportsFile(uint32_t base, std::vector<uint32_t> functions, std::vector<ExportName> names,
                        uint32_t raw_pointer = 0) {
    PeFile pe;
    pe.characteristics = 0x2102;
    const std::string e = BuildExports(0x3000, "T.dll", base, std::move(functions), names);
    Section text(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020);
    Section edata(".edata", 0x3000, 0, e);
    if (raw_pointer) {  // the section's raw data is not in the file
        edata.data.clear();
        edata.virtual_size = 0x200;
        edata.size_of_raw_data = 0x200;
        edata.pointer_to_raw_data = raw_pointer;
    }
    pe.sections = {text, edata};
    pe.SetDirectory(0, 0x3000, static_cast<uint32_t>(e.size()));
    return pe.Build();
}

TEST(Exports, NamesPairWithTheFunctionTheirOrdinalSelects) {
    auto cv = Open(FixtureNamed("dll_exports").bytes);
    const auto& ex = cv->Parts.Exports;
    ASSERT_EQ(ex.Count(), 4);
    const auto alpha = ex.GetEntry(0);
    EXPECT_EQ(alpha.Name, "Alpha");
    EXPECT_EQ(alpha.Ordinal, 3);
    EXPECT_EQ(alpha.Address, 0x1030);
    std::string name;
    ASSERT_TRUE(ex.NameMap().Find(0x10001030, &name));
    EXPECT_EQ(name, "Alpha.3");
    ASSERT_TRUE(ex.NameMap().Find(0x10001010, &name));
    EXPECT_EQ(name, "Beta.1");
    EXPECT_FALSE(ex.NameMap().Modified());
}

TEST(Exports, OrdinalNumbers) {
    // Base 1 and ordinal entry 0 give 1; base 65535 and entry 1 give 65536 in the dump and the map
    // and 0 (16 bits) in the entry.
    auto one = Open(ExportsFile(1, {0x1000}, {{"F", 0}}));
    std::string name;
    ASSERT_TRUE(one->Parts.Exports.NameMap().Find(0x401000, &name));
    EXPECT_EQ(name, "F.1");
    auto big = Open(ExportsFile(65535, {0x1000, 0x1004}, {{"G", 1}}));
    ASSERT_TRUE(big->Parts.Exports.NameMap().Find(0x401004, &name));
    EXPECT_EQ(name, "G.65536");
    EXPECT_EQ(big->Parts.Exports.GetEntry(0).Ordinal, 0);
    platform::TextModel memo;
    big->Parts.Exports.ShowIn(&memo);
    EXPECT_EQ(memo.Line(memo.Count() - 1), "   00001004  65536:G");
}

TEST(Exports, OrdinalOnlyAndAbsentDirectories) {
    auto ord = Open(FixtureNamed("ordinal_only_exports").bytes);
    EXPECT_EQ(ord->Parts.Exports.Count(), 0);
    EXPECT_EQ(ord->Parts.Exports.NameMap().Count(), 0);
    // Attaching a file without exports after one with exports empties the map.
    auto cv = Open(FixtureNamed("dll_exports").bytes);
    ASSERT_GT(cv->Parts.Exports.NameMap().Count(), 0);
    cv->LoadFromBytes(FixtureNamed("basic_exe").bytes);
    cv->Attach();
    EXPECT_EQ(cv->Parts.Exports.NameMap().Count(), 0);
    EXPECT_EQ(cv->Parts.Exports.DirOffset, 0);
}

TEST(Exports, ADirectoryMappedToANegativeOffsetIsNotFound) {
    auto cv = Open(ExportsFile(1, {0x1000}, {{"F", 0}}, 0x80000000u));
    EXPECT_EQ(cv->Parts.Exports.DirOffset, 0);
    EXPECT_EQ(cv->Parts.Exports.Count(), 0);
    platform::TextModel memo("old");
    EXPECT_TRUE(cv->Parts.Exports.ShowIn(&memo));
    EXPECT_TRUE(memo.Empty());
}

TEST(Exports, TablesOutsideTheFileHaveNoEntries) {
    // NumberOfNames 2^32 - 1 with the name table placed before the start of the file.
    std::string bytes = ExportsFile(1, {0x1000}, {{"F", 0}});
    auto cv = Open(bytes);
    const int64_t dir = cv->Parts.Exports.DirOffset;
    Bytes patch;
    patch.s = bytes;
    patch.Put32(static_cast<size_t>(dir) + 24, 0xFFFFFFFFu);
    patch.Put32(static_cast<size_t>(dir) + 32, 0x10);  // AddressOfNames far below the directory's RVA
    auto bad = Open(patch.s);
    EXPECT_EQ(bad->Parts.Exports.Count(), 0);
    platform::TextModel memo;
    bad->Parts.Exports.ShowIn(&memo);
    EXPECT_EQ(memo.Count(), 11);  // the header lines only
}

TEST(Exports, NamesFromTheFileCannotAddLines) {
    // The name "Evil\r\n 00401000 injected" becomes one label and one line.
    auto cv = Open(FixtureNamed("export_crlf_name").bytes);
    std::string name;
    ASSERT_TRUE(cv->Parts.Exports.NameMap().Find(0x401000, &name));
    EXPECT_EQ(name, "Evil?? 00401000 injected.1");
    peview::TMap labels;
    labels.Add(0x401000, name);
    peview::TMap back;
    back.LoadFromText(labels.SaveToText());
    EXPECT_EQ(back.Count(), 1);
}

TEST(Exports, EscapeStopsTheDump) {
    auto cv = Open(FixtureNamed("dll_exports").bytes);
    platform::TextModel memo;
    EscapeAfter host(1);
    cv->Parts.Exports.ShowIn(&memo, host);
    EXPECT_EQ(memo.Count(), 13);  // the header lines and two export lines
}

// ---- imports

TEST(Imports, SlotNames) {
    auto cv = Open(FixtureNamed("basic_exe").bytes);
    const auto& im = cv->Parts.Imports;
    struct Case {
        uint32_t slot;
        const char* name;  // nullptr: no name
    } cases[] = {
        {0x402068, "KERNEL32.GetModuleHandleA"},
        {0x40206C, "KERNEL32.ExitProcess"},
        {0x402070, nullptr},            // imported by ordinal
        {0x402074, nullptr},            // the terminator
        {0x402078, "USER32.MessageBoxA"},  // a DLL with only an address table, at its own FirstThunk
        {0x402080, ".Func"},            // a DLL name without "."
        {0x402069, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        std::string text = "unchanged";
        EXPECT_EQ(im.FindImportName(c.slot, &text), c.name != nullptr) << std::hex << c.slot;
        if (c.name) {
            EXPECT_EQ(text, c.name) << std::hex << c.slot;
        }
    }
}

TEST(Imports, LookupFindsNamesBeforeTheDirectoryButTheDumpStops) {
    // The DLL name and hint-name entry lie before the directory in the same section.
    Bytes b;
    b.Str("EARLY.dll").U8(0);
    b.To(0x10).U16(3).Str("Early").U8(0);
    b.To(0x40);
    const uint32_t dir = 0x2040;
    b.U32(dir + 0x30).U32(0).U32(0).U32(0x2000).U32(dir + 0x30);
    b.Zeros(20);
    b.To(0x70).U32(0x2010).U32(0);
    PeFile pe;
    pe.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020), Section(".idata", 0x2000, 0, b.s)};
    pe.SetDirectory(1, dir, 40);
    auto cv = Open(pe.Build());
    std::string text;
    ASSERT_TRUE(cv->Parts.Imports.FindImportName(0x402070, &text));
    EXPECT_EQ(text, "EARLY.Early");
    platform::TextModel memo;
    cv->Parts.Imports.ShowIn(&memo);
    EXPECT_EQ(memo.Line(memo.Count() - 1), "Fatal: .idata|Import Header Illegal (FFFFFFC0 2000 2040)!");
}

TEST(Imports, ThunkErrorsEndTheDumpWithTheirMessage) {
    auto cv = Open(FixtureNamed("import_errors").bytes);
    platform::TextModel memo;
    cv->Parts.Imports.ShowIn(&memo);
    EXPECT_EQ(cv->Parts.Imports.ErrorText, "Fatal: .idata|Import Table Illegal!");
    EXPECT_EQ(memo.Line(memo.Count() - 1), "Fatal: .idata|Import Table Illegal!");
    std::string text;
    ASSERT_TRUE(cv->Parts.Imports.FindImportName(0x402080, &text));
    EXPECT_EQ(text, "GOOD.Good?Name");
    EXPECT_FALSE(cv->Parts.Imports.FindImportName(0x402088, &text));
}

TEST(Imports, EightDigitSlotsAndALookupTableBeforeTheDirectory) {
    PeFile pe;
    pe.image_base = 0x10000000;
    ImportLayout imports = BuildImports(0x2000, {{"A.dll", {{false, 0, 5, "F"}}, true}});
    Bytes b;
    b.s = imports.bytes;
    PeFile before = pe;
    pe.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020), Section(".idata", 0x2000, 0, b.s)};
    pe.SetDirectory(1, 0x2000, 40);
    auto cv = Open(pe.Build());
    platform::TextModel memo;
    cv->Parts.Imports.ShowIn(&memo);
    EXPECT_EQ(memo.Line(memo.Count() - 1), "   10002030     5:F");  // "%6x" is only a minimum width
    // The lookup table's RVA below the directory: the dump ends there, saying why.
    b.Put32(0, 0x1000);
    before.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020), Section(".idata", 0x2000, 0, b.s)};
    before.SetDirectory(1, 0x2000, 40);
    auto bad = Open(before.Build());
    bad->Parts.Imports.ShowIn(&memo);
    EXPECT_EQ(memo.Line(memo.Count() - 2), "   thunk Ordinary: -- Import Function --");
    EXPECT_EQ(memo.Line(memo.Count() - 1), "Fatal: .idata|Import Table Illegal!");
}

// The lookup as a walk for one address, step by step, as the viewer has always made it; the index
// must give the same answer for every address.
bool WalkLookup(const TLoaded& cv, uint32_t address, std::string* text) {
    const auto& f = cv.Stream;
    const auto& parts = cv.Parts;
    const auto nt = parts.ReadNtHeaders();
    const uint32_t rva = nt.Directory(1).VirtualAddress;
    uint32_t rem_u = 0;
    const int32_t off = parts.RvaToFileOffset(rva, &rem_u);
    if (off < 1) return false;
    const auto rem = static_cast<int32_t>(rem_u);
    int64_t cursor = off;
    for (;;) {
        const uint32_t oft = f.Dword(cursor), stamp = f.Dword(cursor + 4), name = f.Dword(cursor + 12),
                       ft = f.Dword(cursor + 16);
        cursor += 20;
        if (stamp == 0 && name == 0) return false;
        const auto d = static_cast<int32_t>(name - rva);
        if (d > rem) return false;
        const std::string base = peview::TImportsPart::BaseName(peview::SafeName(f.CString(int64_t{off} + d, 256)));
        uint32_t slot = nt.ImageBase() + ft;
        const uint32_t table = oft ? oft : ft;
        if (table == 0) continue;
        for (int64_t at = int64_t{off} + static_cast<int32_t>(table - rva);; at += 4, slot += 4) {
            const uint32_t thunk = f.Dword(at);
            if (thunk == 0) break;
            if (thunk & 0x80000000u) continue;
            const auto n = static_cast<int32_t>(thunk - rva);
            if (n > rem) return false;
            if (slot == address) {
                *text = base + "." + peview::SafeName(f.CString(int64_t{off} + n + 2, 256));
                return true;
            }
        }
    }
}

TEST(Imports, IndexAnswersAsTheWalkDoes) {
    std::mt19937 rng(6);
    std::vector<std::string> files;
    for (const auto& f : AllFixtures()) files.push_back(f.bytes);
    // Damaged copies of a file with imports: bytes of the import section overwritten at random.
    const std::string basic = FixtureNamed("basic_exe").bytes;
    for (int k = 0; k < 300; ++k) {
        std::string b = basic;
        for (int n = 0; n < 4; ++n) b[0x600 + rng() % 0xE0] = static_cast<char>(rng() % 4 == 0 ? 0 : rng());
        files.push_back(b);
    }
    // Copies whose later descriptors repeat the first one (the index passes repeats over).
    for (int k = 1; k <= 2; ++k) {
        std::string b = basic;
        b.replace(0x600 + 20 * k, 20, basic.substr(0x600, 20));
        files.push_back(b);
    }
    std::vector<std::pair<uint32_t, uint32_t>> ranges(files.size(), {0x1F00, 0x2200});  // slot RVAs
    // Descriptors over one table at shifted starts, the slots shifted alike or all from one.
    for (bool shifted : {true, false}) {
        const SlowImports slow = ShiftedImportTables(4096, shifted);
        files.push_back(slow.bytes);
        const uint32_t first = slow.first_slot - 0x400000;
        ranges.emplace_back(first - 8, first + 4 * slow.table_entries + 8);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        auto cv = Open(files[i]);
        if (!cv->IsPe()) continue;
        const uint32_t image_base = cv->Parts.ReadNtHeaders().ImageBase();
        for (uint32_t a = image_base + ranges[i].first; a < image_base + ranges[i].second; ++a) {
            std::string want, got;
            const bool w = WalkLookup(*cv, a, &want);
            ASSERT_EQ(cv->Parts.Imports.FindImportName(a, &got), w) << "file " << i << " address " << std::hex << a;
            if (w) {
                ASSERT_EQ(got, want) << "file " << i;
            }
        }
    }
}

// ---- relocations and resources

TEST(Relocations, BlockRules) {
    auto dump = [](std::string relocs) {
        PeFile pe;
        pe.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020),
                       Section(".reloc", 0x5000, 0, std::move(relocs))};
        pe.SetDirectory(5, 0x5000, 0x40);
        auto cv = Open(pe.Build());
        platform::TextModel memo;
        cv->Parts.Relocations.ShowIn(&memo);
        return memo.Text();
    };
    // A first block of exactly 8 bytes: only the four header lines.
    EXPECT_EQ(dump(BuildRelocations({{0x1000, {}}})),
              "base relocations\r\n  VirtualAddress : 00001000\r\n  SizeOfBlock    : 00000008\r\n \r\n");
    // A block below 8 bytes ends the walk.
    Bytes b;
    b.U32(0x1000).U32(10).U16(0x3001).U32(0x2000).U32(4).U32(0x3000).U32(10).U16(0x3003);
    EXPECT_EQ(dump(b.s), "base relocations\r\n  VirtualAddress : 00001000\r\n  SizeOfBlock    : 0000000A\r\n \r\n"
                         "Virtual Address:     1000  size:        A\r\n      1001 HIGHLOW\r\n \r\n");
}

TEST(Resources, EscapeEndsEveryOpenLevelWithItsClosingLines) {
    auto cv = Open(FixtureNamed("basic_exe").bytes);
    platform::TextModel memo;
    EscapeAfter host(1);
    cv->Parts.Resources.ShowIn(&memo, host);
    const std::string text = memo.Text();
    // The root's first two entries (MYTYPE and its level 2 directory), each block closed.
    int opened = 0, closed = 0;
    for (int i = 0; i < memo.Count(); ++i) {
        const std::string_view l = memo.Line(i);
        if (l.find("Resource Table :") != std::string_view::npos) ++opened;
        if (l.find("-------------") != std::string_view::npos) ++closed;
    }
    EXPECT_EQ(opened, closed);
    EXPECT_EQ(text.find("CURSOR"), std::string::npos);
    EXPECT_EQ(cv->Parts.Resources.StopFlag, 1);
}

TEST(Resources, ADirectoryNamedByManyEntriesIsShownOnce) {
    // Three types that share one level-2 directory.
    Bytes b;
    b.U32(0).U32(0).U16(1).U16(0).U16(0).U16(3);
    for (uint32_t type : {1u, 2u, 3u}) b.U32(type).U32(0x80000000u | 0x30);
    b.To(0x30).U32(0).U32(0).U16(1).U16(0).U16(0).U16(1).U32(7).U32(0x100);
    b.To(0x200);
    PeFile pe;
    pe.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020), Section(".rsrc", 0x4000, 0, b.s)};
    pe.SetDirectory(2, 0x4000, 0x200);
    auto cv = Open(pe.Build());
    platform::TextModel memo;
    cv->Parts.Resources.ShowIn(&memo);
    int blocks = 0, shown = 0;
    for (int i = 0; i < memo.Count(); ++i) {
        if (memo.Line(i).find("Resource Table :") != std::string_view::npos) ++blocks;
        if (memo.Line(i) == "  ResourceDirectory -> : 00000430  *** shown above ***") ++shown;
    }
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(shown, 2);
}

TEST(Resources, ADataEntryAtTheTypeLevel) {
    Bytes b;
    b.U32(0).U32(0).U16(1).U16(0).U16(0).U16(1).U32(3).U32(0x40);
    b.To(0x200);
    PeFile pe;
    pe.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020), Section(".rsrc", 0x4000, 0, b.s)};
    pe.SetDirectory(2, 0x4000, 0x200);
    auto cv = Open(pe.Build());
    platform::TextModel memo;
    cv->Parts.Resources.ShowIn(&memo);
    ASSERT_EQ(memo.Count(), 11);
    EXPECT_EQ(memo.Line(7), "  ID                   : ICON                                              ");
    EXPECT_EQ(memo.Line(8), "  ResourceInstance     : 00000440");
}

TEST(Resources, LongNamesAreSkipped) {
    // A name of 256 units writes no ID line; its entry's data is still dumped.
    Bytes b;
    b.U32(0).U32(0).U16(0).U16(0).U16(1).U16(0);
    b.U32(0x80000000u | 0x20).U32(0x100);
    b.To(0x20).U16(256);
    b.To(0x400);
    PeFile pe;
    pe.sections = {Section(".text", 0x1000, 0x40, std::string(0x40, '\xC3'), 0x60000020), Section(".rsrc", 0x4000, 0, b.s)};
    pe.SetDirectory(2, 0x4000, 0x400);
    auto cv = Open(pe.Build());
    platform::TextModel memo;
    cv->Parts.Resources.ShowIn(&memo);
    EXPECT_EQ(memo.Line(7), "  ResourceInstance     : 00000500");
    EXPECT_EQ(memo.Line(6), "  --- Entry ---  ");
}

}  // namespace
