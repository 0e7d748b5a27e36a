#include "peview/imports_part.h"

#include <unordered_set>

#include "peview/common.h"
#include "platform/format.h"

namespace peview {

using platform::Format;

namespace {

constexpr int kDescriptorSize = 20;

struct Descriptor {
    uint32_t OriginalFirstThunk, TimeDateStamp, ForwarderChain, Name, FirstThunk;
};

Descriptor ReadDescriptor(const TFileBytes& f, int64_t at) {
    return {f.Dword(at), f.Dword(at + 4), f.Dword(at + 8), f.Dword(at + 12), f.Dword(at + 16)};
}

bool IsEnd(const Descriptor& d) { return d.TimeDateStamp == 0 && d.Name == 0; }

}  // namespace

std::string TImportsPart::BaseName(const std::string& dll) {
    const size_t dot = dll.find('.');
    return dot == std::string::npos ? std::string() : dll.substr(0, dot);
}

void TImportsPart::Attach(const TFileBytes* stream, int32_t pe_offset) {
    TAccess::Attach(stream, pe_offset);
    BuildSlotIndex();
}

void TImportsPart::ShowIn(platform::TextModel* memo, TViewerHost& host) {
    Memo = memo;
    if (Memo) Memo->Clear();
    DllName.clear();
    ErrorText.clear();
    const uint32_t rva = ReadNtHeaders().Directory(1).VirtualAddress;
    uint32_t remaining = 0;
    const int32_t offset = RvaToFileOffset(rva, &remaining);
    if (offset <= 0) return;
    TMemoWriter out(Memo);
    Dump(offset, remaining, rva, out, host);
    // A thunk table the dump could not follow is named as the dump's last line.
    if (!ErrorText.empty()) out.Add(ErrorText);
}

void TImportsPart::Dump(int32_t dir_offset, uint32_t remaining, uint32_t dir_rva, TMemoWriter& out,
                        TViewerHost& host) {
    DirOffset = dir_offset;
    DirRva = dir_rva;
    const TFileBytes& f = File();
    int64_t cursor = dir_offset;
    Descriptor d = ReadDescriptor(f, cursor);
    cursor += kDescriptorSize;
    const uint32_t image_base = ReadNtHeaders().ImageBase();
    out.Add("Import Table:");
    while (!IsEnd(d)) {
        if (host.EscapeHeld()) return;
        const uint32_t name = d.Name - DirRva;
        if (name > remaining) {
            out.Add(Format("Fatal: .idata|Import Header Illegal (%x %x %x)!", name, d.Name, DirRva));
            return;
        }
        out.Add(" ");
        DllName = SafeName(f.CString(int64_t{DirOffset} + name, 256));
        out.Add(Format("  %s:", DllName));
        out.Add(Format("  Characteristics: %8.8x", d.OriginalFirstThunk));
        out.Add(Format("  TimeDateStamp:   %8.8x (%s)", d.TimeDateStamp, FormatTimeDateStamp(d.TimeDateStamp)));
        out.Add(Format("  ForwarderChain:  %8.8x", d.ForwarderChain));
        out.Add(Format("  First thunk RVA: %8.8x", d.FirstThunk));
        out.Add("   thunk Ordinary: -- Import Function --");
        const uint32_t slot = image_base + d.FirstThunk;
        bool ok;
        if (d.OriginalFirstThunk != 0) {
            ok = DumpThunks(slot, remaining, d.OriginalFirstThunk - DirRva, out, host);
        } else if (d.FirstThunk != 0) {
            ok = DumpThunks(slot, remaining, d.FirstThunk - DirRva, out, host);
        } else {
            out.Add("Fatal: .idata Import Header FirstThunk Illegal");
            return;
        }
        if (!ok) return;
        // The descriptor list ends at the end of the file at the latest (zeros end it).
        d = ReadDescriptor(f, cursor);
        cursor += kDescriptorSize;
    }
}

bool TImportsPart::DumpThunks(uint32_t slot, uint32_t remaining, uint32_t table, TMemoWriter& out,
                              TViewerHost& host) {
    if (table > remaining) {
        ErrorText = "Fatal: .idata|Import Table Illegal!";
        return false;
    }
    const TFileBytes& f = File();
    int64_t cursor = int64_t{DirOffset} + table;
    // A table without its terminator ends at the end of the file, where the thunks read as zeros.
    uint32_t thunk = f.Dword(cursor);
    cursor += 4;
    while (thunk != 0) {
        if (host.EscapeHeld()) return true;
        if (thunk & 0x80000000u) {
            out.Add(Format("   %6x  %4u", slot, thunk & 0xFFFF));
        } else {
            const uint32_t entry = thunk - DirRva;
            if (entry > remaining) {
                ErrorText = "Fatal: .idata|Import Table Illegal!";
                return false;
            }
            const int64_t at = int64_t{DirOffset} + entry;
            out.Add(Format("   %6x  %4u:%s", slot, f.Word(at), SafeName(f.CString(at + 2, 256))));
        }
        thunk = f.Dword(cursor);
        cursor += 4;
        slot += 4;
    }
    return true;
}

void TImportsPart::BuildSlotIndex() {
    slots_.clear();
    const TFileBytes& f = File();
    const NtHeaders nt = ReadNtHeaders();
    const uint32_t rva = nt.Directory(1).VirtualAddress;
    uint32_t remaining_u = 0;
    const int32_t off = RvaToFileOffset(rva, &remaining_u);
    if (off < 1) return;
    // The lookup compares as signed 32-bit numbers, so entries before the directory are found.
    const auto remaining = static_cast<int32_t>(remaining_u);
    const uint32_t image_base = nt.ImageBase();
    int64_t cursor = off;
    // A descriptor whose name table and slots repeat an earlier descriptor's can add nothing: its
    // slots are taken already and its walk would stop where the earlier one did. Skipping it keeps
    // a file of many descriptors over one long table from costing descriptors x table length.
    std::unordered_set<uint64_t> walked;
    for (;;) {
        const Descriptor d = ReadDescriptor(f, cursor);
        cursor += kDescriptorSize;
        if (IsEnd(d)) return;
        const auto name = static_cast<int32_t>(d.Name - rva);
        if (name > remaining) return;
        uint32_t slot = image_base + d.FirstThunk;
        const uint32_t table = d.OriginalFirstThunk != 0 ? d.OriginalFirstThunk : d.FirstThunk;
        if (table == 0) continue;
        if (!walked.insert(uint64_t{table} << 32 | d.FirstThunk).second) {
            if (cursor >= f.Size()) return;
            continue;
        }
        const std::string base = BaseName(SafeName(f.CString(int64_t{off} + name, 256)));
        int64_t at = int64_t{off} + static_cast<int32_t>(table - rva);
        for (;; at += 4, slot += 4) {
            const uint32_t thunk = f.Dword(at);
            if (thunk == 0) break;
            if (thunk & 0x80000000u) continue;
            const auto entry = static_cast<int32_t>(thunk - rva);
            if (entry > remaining) return;
            if (!slots_.contains(slot))
                slots_.emplace(slot, Format("%s.%s", base, SafeName(f.CString(int64_t{off} + entry + 2, 256))));
        }
        if (cursor >= f.Size()) return;  // the rest of the list reads as zeros
    }
}

bool TImportsPart::FindImportName(uint32_t slot_address, std::string* text) const {
    const auto it = slots_.find(slot_address);
    if (it == slots_.end()) return false;
    if (text) *text = it->second;
    return true;
}

}  // namespace peview
