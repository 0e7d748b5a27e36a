#include "pe/imports_part.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "pe/common.h"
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
    text_limit_ = DumpTextLimit(File().Size());
    stopped_at_ = -1;
    Dump(offset, remaining, rva, out, host);
    // A thunk table the dump could not follow is named as the dump's last line.
    if (!ErrorText.empty()) out.Add(ErrorText);
    if (stopped_at_ >= 0) out.Add(DumpStoppedLine(stopped_at_, text_limit_));
}

// Descriptors that share one long thunk table could make the dump repeat it without end.
bool TImportsPart::OverTextLimit(const TMemoWriter& out, int64_t at) {
    if (out.TextBytes() < text_limit_) return false;
    stopped_at_ = at;
    return true;
}

void TImportsPart::Dump(int32_t dir_offset, uint32_t remaining, uint32_t dir_rva, TMemoWriter& out,
                        TViewerHost& host) {
    TLineFormat format;
    DirOffset = dir_offset;
    DirRva = dir_rva;
    const TFileBytes& f = File();
    int64_t cursor = dir_offset;
    Descriptor d = ReadDescriptor(f, cursor);
    cursor += kDescriptorSize;
    const uint32_t image_base = ReadNtHeaders().ImageBase();
    out.Add("Import Table:");
    while (!IsEnd(d)) {
        if (host.EscapeHeld() || OverTextLimit(out, cursor - kDescriptorSize)) return;
        const uint32_t name = d.Name - DirRva;
        if (name > remaining) {
            out.Add(format("Fatal: .idata|Import Header Illegal (%x %x %x)!", name, d.Name, DirRva));
            return;
        }
        out.Add(" ");
        DllName = SafeName(f.CString(int64_t{DirOffset} + name, 256));
        out.Add(format("  %s:", DllName));
        out.Add(format("  Characteristics: %8.8x", d.OriginalFirstThunk));
        out.Add(format("  TimeDateStamp:   %8.8x (%s)", d.TimeDateStamp, FormatTimeDateStamp(d.TimeDateStamp)));
        out.Add(format("  ForwarderChain:  %8.8x", d.ForwarderChain));
        out.Add(format("  First thunk RVA: %8.8x", d.FirstThunk));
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

namespace {

// Format("   %6x  %4u", slot, number) written directly: the thunk lines are the dump's bulk.
void ThunkLine(std::string& line, uint32_t slot, uint32_t number) {
    char buf[32];
    int n = 0;
    do {
        buf[n++] = "0123456789ABCDEF"[slot & 0xF];
        slot >>= 4;
    } while (slot != 0);
    line.assign(3 + static_cast<size_t>(std::max(0, 6 - n)), ' ');
    while (n > 0) line += buf[--n];
    line += "  ";
    do {
        buf[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    line.append(static_cast<size_t>(std::max(0, 4 - n)), ' ');
    while (n > 0) line += buf[--n];
}

// SafeName(f.CString(at, max)) appended without the copies.
void AppendSafeName(std::string& line, const TFileBytes& f, int64_t at, size_t max) {
    if (!f.Contains(at)) return;
    const auto* p = f.Data() + at;
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), f.Size() - at));
    for (size_t i = 0; i < n && p[i] != 0; ++i) line += p[i] < 0x20 ? '?' : static_cast<char>(p[i]);
}

}  // namespace

bool TImportsPart::DumpThunks(uint32_t slot, uint32_t remaining, uint32_t table, TMemoWriter& out,
                              TViewerHost& host) {
    if (table > remaining) {
        ErrorText = "Fatal: .idata|Import Table Illegal!";
        return false;
    }
    const TFileBytes& f = File();
    std::string line;
    int64_t cursor = int64_t{DirOffset} + table;
    // A table without its terminator ends at the end of the file, where the thunks read as zeros.
    uint32_t thunk = f.Dword(cursor);
    cursor += 4;
    while (thunk != 0) {
        if (host.EscapeHeld()) return true;
        if (OverTextLimit(out, cursor - 4)) return false;
        if (thunk & 0x80000000u) {
            ThunkLine(line, slot, thunk & 0xFFFF);
        } else {
            const uint32_t entry = thunk - DirRva;
            if (entry > remaining) {
                ErrorText = "Fatal: .idata|Import Table Illegal!";
                return false;
            }
            const int64_t at = int64_t{DirOffset} + entry;
            ThunkLine(line, slot, f.Word(at));
            line += ':';
            AppendSafeName(line, f, at + 2, 256);
        }
        out.Add(line);
        thunk = f.Dword(cursor);
        cursor += 4;
        slot += 4;
    }
    return true;
}

namespace {

// Slot addresses step by 4: the multiplier spreads them over the table's low bits.
size_t SlotHash(uint32_t slot, size_t mask) { return (size_t{slot} * 0x9E3779B1u >> 7) & mask; }

}  // namespace

TImportsPart::SlotEntry& TImportsPart::Probe(uint32_t slot) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = SlotHash(slot, mask);; i = (i + 1) & mask) {
        SlotEntry& e = slots_[i];
        if (!e.used || e.slot == slot) return e;
    }
}

