/*
 * Builds small PE files in memory: each builder function fills a PeFile, lays its sections at
 * fixed RVAs, points data directories into them and returns the bytes under a name. The first four
 * in AllFixtures are marked as readable by an independent PE reader; the other twelve are not,
 * being no PE files at all or holding counts, offsets or tables that break the format. Several of
 * those tables are written field by field, so their offsets depend on each other and must be
 * changed together. FixtureNamed builds the whole set once and hands out references into it.
 */
#include "peview/support/fixtures.h"

#include <stdexcept>

#include "peview/support/pe_builder.h"

namespace petest {

namespace {

// Sections at fixed RVAs, so every directory's RVA is known when its bytes are built.
constexpr uint32_t kText = 0x1000, kRdata = 0x2000, kEdata = 0x3000, kRsrc = 0x4000, kReloc = 0x5000,
                   kData = 0x6000;

// Thirteen bytes of instructions and 51 of padding fill exactly the 0x40 that BasicExe, among
// others, gives as the virtual size of .text.
std::string Code() {
    // push ebp; mov ebp,esp; call [slot]; xor eax,eax; pop ebp; ret; then int3 padding
    Bytes b;
    // The call's operand starts at byte 5, after 55 8B EC FF 15, and is an absolute address built
    // on image base 0x400000: 0x400000 + 0x2000 + 0x3C = 0x40203C. BasicExe's relocation entry
    // 0x3005 names that byte, so an instruction added before the call would have to move the entry
    // too.
    b.U8(0x55).U8(0x8B).U8(0xEC).U8(0xFF).U8(0x15).U32(0x400000 + kRdata + 0x3C);
    b.U8(0x33).U8(0xC0).U8(0x5D).U8(0xC3);
    while (b.size() < 0x40) b.U8(0xCC);
    return b.s;
}

std::vector<ImportDll> SampleImports() {
    // BasicExe sets directory sizes by hand from this list, so a DLL or a KERNEL32 function added
    // here must be counted there as well. The entries cover imports by name with a hint, an import
    // by ordinal (17) and a DLL name without an extension.
    return {
        {"KERNEL32.dll",
         {{false, 0, 0x0123, "GetModuleHandleA"}, {false, 0, 0x0099, "ExitProcess"}, {true, 17, 0, ""}},
         true},
        {"USER32.dll", {{false, 0, 0x01BD, "MessageBoxA"}}, false},
        {"NODOT", {{false, 0, 7, "Func"}}, true},
    };
}

std::string SjisData() {
    Bytes b;
    // The space before AB ends the hex escape; without it the compiler would read \x67AB as one
    // value too large for a char.
    b.Str("\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67 AB");  // 日本語テキスト AB
    // In code page 932, 0x81 is a lead byte that 0x20 cannot complete, and 0xE5 is another,
    // followed by the '.' of the filling. 0xB1 is a character of a single byte, and 0x0A and 0x7F
    // are control characters.
    b.U8(0x0A).U8(0xB1).U8(0x81).U8(0x20).U8(0x7F).U8(0xE5);
    while (b.size() < 0x2F) b.U8('.');
    // The dots stop at size 0x2F, which puts this byte last in the third row of 16, counted from
    // the start of the data. 82 A0 together form one character in code page 932, so the row
    // boundary falls between its two bytes.
    b.U8(0x82);  // a lead byte in the 16th place of a line ...
    b.U8(0xA0);  // ... and a byte that is not its trail byte opening the next one
    b.Str("end");
    return b.s;
}

// The tree has the three usual levels of type, name and language. Named entries stand before
// numbered ones, and the numbers ascend, as the PE format orders them. The string table's data is
// given with its length of 6, because a bare literal would end at its first zero byte and keep
// only one byte.
std::shared_ptr<ResDir> SampleResources() {
    auto lang = [](uint32_t id, std::string data) { return Dir({IdData(id, std::move(data))}); };
    return Dir({
        Named(u"MYTYPE", Dir({Id(1, lang(1041, "custom"))})),
        Id(1, Dir({Id(1, lang(1041, std::string(48, '\x11')))})),                 // CURSOR
        Id(2, Dir({Named(u"LOGO", lang(0, "BM bitmap"))})),                       // BITMAP
        Id(3, Dir({Id(1, lang(1041, std::string(40, '\x22')))})),                 // ICON
        Id(6, Dir({Id(1, lang(1041, std::string("\x05\x00H\x00i\x00", 6)))})),   // STRING TABLE
        Id(11, Dir({Id(1, lang(1041, "x"))})),                                    // no name
        Id(12, Dir({Id(1, lang(1041, "gc"))})),                                   // GROOP CURSOR
        Id(14, Dir({Named(u"MAINICON", lang(1041, "gi"))})),                      // GROOP ICON
        Id(16, Dir({Id(1, lang(0, "version"))})),                                 // VERSION
        Id(24, Dir({Id(1, lang(1041, "<manifest/>"))})),                          // no name
    });
}

Fixture BasicExe() {
    PeFile pe;
    // The import and resource builders take the section's RVA because the tables hold RVAs of
    // their own parts; a section placed elsewhere than its builder was told would have them point
    // at the wrong bytes.
    const ImportLayout imports = BuildImports(kRdata, SampleImports());
    // An entry holds its type in the top 4 bits and an offset into the page in the lower 12:
    // 0x3005 is type 3, HIGHLOW, at 0x1005. Type 4 in 0x4008 takes the next word, 0x1234, as its
    // parameter. The closing 0x0000 entries make the counts even, so the blocks, 8 + 4 and 8 + 12
    // bytes, end on a 4-byte boundary.
    const std::string relocs = BuildRelocations({
        {kText, {0x3005, 0x0000}},
        {kRdata, {0x3004, 0x4008, 0x1234, 0xA00C, 0x3010, 0x0000}},
    });
    const std::string rsrc = BuildResources(kRsrc, *SampleResources());
    pe.sections = {
        {".text", kText, 0x40, Code(), 0x60000020},
        {".rdata", kRdata, 0, imports.bytes, 0x40000040},
        {".rsrc", kRsrc, 0, rsrc, 0x40000040},
        {".reloc", kReloc, 0, relocs, 0x42000040},
        {".data", kData, 0, SjisData(), 0xC0000040},
    };
    // Three DLLs and the zero descriptor that ends the list, 20 bytes each.
    pe.SetDirectory(1, kRdata, 20 * 4);
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(rsrc.size()));
    pe.SetDirectory(5, kReloc, static_cast<uint32_t>(relocs.size()));
    // KERNEL32's address table only: three functions and a zero slot, 4 bytes each.
    pe.SetDirectory(12, imports.iat_rva[0], 16);
    return {"basic_exe", pe.Build(), true,
            {{"--file-header", "Machine                 = 14C (i386)"},
                               {"--optional-header", "ImageBase               = 400000"},
                               {"--imports", "  KERNEL32.dll:"},
                               {"--imports", "   402068   291:GetModuleHandleA"},  // hint 0x123
                               {"--imports", "  USER32.dll:"}}};
}

// With ordinal base 1, "Alpha" selects function 2, so it has ordinal 1 + 2 = 3 and RVA 0x1030. The
// fifth function's RVA is 0 and no name selects it, which leaves ordinal 5 as an empty slot.
Fixture DllExports() {
    PeFile pe;
    pe.characteristics = 0x2102;
    pe.time_date_stamp = 0;
    pe.image_base = 0x10000000;
    // Names sorted alphabetically, functions in ordinal order: each name takes the function its
    // ordinal-table entry selects.
    const std::string exports = BuildExports(kEdata, "SAMPLE.dll", 1, {0x1010, 0x1020, 0x1030, 0xF0000000u, 0},
                                             {{"Alpha", 2}, {"Beta", 0}, {"Forward", 3}, {"Gamma", 1}},
                                             {"KERNEL32.ExitProcess"}, 0x12345678);
    const std::string relocs = BuildRelocations({{kText, {0x3010}}});
    pe.sections = {
        {".text", kText, 0x40, Code(), 0x60000020},
        {".edata", kEdata, 0, exports, 0x40000040},
        {".reloc", kReloc, 0, relocs, 0x42000040},
    };
    // The size spans everything BuildExports returned, because the PE format tells a forwarder
    // from a code address by whether the function's RVA falls inside the export directory.
    pe.SetDirectory(0, kEdata, static_cast<uint32_t>(exports.size()));
    pe.SetDirectory(5, kReloc, static_cast<uint32_t>(relocs.size()));
    return {"dll_exports", pe.Build(), true,
            {{"--optional-header", "ImageBase               = 10000000"},
                               {"--exports", "  SAMPLE.dll:"},
                               {"--exports", "   00001030     3:Alpha"}}};
}

Fixture OrdinalOnlyExports() {
    PeFile pe;
    pe.characteristics = 0x2102;
    // Only directories 0 to 4 exist for a reader that respects this count, although an entry is
    // set for 5 below.
    pe.number_of_rva_and_sizes = 5;
    const std::string exports = BuildExports(kEdata, "ORD.dll", 100, {0x1000, 0x1004, 0x1008}, {});
    pe.sections = {
        {".text", kText, 0x40, Code(), 0x60000020},
        {".edata", kEdata, 0, exports, 0x40000040},
    };
    pe.SetDirectory(0, kEdata, static_cast<uint32_t>(exports.size()));
    pe.SetDirectory(5, kEdata, 8);  // beyond NumberOfRvaAndSizes: never shown
    return {"ordinal_only_exports", pe.Build(), true,
            {{"--exports", "  ORD.dll:"},
                               {"--exports", "  Base               100"},
                               {"--exports", "  NumberOfFunctions    3"},
                               {"--exports", "  NumberOfNames        0"}}};
}

// Twenty sections are more than the viewer's 16 tabs, which the views tests rely on. They sit one
// page apart, S0 at 0x1000 and S19 at 0x14000, and each is filled with its own letter, so a dump
// of the wrong section shows. "LONGNAME" takes all 8 bytes of the name field and leaves no room
// for a terminating zero.
Fixture Sections20() {
    PeFile pe;
    pe.machine = 0x8664;
    pe.subsystem = 9;
    for (int i = 0; i < 20; ++i) {
        Section s{i == 3 ? "LONGNAME" : "S" + std::to_string(i), 0x1000u * (i + 1), 0x10, std::string(16, static_cast<char>('a' + i)),
                  i == 0 ? 0x60000020u : 0x40000040u};
        pe.sections.push_back(s);
    }
    return {"sections20", pe.Build(), true,
            {{"--file-header", "Machine                 = 8664 (Unknown CPU)"},
                               {"--optional-header", "Subsystem               = 9 (Native)"},
                               {"--sections", "section : LONGNAME"}}};
}

// ---- malformed files

Fixture NotMz() { return {"not_mz", "ZM this is no executable\r\n", false, {{"status", "*** Not Exe File Error ***"}}}; }

// Cutting a default image at 0x80 keeps its DOS header; "NE" and 62 zeros then add 64 bytes, so
// the file ends at 0xC0 with no sections.
Fixture NeExe() {
    std::string b = PeFile{}.Build().substr(0, 0x80);
    b += "NE";
    b.append(62, '\0');
    return {"ne_exe", b, false,
            {{"status", "fatal:unknown executable format!"}}};
}

Fixture PeOffsetNegative() {
    PeFile pe;
    // Read as signed this is -256, before the file's start; read as unsigned it lies almost 4 GB
    // in. A reader must refuse it either way.
    pe.pe_offset = static_cast<int32_t>(0xFFFFFF00u);
    return {"pe_offset_negative", pe.Build(), false,
            {{"status", "fatal:unknown executable format!"}}};
}

Fixture PeOffsetHuge() {
    PeFile pe;
    // Positive, but only 15 below the largest signed 32-bit value, so a bounds check that first
    // adds the size of a header overflows.
    pe.pe_offset = 0x7FFFFFF0;
    return {"pe_offset_huge", pe.Build(), false,
            {{"status", "fatal:unknown executable format!"}}};
}

Fixture MaxCounts() {
    PeFile pe;
    pe.number_of_sections = 0xFFFF;
    pe.number_of_rva_and_sizes = 0xFFFFFFFFu;
    Bytes dir;  // an export directory with every count at 2^32 - 1
    // The name RVA, kEdata + 40, is right behind the 40-byte directory. The ordinal base is at its
    // maximum too, so base plus index wraps to 0 at index 1 in 32 bits. The three tables start at
    // 0x40, 0x60 and 0x80, past the 0x30 bytes written here.
    dir.U32(0).U32(0).U16(1).U16(2).U32(kEdata + 40).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu);
    dir.U32(kEdata + 0x40).U32(kEdata + 0x60).U32(kEdata + 0x80);
    dir.Str("MAX.dll").U8(0);
    // The virtual size makes .text end at 0x1000 + 0x7FFFFFF0 = 0x80000FF0, beyond a signed 32-bit
    // value, and its range also covers .edata at 0x3000.
    pe.sections = {
        {".text", kText, 0x7FFFFFF0, Code(), 0x60000020},
        {".edata", kEdata, 0, dir.s, 0x40000040},
    };
    pe.SetDirectory(0, kEdata, 0x100);
    return {"max_counts", pe.Build(), false,
            {{"--exports", "  MAX.dll:"}}};
}

