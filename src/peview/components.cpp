#include "peview/components.h"

#include "peview/common.h"

namespace peview {

TViewerHost& NullHost() {
    static TViewerHost host;
    return host;
}

void TComponents::Attach(const TFileBytes* stream, int32_t pe_offset) {
    TAccess::Attach(stream, pe_offset);
    Imports.Attach(stream, pe_offset);
    Exports.Attach(stream, pe_offset);
    Resources.TAccess::Attach(stream, pe_offset);
    Relocations.Attach(stream, pe_offset);
    Data.TAccess::Attach(stream, pe_offset);
}

std::string_view TComponents::MachineName(uint32_t machine) { return peview::MachineName(machine); }

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string* out, uint32_t v, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out += kHex[(v >> shift) & 0xF];
}

}  // namespace

void TComponents::AppendHexDumpLine(int64_t offset, std::string* out) const {
    uint8_t b[16];
    File().Read(offset, b, sizeof b);
    if (LongWord) {
        for (int i = 0; i < 16; i += 4) {
            AppendHex(out, GetU32(b + i), 8);
            *out += ' ';
        }
    } else {
        for (uint8_t v : b) {
            AppendHex(out, v, 2);
            *out += ' ';
        }
    }
    // Characters: a Shift-JIS lead byte waits for its trail byte; one left at the end is dropped.
    int pending = -1;
    for (uint8_t v : b) {
        if (pending >= 0) {
            if (IsSjisTrailByte(v)) {
                *out += static_cast<char>(pending);
                *out += static_cast<char>(v);
            } else {
                *out += PrintableChar(static_cast<uint8_t>(pending));
                *out += PrintableChar(v);
            }
            pending = -1;
        } else if (IsSjisLeadByte(v)) {
            pending = v;
        } else {
            *out += PrintableChar(v);
        }
    }
}

std::string TComponents::HexDumpLine(int64_t offset) const {
    std::string s;
    AppendHexDumpLine(offset, &s);
    return s;
}

void TComponents::DumpSection(int64_t offset, int32_t size, uint32_t address) {
    TMemoWriter out(SegmentMemo);
    out.Add("Position Address    Hex Dump                                        String");
    const int64_t end = File().Size();
    std::string line;
    while (size > 0 && offset < end) {
        line.clear();
        AppendHex(&line, static_cast<uint32_t>(offset), 8);
        line += ' ';
        AppendHex(&line, address, 8);
        line += "   ";
        AppendHexDumpLine(offset, &line);
        out.Add(line);
        offset += 16;
        address += 16;
        size -= 16;
        if (Host->EscapeHeld()) break;
    }
}

}  // namespace peview
