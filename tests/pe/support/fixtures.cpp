#include "pe/support/fixtures.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "pe/support/pe_builder.h"

namespace petest {

namespace {

// Sections at fixed RVAs, so every directory's RVA is known when its bytes are built.
constexpr uint32_t kText = 0x1000, kRdata = 0x2000, kEdata = 0x3000, kRsrc = 0x4000, kReloc = 0x5000,
                   kData = 0x6000;

// printf formatting for the statements: each line is written from the generator's own values with
// the line's layout as the views define it, never through the views' code.
std::string F(const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

std::string Code() {
    // push ebp; mov ebp,esp; call [slot]; xor eax,eax; pop ebp; ret; then int3 padding
    Bytes b;
    b.U8(0x55).U8(0x8B).U8(0xEC).U8(0xFF).U8(0x15).U32(0x400000 + kRdata + 0x3C);
    b.U8(0x33).U8(0xC0).U8(0x5D).U8(0xC3);
    while (b.size() < 0x40) b.U8(0xCC);
    return b.s;
}

std::vector<ImportDll> SampleImports() {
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
    b.Str("\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67 AB");  // 日本語テキスト AB
    b.U8(0x0A).U8(0xB1).U8(0x81).U8(0x20).U8(0x7F).U8(0xE5);
    while (b.size() < 0x2F) b.U8('.');
    b.U8(0x82);  // a lead byte in the 16th place of a line ...
    b.U8(0xA0);  // ... and a byte that is not its trail byte opening the next one
    b.Str("end");
    return b.s;
}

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
    const ImportLayout imports = BuildImports(kRdata, SampleImports());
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
    pe.SetDirectory(1, kRdata, 20 * 4);
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(rsrc.size()));
    pe.SetDirectory(5, kReloc, static_cast<uint32_t>(relocs.size()));
    pe.SetDirectory(12, imports.iat_rva[0], 16);
    return {"basic_exe", pe.Build(), true,
            {{"--file-header", "Machine                 = 14C (i386)"},
                               {"--optional-header", "ImageBase               = 400000"},
                               {"--imports", "  KERNEL32.dll:"},
                               {"--imports", "   402068   291:GetModuleHandleA"},  // hint 0x123
                               {"--imports", "  USER32.dll:"},
                               // the dialog's tree: types by id and name, then names or ids, then languages
                               {"--resource-tree", "ResourceTabale"},
                               {"--resource-tree", "  MYTYPE"},
                               {"--resource-tree", "  3(ICON)"},
                               {"--resource-tree", "  11?"},
                               {"--resource-tree", "  14(GROOP ICON)"},
                               {"--resource-tree", "    MAINICON"},
                               {"--resource-tree", "      1041"},
                               {"--resource-tree", "  24?"}}};
}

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

Fixture NotMz() {
    return {"not_mz", "ZM this is no executable\r\n", false, {}, {{"status", {"---", "*** Not Exe File Error ***"}}}};
}

// A file whose header at the PE offset is not "PE": the status texts say so, and the DOS header view
// shows the offset the generator wrote.
Fixture UnknownFormat(const std::string& name, const PeFile& pe, std::string bytes) {
    return {name, std::move(bytes), false,
            {{"--dos", F("   Pe_header     : %X", static_cast<uint32_t>(pe.pe_offset))}},
            {{"status", {"2", "fatal:unknown executable format!"}}}};
}

Fixture NeExe() {
    const PeFile pe;
    std::string b = pe.Build().substr(0, static_cast<size_t>(pe.pe_offset));
    b += "NE";
    b.append(62, '\0');
    return UnknownFormat("ne_exe", pe, b);
}

Fixture PeOffsetNegative() {
    PeFile pe;
    pe.pe_offset = static_cast<int32_t>(0xFFFFFF00u);
    return UnknownFormat("pe_offset_negative", pe, pe.Build());
}

Fixture PeOffsetHuge() {
    PeFile pe;
    pe.pe_offset = 0x7FFFFFF0;
    return UnknownFormat("pe_offset_huge", pe, pe.Build());
}

Fixture MaxCounts() {
    PeFile pe;
    pe.number_of_sections = 0xFFFF;
    pe.number_of_rva_and_sizes = 0xFFFFFFFFu;
    Bytes dir;  // an export directory with every count at 2^32 - 1
    dir.U32(0).U32(0).U16(1).U16(2).U32(kEdata + 40).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu);
    dir.U32(kEdata + 0x40).U32(kEdata + 0x60).U32(kEdata + 0x80);
    dir.Str("MAX.dll").U8(0);
    pe.sections = {
        {".text", kText, 0x7FFFFFF0, Code(), 0x60000020},
        {".edata", kEdata, 0, dir.s, 0x40000040},
    };
    pe.SetDirectory(0, kEdata, 0x100);
    const std::string bytes = pe.Build();
    // The export tables lie in zeros at the end of the file: every entry pairs name 0 with function-table
    // entry 0, its ordinal 0 + Base kept to 32 bits, and the walk ends where the name table leaves the file.
    const std::string entry = F("   %08X  %4u:", 0u, 0u + 0xFFFFFFFFu);
    return {"max_counts", bytes, false,
            {{"--file-header", F("Number of sections      = %X", *pe.number_of_sections)},
             {"--directories", F("   [ 1] = %12X,%8X EXPORT", kEdata, 0x100u)},
             {"--directories", "   [16] =            0,       0 "},  // sixteen directories, not 2^32 - 1
             {"--sections", "section : .edata"},
             {"--exports", "  MAX.dll:"},
             {"--exports", "  Version:          1.2"},
             {"--exports", F("  Base              %4u", 0xFFFFFFFFu)},
             {"--exports", F("  NumberOfFunctions %4u", 0xFFFFFFFFu)},
             {"--exports", F("  NumberOfNames     %4u", 0xFFFFFFFFu)}},
            {{"--exports", {entry, entry}}}};
}

