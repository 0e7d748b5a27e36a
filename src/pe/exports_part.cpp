/*
 * Finds the export directory through the headers, keeps a copy of it with the file offsets of its
 * three tables, and reads entries from the file on demand. Attach must come first, since the later
 * reads use the offsets it computes; a DirOffset of 0 means no directory, and counting, mapping
 * and showing all stop on it. An entry takes two hops: the name index picks a 16-bit value from
 * the ordinal table, and that value indexes the function table. The name map and the dump both
 * walk the entries this way, and both cap the text they produce.
 */
#include "pe/exports_part.h"

#include <algorithm>
#include <climits>

#include "pe/common.h"
#include "platform/format.h"

namespace peview {

using platform::Format;

void TExportsPart::Reset() {
    DirectoryIndex = 0;
    DirOffset = 0;
    DirRva = 0;
    DirSize = 0;
    ErrorText.clear();
    name_map_.Clear();
    name_map_built_ = false;
}

void TExportsPart::Attach(const TFileBytes* stream, int32_t pe_offset) {
    TAccess::Attach(stream, pe_offset);
    Reset();
    // Cleared before the early returns, so a file without exports does not keep the previous
    // file's directory.
    ExportDirectory = {};
    NamesOffset = FunctionsOffset = OrdinalsOffset = 0;
    const NtHeaders nt = ReadNtHeaders();
    const DataDirectory dir = nt.Directory(DirectoryIndex);
    DirRva = dir.VirtualAddress;
    DirSize = dir.Size;
    if (DirSize == 0) return;
    DirOffset = RvaToFileOffset(DirRva);
    if (DirOffset <= 0) {  // no readable export directory
        DirOffset = 0;
        return;
    }
    File().Read(DirOffset, ExportDirectory.Raw.data(), ExportDirectory.Raw.size());
    // Turns an RVA into a file offset by the directory's own shift: with DirOffset 0x600 and
    // DirRva 0x2000, a table at RVA 0x2028 is read at 0x628. The shift can be negative, hence 64
    // bits.
    const int64_t base = int64_t{DirOffset} - int64_t{DirRva};
    NamesOffset = base + ExportDirectory.AddressOfNames();
    FunctionsOffset = base + ExportDirectory.AddressOfFunctions();
    OrdinalsOffset = base + ExportDirectory.AddressOfNameOrdinals();
}

std::string TExportsPart::NameAt(uint32_t i) const {
    const uint32_t rva = File().Dword(NamesOffset + 4 * int64_t{i});
    return SafeName(File().CString(int64_t{rva} - int64_t{DirRva} + int64_t{DirOffset}, 256));
}

int32_t TExportsPart::Count() const {
    if (DirOffset == 0) return 0;
    // The walk over the name and ordinal tables ends where either runs past the end of the file; a
    // table that starts outside the file has no entries.
    const int64_t size = File().Size();
    // Rounds up, so an entry cut by the end of the file still counts: 10 bytes left give 3 names.
    const int64_t names = NamesOffset < 0 || NamesOffset >= size ? 0 : (size - NamesOffset + 3) / 4;
    const int64_t ords = OrdinalsOffset < 0 || OrdinalsOffset >= size ? 0 : (size - OrdinalsOffset + 1) / 2;
    return static_cast<int32_t>(
        std::min<int64_t>({int64_t{ExportDirectory.NumberOfNames()}, names, ords, int64_t{INT32_MAX}}));
}

EXPORT_ENTRY TExportsPart::GetEntry(int32_t i) const {
    EXPORT_ENTRY e;
    const auto index = static_cast<uint32_t>(i);
    const uint16_t ord = OrdinalAt(index);
    e.Name = NameAt(index);
    // Base is added only to the ordinal shown: value 2 with Base 1 shows as 3 but reads function
    // slot 2. The sum wraps at 16 bits here, while the name map and the dump keep 32.
    e.Ordinal = static_cast<uint16_t>(ord + ExportDirectory.Base());
    e.Address = static_cast<int32_t>(FunctionAt(ord));
    return e;
}

// A well-formed name table's names are distinct strings of the file, so their text stays within
// twice the file's size; a table whose entries all name one long string stops the map there.
void TExportsPart::BuildNameMap() const {
    // Set before the early return, so a file without exports is not tried again at each call.
    name_map_built_ = true;
    name_map_.Clear();
    if (DirOffset == 0) return;
    const uint32_t image_base = ReadNtHeaders().ImageBase();
    const int32_t n = Count();
    const int64_t budget = 2 * File().Size() + 65536;
    int64_t text = 0;
    for (int32_t i = 0; i < n && text <= budget; ++i) {
        const auto index = static_cast<uint32_t>(i);
        const uint16_t ord = OrdinalAt(index);
        const uint32_t function = FunctionAt(ord);
        const uint32_t number = ord + ExportDirectory.Base();
        std::string name = NameAt(index) + "." + std::to_string(number);
        text += static_cast<int64_t>(name.size());
        name_map_.Add(static_cast<int32_t>(image_base + function), std::move(name));
    }
    name_map_.SetModified(false);
}

bool TExportsPart::ShowIn(platform::TextModel* memo, TViewerHost& host) {
    Memo = memo;
    if (Memo) Memo->Clear();
    if (DirOffset == 0) return true;
    return Dump(host);
}

bool TExportsPart::Dump(TViewerHost& host) {
    TLineFormat format;
    TMemoWriter out(Memo);
    out.Add("Export Table:");
    out.Add(" ");
    const ExportDirectoryData& d = ExportDirectory;
    // The unsigned difference checks both ends at once: a name RVA below DirRva wraps to a huge
    // value and fails too.
    if (d.Name() - DirRva > DirSize) {
        ErrorText = "Fatal: .edata|Export Header Illegal!";
        out.Add(ErrorText);
        return false;
    }
    const std::string dll = SafeName(File().CString(int64_t{d.Name()} - int64_t{DirRva} + int64_t{DirOffset}, 256));
    out.Add(format("  %s:", dll));
    out.Add(format("  Characteristics:  %8.8x", d.Characteristics()));
    out.Add(format("  TimeDateStamp:    %8.8x (%s)", d.TimeDateStamp(), FormatTimeDateStamp(d.TimeDateStamp())));
    out.Add(format("  Version:          %d.%d", d.MajorVersion(), d.MinorVersion()));
    out.Add(format("  Base              %4u", d.Base()));
    out.Add(format("  NumberOfFunctions %4u", d.NumberOfFunctions()));
    out.Add(format("  NumberOfNames     %4u", d.NumberOfNames()));
    out.Add(" ");
    out.Add("   EntryAdrs Ordn: -- Export Function --");
    const int32_t n = Count();
    const int64_t limit = DumpTextLimit(File().Size());
    for (int32_t i = 0; i < n; ++i) {
        const auto index = static_cast<uint32_t>(i);
        // Tested before each line, so the last one may pass the limit; the closing line gives the
        // file offset of the name entry where the walk ended.
        if (out.TextBytes() >= limit) {
            out.Add(DumpStoppedLine(NamesOffset + 4 * int64_t{index}, limit));
            break;
        }
        const uint16_t ord = OrdinalAt(index);
        out.Add(format("   %8.8x  %4u:%s", FunctionAt(ord), static_cast<uint32_t>(ord + d.Base()), NameAt(index)));
        // Escape ends the list after the current line, and the result is still true.
        if (host.EscapeHeld()) break;
    }
    return true;
}

}  // namespace peview