Fixture OffsetsPastEnd() {
    PeFile pe;
    Section text{".text", kText, 0x1000, Code(), 0x60000020};
    Section far{".far", kRdata, 0x100, "", 0x40000040};
    // Offset plus size is 0x7FFF0000 + 0x10000 = 0x80000000, one more than a signed 32-bit value
    // holds. Both fields must be set before the section is copied into pe.sections.
    far.pointer_to_raw_data = 0x7FFF0000;  // raw data far beyond the end of the file
    far.size_of_raw_data = 0x10000;
    pe.sections = {text, far};
    // The directories start at 0x2000, 0x2010, 0x2020 and 0x2050, all inside the 0x100 bytes of
    // .far, so their RVAs belong to a section while the bytes behind them do not exist.
    for (int i : {0, 1, 2, 5}) pe.SetDirectory(i, kRdata + 0x10 * static_cast<uint32_t>(i), 0x40);
    return {"offsets_past_end", pe.Build(), false,
            {{"--exports", "Fatal: .edata|Export Header Illegal!"}, {"--imports", "Import Table:"}}};
}

Fixture ThunkNoTerminator() {
    PeFile pe;
    // One descriptor whose lookup table runs to the end of the file with ordinal thunks.
    Bytes b;
    // Lookup table and address table are the same one at 0x40. The descriptor and the zero one
    // after it end at 0x28, clear of the name at 0x30.
    b.U32(kRdata + 0x40).U32(0).U32(0).U32(kRdata + 0x30).U32(kRdata + 0x40);
    b.Zeros(20);
    b.To(0x30).Str("LOOSE.dll").U8(0);
    b.To(0x40);
    while (b.size() < 0x200) b.U32(0x80000001u + static_cast<uint32_t>(b.size()));
    Section rdata{".rdata", kRdata, 0, b.s, 0x40000040};
    // The raw size equals the data's 0x200 bytes, so no zero padding follows that could pass for a
    // terminator. The first thunk, written at size 0x40, is 0x80000041: ordinal 65 in the slot at
    // 402040.
    rdata.size_of_raw_data = 0x200;
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, rdata};
    pe.SetDirectory(1, kRdata, 40);
    std::string bytes = pe.Build();
    return {"thunk_no_terminator", bytes, false,
            {{"--imports", "  LOOSE.dll:"}, {"--imports", "   402040    65"}}};
}