Fixture OffsetsPastEnd() {
    PeFile pe;
    Section text{".text", kText, 0x1000, Code(), 0x60000020};
    Section far{".far", kRdata, 0x100, "", 0x40000040};
    far.pointer_to_raw_data = 0x7FFF0000;  // raw data far beyond the end of the file
    far.size_of_raw_data = 0x10000;
    pe.sections = {text, far};
    for (int i : {0, 1, 2, 5}) pe.SetDirectory(i, kRdata + 0x10 * static_cast<uint32_t>(i), 0x40);
    // Every directory lies in the far section and reads as zeros: the export directory's zero DLL name
    // is outside it, the import list ends at once, the first relocation block is the zero header, and
    // the resource root (at its raw offset, never checked) has no entries.
    const uint32_t rsrc = *far.pointer_to_raw_data + 0x10 * 2;
    return {"offsets_past_end", pe.Build(), false,
            {{"--sections", F("    Pointer to raw data   =%8X", *far.pointer_to_raw_data)},
             {"--resources", F("Resource Table :  %08X", rsrc)}},
            {{"--exports", {"Export Table:", " ", "Fatal: .edata|Export Header Illegal!"}},
             {"--imports", {"Import Table:"}},
             {"--relocations", {"base relocations", "  VirtualAddress : 00000000", "  SizeOfBlock    : 00000000", " "}},
             {"--resources", {"  NumberOfNamedEntries :        0", "  NumberOfIdEntries    :        0", "  --- Entry ---  ",
                              "  -------------  ", " "}},
             {"--resource-tree", {"ResourceTabale"}}}};
}

Fixture ThunkNoTerminator() {
    PeFile pe;
    // One descriptor whose lookup table runs to the end of the file with ordinal thunks.
    Bytes b;
    b.U32(kRdata + 0x40).U32(0).U32(0).U32(kRdata + 0x30).U32(kRdata + 0x40);
    b.Zeros(20);
    b.To(0x30).Str("LOOSE.dll").U8(0);
    b.To(0x40);
    uint32_t last_slot = 0, last_thunk = 0;
    while (b.size() < 0x200) {
        last_slot = pe.image_base + kRdata + static_cast<uint32_t>(b.size());
        last_thunk = 0x80000001u + static_cast<uint32_t>(b.size());
        b.U32(last_thunk);
    }
    Section rdata{".rdata", kRdata, 0, b.s, 0x40000040};
    rdata.size_of_raw_data = 0x200;
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, rdata};
    pe.SetDirectory(1, kRdata, 40);
    std::string bytes = pe.Build();
    // The section, the last in the file, ends inside the table: its last thunk is the dump's last line.
    return {"thunk_no_terminator", bytes, false,
            {{"--imports", "  LOOSE.dll:"},
             {"--imports", F("   %6X  %4u", pe.image_base + kRdata + 0x40, (0x80000001u + 0x40) & 0xFFFF)}},
            {{"--imports", {F("   %6X  %4u", last_slot - 4, (last_thunk - 4) & 0xFFFF), F("   %6X  %4u", last_slot, last_thunk & 0xFFFF)}}}};
}

