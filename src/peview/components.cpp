#include "peview/components.h"

#include <cstring>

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

// Writes v as `digits` upper-case hexadecimal digits; returns the position after them.
char* PutHex(char* p, uint32_t v, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = kHex[(v >> shift) & 0xF];
    return p;
}

// Eight digits by byte pairs.
char* PutHex8(char* p, uint32_t v);

// The longest line: 8 + 1 + 8 + 3 position and address, 48 hex, 16 characters.
constexpr size_t kLineMax = 96;

// Per byte: its printable form and its Shift-JIS classes, looked up once per byte of a dump.
struct ByteTable {
    char printable[256] = {};
    uint8_t lead[256] = {};   // 1 or 0
    uint8_t trail[256] = {};  // 1 or 0
    char hex_blank[256][4] = {};  // two digits and a blank
    constexpr ByteTable() {
        for (int i = 0; i < 256; ++i) {
            const auto b = static_cast<uint8_t>(i);
            hex_blank[i][0] = kHex[i >> 4];
            hex_blank[i][1] = kHex[i & 0xF];
            hex_blank[i][2] = ' ';
            hex_blank[i][3] = ' ';
            printable[i] = PrintableChar(b);
            lead[i] = IsSjisLeadByte(b);
            trail[i] = IsSjisTrailByte(b);
        }
    }
};
constexpr ByteTable kBytes;

char* PutHex8(char* p, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        std::memcpy(p, kBytes.hex_blank[(v >> shift) & 0xFF], 2);
        p += 2;
    }
    return p;
}

}  // namespace

// The hex part and the character part of the 16 bytes at offset, written at p; returns the end.
static char* PutHexDumpLine(const TFileBytes& file, int64_t offset, bool long_word, char* p) {
    uint8_t copy[16];
    const uint8_t* b = copy;
    if (offset >= 0 && offset + 16 <= file.Size()) {
        b = file.Data() + offset;
    } else {
        file.Read(offset, copy, sizeof copy);
    }
    if (long_word) {
        for (int i = 0; i < 16; i += 4) {
            p = PutHex(p, GetU32(b + i), 8);
            *p++ = ' ';
        }
    } else {
        for (int i = 0; i < 16; ++i) {
            std::memcpy(p, kBytes.hex_blank[b[i]], 4);  // the fourth byte is overwritten next
            p += 3;
        }
    }
    // Characters: a Shift-JIS lead byte waits for its trail byte; one left at the end is dropped. Lead
    // bytes are frequent and unforeseeable in code and data, so a step does not branch on them: it
    // writes both characters of a possible pair, chosen by a mask, and moves on by one byte or by
    // two; the second character of a single byte is written over by the next step.
    int i = 0;
    while (i < 15) {
        const uint8_t v = b[i];
        const uint8_t next = b[i + 1];
        const unsigned lead = kBytes.lead[v];
        const auto pair = static_cast<uint8_t>(0u - (lead & kBytes.trail[next]));  // all ones for a pair
        p[0] = static_cast<char>((v & pair) | (static_cast<uint8_t>(kBytes.printable[v]) & ~pair));
        p[1] = static_cast<char>((next & pair) | (static_cast<uint8_t>(kBytes.printable[next]) & ~pair));
        p += 1 + lead;
        i += 1 + static_cast<int>(lead);
    }
    if (i == 15) {
        *p = kBytes.printable[b[15]];
        p += 1 - kBytes.lead[b[15]];
    }
    return p;
}

std::string TComponents::HexDumpLine(int64_t offset) const {
    char buf[kLineMax];
    const char* end = PutHexDumpLine(File(), offset, LongWord, buf);
    return std::string(buf, static_cast<size_t>(end - buf));
}

void TComponents::DumpSection(int64_t offset, int32_t size, uint32_t address) {
    TMemoWriter out(SegmentMemo);
    out.Add("Position Address    Hex Dump                                        String");
    const TFileBytes& file = File();
    const int64_t end = file.Size();
    while (size > 0 && offset < end) {
        char* const line = out.Begin(kLineMax);
        char* p = PutHex8(line, static_cast<uint32_t>(offset));
        *p++ = ' ';
        p = PutHex8(p, address);
        *p++ = ' ';
        *p++ = ' ';
        *p++ = ' ';
        p = PutHexDumpLine(file, offset, LongWord, p);
        out.End(static_cast<size_t>(p - line));
        offset += 16;
        address += 16;
        size -= 16;
        if (Host->EscapeHeld()) break;
    }
}

}  // namespace peview