void TImportsPart::Grow() const {
    std::vector<SlotEntry> old(std::max<size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    for (const SlotEntry& e : old)
        if (e.used) Probe(e.slot) = e;
}

void TImportsPart::BuildSlotIndex() const {
    indexed_ = true;
    const TFileBytes& f = File();
    const NtHeaders nt = ReadNtHeaders();
    const uint32_t rva = nt.Directory(1).VirtualAddress;
    uint32_t remaining_u = 0;
    const int32_t off = RvaToFileOffset(rva, &remaining_u);
    if (off < 1) return;
    // The lookup compares as signed 32-bit numbers, so entries before the directory are found.
    const auto remaining = static_cast<int32_t>(remaining_u);
    const uint32_t image_base = nt.ImageBase();
    const uint64_t budget = kIndexStepsAllowance + kIndexStepsPerDword * static_cast<uint64_t>(f.Size() / 4);
    Grow();
    // The runs of thunk positions walked so far, per slot-minus-position difference and alignment:
    // start -> end. A walk that reaches one stops, since the earlier walk went on from there alike.
    std::unordered_map<uint64_t, std::map<int64_t, int64_t>> runs;
    // A name outside the file reads as empty wherever it is said to lie: one offset past the end
    // stands for all of them.
    const auto in_file = [&](int64_t at) {
        return static_cast<uint32_t>(at >= 0 && at < f.Size() ? at : std::min<int64_t>(f.Size(), UINT32_MAX));
    };
    int64_t cursor = off;
    for (;;) {
        if (++steps_ > budget) return;
        const Descriptor d = ReadDescriptor(f, cursor);
        cursor += kDescriptorSize;
        if (IsEnd(d)) return;
        const auto name = static_cast<int32_t>(d.Name - rva);
        if (name > remaining) return;
        const uint32_t table = d.OriginalFirstThunk != 0 ? d.OriginalFirstThunk : d.FirstThunk;
        if (table == 0) continue;
        const int64_t start = int64_t{off} + static_cast<int32_t>(table - rva);
        const uint32_t start_slot = image_base + d.FirstThunk;
        const uint64_t key = uint64_t{start_slot - static_cast<uint32_t>(start)} << 2 | static_cast<uint64_t>(start & 3);
        std::map<int64_t, int64_t>& walked = runs[key];
        auto next = walked.upper_bound(start);
        if (next != walked.begin() && start < std::prev(next)->second) {
            if (cursor >= f.Size()) return;
            continue;  // this walk was made already
        }
        const int64_t limit = next == walked.end() ? INT64_MAX : next->first;
        uint32_t slot = start_slot;
        int64_t at = start;
        for (; at < limit; at += 4, slot += 4) {
            if (++steps_ > budget) return;
            const uint32_t thunk = f.Dword(at);
            if (thunk == 0) {
                at += 4;
                break;
            }
            if (thunk & 0x80000000u) continue;
            const auto entry = static_cast<int32_t>(thunk - rva);
            if (entry > remaining) return;
            SlotEntry& e = Probe(slot);
            if (e.used) continue;
            e = SlotEntry{slot, in_file(int64_t{off} + name), in_file(int64_t{off} + entry), true};
            if (++slot_count_ * 2 > slots_.size()) Grow();
        }
        // The walk joins the run it reached, if any.
        if (next != walked.end() && at >= next->first) {
            const int64_t end = next->second;
            walked.erase(next);
            walked[start] = end;
        } else {
            walked[start] = at;
        }
        if (cursor >= f.Size()) return;  // the rest of the list reads as zeros
    }
}

bool TImportsPart::FindImportName(uint32_t slot_address, std::string* text) const {
    if (!indexed_) BuildSlotIndex();
    if (slots_.empty()) return false;
    const SlotEntry& e = Probe(slot_address);
    if (!e.used) return false;
    if (text) {
        const TFileBytes& f = File();
        *text = BaseName(SafeName(f.CString(e.dll_at, 256)));
        *text += '.';
        *text += SafeName(f.CString(int64_t{e.function_at} + 2, 256));
    }
    return true;
}

void TImportsPart::Attach(const TFileBytes* stream, int32_t pe_offset) {
    TAccess::Attach(stream, pe_offset);
    indexed_ = false;
    slots_.clear();
    slot_count_ = 0;
    steps_ = 0;
}

}  // namespace peview
