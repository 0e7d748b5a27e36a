#include "pe/relocations_part.h"

#include "pe/common.h"
#include "platform/format.h"

namespace peview {

using platform::Format;

namespace {

// One entry line, Format("  %08X %s", address, name) written directly: it is the dump's hot path.
void EntryLine(std::string* line, uint32_t address, std::string_view name) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[address & 0xF];
        address >>= 4;
    } while (address != 0);
    line->assign(2 + static_cast<size_t>(8 - n), ' ');
    while (n > 0) *line += digits[--n];
    *line += ' ';
    *line += name;
}

}  // namespace

void TRelocationsPart::ShowIn(platform::TextModel* memo, TViewerHost& host) {
    Memo = memo;
    if (Memo) Memo->Clear();
    StopFlag = false;
    const int32_t offset = RvaToFileOffset(ReadNtHeaders().Directory(5).VirtualAddress);
    if (offset <= 0) return;
    Dump(offset, host);
}

void TRelocationsPart::Dump(int64_t p, TViewerHost& host) {
    const TFileBytes& f = File();
    TMemoWriter out(Memo);
    // Every entry is two bytes of the file and a line of about twenty: a block that claims the whole
    // file, or blocks that overlap, would give text many times the file's size. The dump ends at
    // DumpTextLimit like the other long dumps, naming the entry it stopped at.
    const int64_t limit = DumpTextLimit(f.Size());
    int64_t stopped_at = -1;
    auto over_limit = [&](int64_t at) {
        if (out.TextBytes() < limit) return false;
        stopped_at = at;
        return true;
    };
    uint32_t va = f.Dword(p);
    uint32_t size = f.Dword(p + 4);
    out.Add("base relocations");
    out.Add("  VirtualAddress : " + Hex8(va));
    out.Add("  SizeOfBlock    : " + Hex8(size));
    out.Add(" ");
    if (size <= 8) return;
    StopFlag = false;
    std::string line;
    while (size != 0 && stopped_at < 0) {
        if (StopFlag) break;
        if (host.EscapeHeld()) {
            StopFlag = true;
            break;
        }
        // A block at or past the end of the file ends the walk like the zero header it reads as.
        if (va == 0 || size < 8 || p >= f.Size() || over_limit(p)) break;
        out.Add(Format("Virtual Address: %08X  size: %08X", va, size));
        const uint32_t count = (size - 8) / 2;
        int64_t at = p + 8;
        for (uint32_t read = 0; read < count && !StopFlag && at < f.Size(); ++read) {
            if (host.EscapeHeld()) {
                StopFlag = true;
                break;
            }
            if (over_limit(at)) break;
            const uint16_t e = f.Word(at);
            at += 2;
            const unsigned type = e >> 12;
            EntryLine(&line, va + (e & 0xFFFu), RelocationTypeName(type));
            out.Add(line);
            if (type == 4) {  // HIGHADJ: the next word belongs to this entry
                out.Add(Format(" (%X)", f.Word(at)));
                at += 2;
                ++read;
            }
        }
        if (stopped_at >= 0) break;
        out.Add(" ");
        p += size;
        va = f.Dword(p);
        size = f.Dword(p + 4);
    }
    if (stopped_at >= 0) out.Add(DumpStoppedLine(stopped_at, limit));
}

}  // namespace peview
