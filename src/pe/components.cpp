#include "pe/components.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pe/common.h"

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

// The longest line: 8 + 1 + 8 + 3 position and address, 48 hex, 16 characters.
constexpr size_t kLineMax = 96;

// Per byte: its printable form and its Shift-JIS classes, looked up once per byte of a dump.
struct ByteTable {
    char printable[256] = {};
    uint8_t lead[256] = {};   // 1 or 0
    uint8_t trail[256] = {};  // 1 or 0
    char hex_blank[256][4] = {};  // two digits and a blank
    // For eight bytes with the lead-byte mask m, the first of them being the second byte of a pair
    // when c is 1: second[c][m] has the mask of the bytes that are second bytes of a pair, and in
    // bit 8 whether the byte after the eight is one.
    uint16_t second[2][256] = {};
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
        for (int c = 0; c < 2; ++c) {
            for (int m = 0; m < 256; ++m) {
                int mask = 0;
                bool is_second = c != 0;
                for (int j = 0; j < 8; ++j) {
                    if (is_second) mask |= 1 << j;
                    is_second = !is_second && ((m >> j) & 1) != 0;  // a lead byte that starts a character
                }
                second[c][m] = static_cast<uint16_t>(mask | (is_second ? 0x100 : 0));
            }
        }
    }
};
constexpr ByteTable kBytes;

// The byte classes as two ranges each, for testing sixteen bytes at once; checked against the
// classes themselves below.
struct ByteRanges {
    uint8_t lo1, hi1, lo2, hi2;
    constexpr bool Has(int b) const { return (b >= lo1 && b <= hi1) || (b >= lo2 && b <= hi2); }
};
constexpr ByteRanges kLeadRanges{0x81, 0x9F, 0xE0, 0xEF};
constexpr ByteRanges kTrailRanges{0x40, 0x7E, 0x80, 0xFC};
constexpr ByteRanges kPrintableRanges{0x20, 0x7E, 0xA0, 0xDF};
constexpr bool RangesHoldTheClasses() {
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<uint8_t>(b);
        if (kLeadRanges.Has(b) != IsSjisLeadByte(u) || kTrailRanges.Has(b) != IsSjisTrailByte(u) ||
            kPrintableRanges.Has(b) != (PrintableChar(u) != '.' || u == '.')) {
            return false;
        }
    }
    return true;
}
static_assert(RangesHoldTheClasses());

#if defined(__SSE2__)
// All ones in the bytes of v that lie in one of the ranges: (v - lo) wraps below lo, and a saturating
// subtraction of the range's width leaves zero only inside it.
__m128i InRange(__m128i v, uint8_t lo, uint8_t hi) {
    const __m128i from_lo = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
    return _mm_cmpeq_epi8(_mm_subs_epu8(from_lo, _mm_set1_epi8(static_cast<char>(hi - lo))), _mm_setzero_si128());
}
__m128i InRanges(__m128i v, ByteRanges r) { return _mm_or_si128(InRange(v, r.lo1, r.hi1), InRange(v, r.lo2, r.hi2)); }
#endif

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
    // Characters: a Shift-JIS lead byte waits for its trail byte; one left at the end is dropped. Taken
    // byte after byte, each step would wait for the one before (is this byte a lead or the second of
    // a pair?). But every byte gives one character, as itself or in its printable form, except a
    // lead byte left at the end; so only which bytes start a character is worked out in sequence,
    // from the lead bytes' mask eight at a time through a table, and the characters are written
    // independently of each other.
#if defined(__SSE2__)
    // the byte classes of all sixteen bytes at once
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const auto lead = static_cast<unsigned>(_mm_movemask_epi8(InRanges(v, kLeadRanges)));
    const auto trail = static_cast<unsigned>(_mm_movemask_epi8(InRanges(v, kTrailRanges)));
#else
    unsigned lead = 0, trail = 0;
    for (int i = 0; i < 16; ++i) {
        lead |= unsigned{kBytes.lead[b[i]]} << i;
        trail |= unsigned{kBytes.trail[b[i]]} << i;
    }
#endif
    const unsigned low = kBytes.second[0][lead & 0xFF];
    const unsigned second = (low & 0xFF) | (kBytes.second[low >> 8][lead >> 8] & 0xFF) << 8;
    const unsigned starts = ~second & 0xFFFF;
    const unsigned pairs = starts & lead & (trail >> 1) & 0x7FFF;  // lead bytes followed by a trail byte
    const unsigned raw = pairs | pairs << 1;                       // bytes shown as they are
#if defined(__SSE2__)
    // the raw mask a byte for each bit, or'ed with the printable bytes; the rest become dots
    const __m128i bits = _mm_set1_epi64x(static_cast<int64_t>(0x8040201008040201u));
    const __m128i spread = _mm_and_si128(_mm_set_epi64x(static_cast<int64_t>((raw >> 8) * 0x0101010101010101u),
                                                        static_cast<int64_t>((raw & 0xFF) * 0x0101010101010101u)),
                                         bits);
    const __m128i keep = _mm_or_si128(_mm_cmpeq_epi8(spread, bits), InRanges(v, kPrintableRanges));
    const __m128i chars = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, _mm_set1_epi8('.')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), chars);
#else
    for (int i = 0; i < 16; ++i) {
        const auto keep = static_cast<uint8_t>(0u - ((raw >> i) & 1));
        p[i] = static_cast<char>((b[i] & keep) | (static_cast<uint8_t>(kBytes.printable[b[i]]) & ~keep));
    }
#endif
    return p + 16 - ((starts & lead) >> 15);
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

void TComponents::DumpSectionNumber(int i) {
    const SectionHeader s = ReadSectionHeader(i);
    DumpSection(s.PointerToRawData(), static_cast<int32_t>(s.VirtualSize()), s.VirtualAddress() + ReadNtHeaders().ImageBase());
}

}  // namespace peview