Fixture RelocToEof() {
    PeFile pe;
    Bytes b;  // blocks that run to the end of the file without a zero header
    for (uint32_t page = 0x1000; b.size() < 0x1F0; page += 0x1000) b.U32(page).U32(16).U16(0x3001).U16(0x3002).U16(0x3003).U16(0x3004);
    const uint32_t last_page = 0x9000, last_size = 0x7FFFFFF0;
    b.U32(last_page).U32(last_size);  // a last block claiming far more entries than the file holds
    // The last block's entries up to the end of the section, the last in the file, and the dump with them.
    std::vector<std::string> last_lines = {F("Virtual Address: %8X  size: %8X", last_page, last_size)};
    auto entry = [&](uint16_t e) {
        b.U16(e);
        last_lines.push_back(F("  %8X HIGHLOW", last_page + (e & 0xFFFu)));
    };
    entry(0x3123);
    while (b.size() < 0x200) entry(0x3000 + static_cast<uint16_t>(b.size()));
    last_lines.push_back(" ");
    Section reloc{".reloc", kReloc, 0, b.s, 0x42000040};
    reloc.size_of_raw_data = 0x200;
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, reloc};
    pe.SetDirectory(5, kReloc, 0x200);
    return {"reloc_to_eof", pe.Build(), false,
            {{"--relocations", "  VirtualAddress : 00001000"},
             {"--relocations", "  SizeOfBlock    : 00000010"},
             {"--relocations", "Virtual Address:     1000  size:       10"},
             {"--relocations", "      1001 HIGHLOW"}},
            {{"--relocations", last_lines}}};
}

Fixture ResourceLoop() {
    PeFile pe;
    // root: a named type that points back at the root, and an id type that starts a chain of named
    // directories deeper than the dump follows.
    Bytes b;
    auto dir = [&](uint16_t named, uint16_t ids) { b.U32(0).U32(0).U16(1).U16(0).U16(named).U16(ids); };
    dir(1, 1);
    b.U32(0x80000000u | 0x200).U32(0x80000000u);        // "LOOP" -> root
    b.U32(3).U32(0x80000000u | 0x20);                    // ICON -> chain[0]
    for (uint32_t k = 0; k < 12; ++k) {                  // chain[k] at 0x20 + 0x18 * k
        dir(1, 0);
        b.U32(0x80000000u | 0x200).U32(0x80000000u | (0x20 + 0x18 * (k + 1)));
    }
    dir(0, 0);
    b.To(0x200);
    b.U16(4).U16('L').U16('O').U16('O').U16('P');
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".rsrc", kRsrc, 0, b.s, 0x40000040}};
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(b.size()));
    // The root's file offset: the section's raw data follows the headers' 0x200 bytes and the code's 0x200.
    const uint32_t root = 0x400;
    // The chain is followed until eight directories are open: the root, ICON's directory and six more
    // of the chain; the seventh of the chain's links is named, not followed.
    const uint32_t seventh = root + 0x20 + 0x18 * 7;
    return {"resource_loop", pe.Build(), false,
            {{"--resources", F("  ResourceDirectory -> : %08X  *** refers back to an open directory ***", root)},
             {"--resources", std::string(16, ' ') + F("ResourceDirectory -> : %08X  *** more than 8 levels ***", seventh)},
             // the dialog follows three levels: the named type's subdirectory is the root again
             {"--resource-tree", "  LOOP"},
             {"--resource-tree", "    LOOP"},
             {"--resource-tree", "  3(ICON)"}}};
}

