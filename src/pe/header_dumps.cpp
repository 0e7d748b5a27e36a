/*
 * Turns the parsed PE headers into lines of text, one function per view. Each view starts with a
 * title, which carries the file offset of its structure except for the data directory, and then
 * lists the fields. The file header and data directory views also fill a second writer with notes.
 * The directory and section loops stop at 16 entries whatever count the header claims.
 */
#include "pe/header_dumps.h"

#include <algorithm>

#include "pe/common.h"

namespace peview {

// The count must exceed the index: a header that lists 1 directory has only directory 0. Expects i
// to be 0 or more.
bool HasDirectory(const NtHeaders& nt, int i) {
    return nt.NumberOfRvaAndSizes() >= static_cast<uint32_t>(i + 1) && nt.Directory(i).Size != 0;
}

// The i < 16 test comes first, so a larger index is never looked up, even when the header claims
// more directories.
std::string_view ListedDirectoryName(const NtHeaders& nt, int i) {
    return i < 16 && HasDirectory(nt, i) ? DataDirectoryName(i) : std::string_view();
}

// The signature line is fixed text and nothing is read here, so it holds only where a PE header
// was already found.
void DumpSignature(int32_t pe_offset, TMemoWriter& out) {
    out.Add("--- Header ---  (" + Hex8(static_cast<uint32_t>(pe_offset)) + ")");
    out.Add("Signature      = PE");
}

void DumpFileHeader(const NtHeaders& nt, int32_t pe_offset, TMemoWriter& out, TMemoWriter& notes) {
    TLineFormat format;
    // The file header follows the 4-byte signature: a PE offset of 0x80 shows as 0x84. The sum is
    // made in 64 bits so that it cannot overflow a signed int.
    out.Add("--- Pe File Header --- (" + Hex8(static_cast<uint32_t>(int64_t{pe_offset} + 4)) + ")");
    out.Add(format("Machine                 = %x (%s)", nt.Machine(), MachineName(nt.Machine())));
    // Hexadecimal like the other fields: 18 sections show as 12.
    out.Add(format("Number of sections      = %x", nt.NumberOfSections()));
    out.Add(format("TimeDateStamp           = %x (%s)", nt.TimeDateStamp(), FormatTimeDateStamp(nt.TimeDateStamp())));
    out.Add(format("Pointer to symbol table = %x", nt.PointerToSymbolTable()));
    out.Add(format("Number of symbols       = %x", nt.NumberOfSymbols()));
    out.Add(format("Size of optional header = %x", nt.SizeOfOptionalHeader()));
    out.Add(format("Characteristics         = %x", nt.Characteristics()));
    out.Add(" ");
    struct Note {
        uint16_t flag;
        std::string text;
    };
    // Built once, at the first call, and kept for later ones.
    static const Note kNotes[] = {
        {0x0001, Sjis("◆リロケーションはありません。")},  // relocations stripped
        {0x0002, Sjis("◆実行イメージです。")},            // executable image
        {0x2000, Sjis("◆ダイナミックリンクライブラリ")},  // a DLL
    };
    // Each flag is tested by itself, so several notes can appear, in table order: 0x2102 gives the
    // executable and the DLL note.
    for (const Note& note : kNotes)
        if (nt.Characteristics() & note.flag) notes.Add(note.text);
}

void DumpOptionalHeader(const NtHeaders& nt, int32_t pe_offset, TMemoWriter& out) {
    TLineFormat format;
    // 24 is the 4-byte signature plus the 20-byte file header.
    out.Add("--- Pe Optional Header --- (" + Hex8(static_cast<uint32_t>(int64_t{pe_offset} + 24)) + ")");
    out.Add(format("Magic                   = %x", nt.Magic()));
    out.Add(format("linker version          = %d.%d", nt.MajorLinkerVersion(), nt.MinorLinkerVersion()));
    out.Add(format("Size of code            = %x", nt.SizeOfCode()));
    out.Add(format("Size of initialized data= %x", nt.SizeOfInitializedData()));
    out.Add(format("Size of uninitializedata= %x", nt.SizeOfUninitializedData()));
    out.Add(format("Address of entry point  = %x", nt.AddressOfEntryPoint()));
    out.Add(format("Base of code            = %x", nt.BaseOfCode()));
    out.Add(format("Base of data            = %x", nt.BaseOfData()));
    out.Add(format("ImageBase               = %x", nt.ImageBase()));
    out.Add(format("Subsystem               = %x (%s)", nt.Subsystem(), SubsystemName(nt.Subsystem())));
}

void DumpDataDirectory(const NtHeaders& nt, TMemoWriter& out, TMemoWriter& notes) {
    TLineFormat format;
    out.Add("--- Data Directory ---");
    out.Add("DataDirectory  Address     Size Name");
    notes.Add("--- Data Directory ---");
    notes.Add(" ");
    // The minimum is taken unsigned, before the cast: a count of 0xFFFFFFFF becomes 16 and not -1.
    const int n = static_cast<int>(std::min<uint32_t>(nt.NumberOfRvaAndSizes(), 16));
    for (int i = 0; i < n; ++i) {
        const DataDirectory d = nt.Directory(i);
        // An empty directory gets an empty name but keeps its line in both writers, so the numbers
        // stay in step; they start at 1, so index 0 shows as 1.
        const std::string_view name = ListedDirectoryName(nt, i);
        notes.Add(format("  %3d : %s", i + 1, name));
        out.Add(format("   [%2d] =     %8x,%8x %s", i + 1, d.VirtualAddress, d.Size, name));
    }
    notes.Add(" ");
}

std::vector<std::string> DumpSections(const TImage& image, TMemoWriter& out) {
    TLineFormat format;
    out.Add("--- Pe Sections ---  (" + Hex8(static_cast<uint32_t>(image.SectionTableOffset())) + ")");
    const int n = std::min<int>(image.ReadNtHeaders().NumberOfSections(), 16);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const SectionHeader s = image.ReadSectionHeader(i);
        // Stored for each section without skipping, so element i of the result belongs to section
        // i.
        names.push_back(SafeName(s.Name()));
        out.Add(format("section : %s", names.back()));
        out.Add(format("    Virtual size          =%8x", s.VirtualSize()));
        out.Add(format("    Virtual address       =%8x", s.VirtualAddress()));
        out.Add(format("    Size of raw data      =%8x", s.SizeOfRawData()));
        out.Add(format("    Pointer to raw data   =%8x", s.PointerToRawData()));
        out.Add(format("    Pointer to relocations=%8x", s.PointerToRelocations()));
        out.Add(format("    Pointer to linenumbers=%8x", s.PointerToLinenumbers()));
        // The two counts are decimal, unlike the fields around them: 16 relocations show as 16, a
        // raw size of 16 as 10.
        out.Add(format("    Number of relocations =%8d", s.NumberOfRelocations()));
        out.Add(format("    Number of linenumbers =%8d", s.NumberOfLinenumbers()));
        out.Add(format("    Characteristics       =%x", s.Characteristics()));
    }
    return names;
}

}  // namespace peview