Fixture RelocToEof() {
    PeFile pe;
    Bytes b;  // blocks that run to the end of the file without a zero header
    // Each block is 8 bytes of header and four entries, 16 in all, so 31 blocks for pages 0x1000
    // to 0x1F000 end exactly at 0x1F0.
    for (uint32_t page = 0x1000; b.size() < 0x1F0; page += 0x1000) b.U32(page).U32(16).U16(0x3001).U16(0x3002).U16(0x3003).U16(0x3004);
    // The claimed size stands for 0x3FFFFFF4 entries; the section has room for four after this
    // header.
    b.U32(0x9000).U32(0x7FFFFFF0);  // a last block claiming far more entries than the file holds
    b.U16(0x3123);
    while (b.size() < 0x200) b.U16(0x3000 + static_cast<uint16_t>(b.size()));
    Section reloc{".reloc", kReloc, 0, b.s, 0x42000040};
    reloc.size_of_raw_data = 0x200;
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, reloc};
    pe.SetDirectory(5, kReloc, 0x200);
    return {"reloc_to_eof", pe.Build(), false,
            {{"--relocations", "Virtual Address:     1000  size:       10"},
                               {"--relocations", "      1001 HIGHLOW"}}};
}

Fixture ResourceLoop() {
    PeFile pe;
    // root: a named type that points back at the root, and an id type that starts a chain of named
    // directories deeper than the dump follows.
    Bytes b;
    // Writes a directory header of 16 bytes; the caller must follow it with as many 8-byte entries
    // as the two counts say. The root is thus 16 + 2 * 8 = 0x20 bytes, where chain[0] starts, and
    // a chain directory 16 + 8 = 0x18.
    auto dir = [&](uint16_t named, uint16_t ids) { b.U32(0).U32(0).U16(1).U16(0).U16(named).U16(ids); };
    dir(1, 1);
    // The high bit marks the first field as the offset of a name and the second as that of a
    // subdirectory, both from the start of the section. 0x80000000 alone is therefore the
    // directory at offset 0, the root.
    b.U32(0x80000000u | 0x200).U32(0x80000000u);        // "LOOP" -> root
    b.U32(3).U32(0x80000000u | 0x20);                    // ICON -> chain[0]
    for (uint32_t k = 0; k < 12; ++k) {                  // chain[k] at 0x20 + 0x18 * k
        dir(1, 0);
        b.U32(0x80000000u | 0x200).U32(0x80000000u | (0x20 + 0x18 * (k + 1)));
    }
    // The twelfth link leads here, to an empty directory at 0x20 + 0x18 * 12 = 0x140.
    dir(0, 0);
    b.To(0x200);
    b.U16(4).U16('L').U16('O').U16('O').U16('P');
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".rsrc", kRsrc, 0, b.s, 0x40000040}};
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(b.size()));
    return {"resource_loop", pe.Build(), false,
            {{"--resources", "  ResourceDirectory -> : 00000400  *** refers back to an open directory ***"}}};
}