Fixture ImportErrors() {
    PeFile pe;
    // 1: a good DLL; 2: a DLL whose first name thunk lies outside the section (the dump's thunk
    // error); the lookup still knows the first DLL's slot.
    Bytes b;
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
            {{"--imports", F("   %6X  %4u:Good?Name", pe.image_base + kRdata + 0x80, 1u)}},
            // BAD.dll's first thunk names an entry outside the section: no line for it, the error last
            {{"--imports", {"  BAD.dll:", "  Characteristics: " + F("%08X", kRdata + 0x6C),
                            "  TimeDateStamp:   00000000 (1969/12/31 16:00:00)", "  ForwarderChain:  00000000",
                            "  First thunk RVA: " + F("%08X", kRdata + 0x88), "   thunk Ordinary: -- Import Function --",
                            "Fatal: .idata|Import Table Illegal!"}}}};
}

Fixture ImportNoThunks() {
    PeFile pe;
    Bytes b;  // a descriptor with neither table, and one whose name lies before the directory
    b.Str("EARLY.dll").U8(0);
    b.To(0x20);
    const uint32_t dir = kRdata + 0x20;
    b.U32(0).U32(1).U32(0).U32(dir + 0x40).U32(0);
    b.U32(0).U32(0).U32(0).U32(kRdata).U32(dir + 0x50);
    b.Zeros(20);
    b.To(0x60).Str("NOTHUNK.dll").U8(0);
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".rdata", kRdata, 0, b.s, 0x40000040}};
    pe.SetDirectory(1, dir, 60);
    // The first descriptor (stamp 1: one second after the stamps' origin) ends the dump.
    return {"import_no_thunks", pe.Build(), false, {},
            {{"--imports", {"Import Table:", " ", "  NOTHUNK.dll:", "  Characteristics: 00000000",
                            "  TimeDateStamp:   00000001 (1969/12/31 16:00:01)", "  ForwarderChain:  00000000",
                            "  First thunk RVA: 00000000", "   thunk Ordinary: -- Import Function --",
                            "Fatal: .idata Import Header FirstThunk Illegal"}}}};
}

Fixture ExportBadDllName() {
    PeFile pe;
    pe.characteristics = 0x2102;
    Bytes fix;
    fix.s = BuildExports(kEdata, "X.dll", 1, {0x1000}, {{"Plain", 0}});
    fix.Put32(12, 0x7FFF0000);  // the DLL name outside the directory
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".edata", kEdata, 0, fix.s, 0x40000040}};
    pe.SetDirectory(0, kEdata, static_cast<uint32_t>(fix.size()));
    // The dump stops before the DLL name; the export entries still serve the name.
    return {"export_bad_dll_name", pe.Build(), false, {},
            {{"--exports", {"Export Table:", " ", "Fatal: .edata|Export Header Illegal!"}}}};
}

Fixture ExportCrLfName() {
    PeFile pe;
    pe.characteristics = 0x2102;
    const std::string exports = BuildExports(kEdata, "X.dll", 1, {0x1000}, {{"Evil\r\n 00401000 injected", 0}});
    pe.sections = {{".text", kText, 0x40, Code(), 0x60000020}, {".edata", kEdata, 0, exports, 0x40000040}};
    pe.SetDirectory(0, kEdata, static_cast<uint32_t>(exports.size()));
    // A name's line breaks become "?": the name stays on its own line and adds none.
    return {"export_crlf_name", pe.Build(), false,
            {{"--exports", "  X.dll:"}},
            {{"--exports", {"   EntryAdrs Ordn: -- Export Function --", F("   %08X  %4u:Evil?? 00401000 injected", 0x1000u, 1u)}}}};
}

}  // namespace

std::vector<Fixture> AllFixtures() {
    return {BasicExe(),   DllExports(),       OrdinalOnlyExports(), Sections20(),   NotMz(),
            NeExe(),      PeOffsetNegative(), PeOffsetHuge(),       MaxCounts(),    OffsetsPastEnd(),
            ThunkNoTerminator(), RelocToEof(), ResourceLoop(),      ImportErrors(), ImportNoThunks(),
            ExportBadDllName(), ExportCrLfName()};
}

const Fixture& FixtureNamed(const std::string& name) {
    static const std::vector<Fixture> all = AllFixtures();
    for (const auto& f : all)
        if (f.name == name) return f;
    throw std::invalid_argument("no fixture " + name);
}

}  // namespace petest