Fixture ImportErrors() {
    PeFile pe;
    // 1: a good DLL; 2: a DLL whose first name thunk lies outside the section (the dump's thunk
    // error); the lookup still knows the first DLL's slot.
    Bytes b;
    // The first descriptor has its lookup table at 0x64, name at 0x50 and slots at 0x80; the
    // second has 0x6C, 0x5A and 0x88. The offsets used below must match these fields.
    b.U32(kRdata + 0x64).U32(0).U32(0).U32(kRdata + 0x50).U32(kRdata + 0x80);
    b.U32(kRdata + 0x6C).U32(0).U32(0).U32(kRdata + 0x5A).U32(kRdata + 0x88);
    b.Zeros(20);
    b.To(0x50).Str("GOOD.dll").U8(0);
    b.To(0x5A).Str("BAD.dll").U8(0);
    b.To(0x64).U32(kRdata + 0xA0).U32(0);
    b.U32(0x00F00000).U32(0);  // a hint-name RVA far outside the section
    b.To(0x80).U32(kRdata + 0xA0).U32(0).U32(0x00F00000).U32(0);
    b.To(0xA0).U16(1).Str("Good\x01Name").U8(0);  // a control byte in the name
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".rdata", kRdata, 0, b.s, 0x40000040}};
    pe.SetDirectory(1, kRdata, 60);
    return {"import_errors", pe.Build(), false,
            {{"--imports", "   402080     1:Good?Name"}, {"--imports", "Fatal: .idata|Import Table Illegal!"}}};
}

Fixture ImportNoThunks() {
    PeFile pe;
    Bytes b;  // a descriptor with neither table, and one whose name lies before the directory
    b.Str("EARLY.dll").U8(0);
    b.To(0x20);
    // The directory starts 0x20 into the section, so "EARLY.dll" at 0x2000 precedes it at 0x2020,
    // and a name offset taken relative to the directory comes out as -0x20.
    const uint32_t dir = kRdata + 0x20;
    b.U32(0).U32(1).U32(0).U32(dir + 0x40).U32(0);
    b.U32(0).U32(0).U32(0).U32(kRdata).U32(dir + 0x50);
    b.Zeros(20);
    b.To(0x60).Str("NOTHUNK.dll").U8(0);
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".rdata", kRdata, 0, b.s, 0x40000040}};
    pe.SetDirectory(1, dir, 60);
    return {"import_no_thunks", pe.Build(), false,
            {{"--imports", "  NOTHUNK.dll:"}, {"--imports", "Fatal: .idata Import Header FirstThunk Illegal"}}};
}

Fixture ExportBadName() {
    PeFile pe;
    pe.characteristics = 0x2102;
    // The exported name holds a line break, so printed raw it would split one line of a dump into
    // two.
    std::string exports = BuildExports(kEdata, "X.dll", 1, {0x1000}, {{"Evil\r\n 00401000 injected", 0}});
    Bytes fix;
    fix.s = exports;
    // Offset 12 is the export directory's name field. Overwriting it in place keeps the length, so
    // exports.size() below still fits.
    fix.Put32(12, 0x7FFF0000);  // the DLL name outside the directory
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".edata", kEdata, 0, fix.s, 0x40000040}};
    pe.SetDirectory(0, kEdata, static_cast<uint32_t>(exports.size()));
    return {"export_bad_name", pe.Build(), false,
            {{"--exports", "Fatal: .edata|Export Header Illegal!"}}};
}

}  // namespace

// A new builder has to be listed here to be found by FixtureNamed, under a name of its own, since
// the first match is returned.
std::vector<Fixture> AllFixtures() {
    return {BasicExe(),   DllExports(),       OrdinalOnlyExports(), Sections20(),   NotMz(),
            NeExe(),      PeOffsetNegative(), PeOffsetHuge(),       MaxCounts(),    OffsetsPastEnd(),
            ThunkNoTerminator(), RelocToEof(), ResourceLoop(),      ImportErrors(), ImportNoThunks(),
            ExportBadName()};
}

const Fixture& FixtureNamed(const std::string& name) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid across tests.
    static const std::vector<Fixture> all = AllFixtures();
    for (const auto& f : all)
        if (f.name == name) return f;
    // A misspelt name fails the test at once instead of giving it an empty file.
    throw std::invalid_argument("no fixture " + name);
}

}  // namespace petest
