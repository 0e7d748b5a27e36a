// The line writer's common path (TLineFormatter::Format and Write), inline, so that a loop that
// formats line after line can take it whole, as it takes the decoder's fast path. Included by
// disasm_format.h; not for use on its own.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "disasm/disasm_format.h"
#include "disasm/disasm_operand_forms.h"

namespace peview {

// A line is written through a pointer into the room it is given (the pane's, or the formatter's kept
// buffer), so formatting allocates nothing. The pointer travels through the writers as their argument
// and result, which keeps it in a register. Room is made once a line for kLineRoom bytes, more than a
// line's fixed texts take (the head, the mnemonic, four operands of digits, registers and table texts,
// each far shorter than kRoom, and the stores of up to 32 bytes that write them); a name of any length
// (label, export, import, a long comment) makes room for itself. Parts are written with fixed-size
// stores that may reach past their end, the next part overwriting what is too much.
namespace format_fast {

using namespace opcodes;

inline constexpr size_t kRoom = 96;
inline constexpr size_t kLineRoom = 4 * kRoom + 256;
// The room a line is given at its start: the fixed texts and the instruction's bytes in hexadecimal.
inline size_t LineRoom(const DecodedInstruction& ins) { return kLineRoom + 2 * size_t{ins.length}; }

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two hexadecimal digits of every byte.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        for (int i = 0; i < 256; ++i) {
            pair[i][0] = kHexDigits[i >> 4];
            pair[i][1] = kHexDigits[i & 15];
        }
    }
};
inline constexpr HexPairs kHexPairs;

inline char* PutChar(char* p, char c) {
    *p = c;
    return p + 1;
}

inline char* PutText(char* p, const char* text, size_t n) {
    std::memcpy(p, text, n);
    return p + n;
}

#if defined(__SSE2__)
// Nibbles, one a byte, as the digits '0'-'9', 'A'-'F'.
inline __m128i Digits(__m128i nibbles) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '9' - 1));
    return _mm_add_epi8(nibbles, _mm_add_epi8(_mm_set1_epi8('0'), letters));
}

// The digits of up to eight bytes, two a byte, high nibble first: bytes 0-7 of `bytes` give the
// digits of the result, bytes 8-15 those of `high`.
inline __m128i HexDigitsLow(__m128i bytes, __m128i* high = nullptr) {
    const __m128i low4 = _mm_set1_epi8(15);
    const __m128i h = _mm_and_si128(_mm_srli_epi16(bytes, 4), low4);
    const __m128i l = _mm_and_si128(bytes, low4);
    if (high != nullptr) *high = Digits(_mm_unpackhi_epi8(h, l));
    return Digits(_mm_unpacklo_epi8(h, l));
}

// The eight digits of value, highest first, in the low half of a register.
inline __m128i HexDigits8(uint32_t value) {
    return HexDigitsLow(_mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(value))));
}

// Value as eight upper-case hexadecimal digits, stored at once.
inline char* StoreHex8(char* p, uint32_t value) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), HexDigits8(value));
    return p + 8;
}
#else
// Value as eight upper-case hexadecimal digits, a byte pair at a time (processors without SSE2).
inline char* StoreHex8(char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) std::memcpy(p + 2 * i, kHexPairs.pair[(value >> (24 - 8 * i)) & 0xFF], 2);
    return p + 8;
}
#endif

// Blanks up to `column`. The gaps of a line are short: 32 blanks are stored at once (the room made
// for every part covers them) and the pointer moves to the column.
inline constexpr char kBlanks[33] = "                                ";
inline char* PadTo(char* p, char* column) {
    if (p >= column) return p;
    if (column - p <= 32) {
        std::memcpy(p, kBlanks, 32);
    } else {
        std::memset(p, ' ', static_cast<size_t>(column - p));
    }
    return column;
}

// A table text: one 16-byte copy of its blank-padded form (the room made for every part covers it).
inline char* PutText16(char* p, const NameText& text) {
    std::memcpy(p, text.padded, sizeof text.padded);
    return p + text.size;
}


// What stands before a memory operand's address, its size text and segment ("dword ptr fs:"), by
// size kind and segment (DisOperand::size | DisOperand::segment << 8, read as one word); no size text
// from kSizeNone on (disasm_format.cpp).
inline constexpr size_t kSegments = 7;
extern const std::array<const NameText*, kSegments * 256> kSizeTexts;

}  // namespace format_fast

// The address, a blank and the instruction's bytes in hexadecimal, left-aligned in 27 columns, and a
// blank. Up to sixteen bytes are turned into digits in two 16-byte registers and stored at once, and
// blanks stored over the digits past the instruction's own.
[[gnu::always_inline]] inline char* TLineFormatter::WriteHead(char* p, const DecodedInstruction& ins, const uint8_t* bytes,
                                       uint32_t va) const {
    using namespace format_fast;
    char* const start = p;
    const uint32_t length = ins.length;
#if defined(__SSE2__)
    // the address's eight digits and a blank (the bytes' digits overwrite the zeros past it)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi64(HexDigits8(va), _mm_cvtsi32_si128(' ')));
    p += 9;
    if (length <= 16) [[likely]] {
        __m128i v;
        if (reinterpret_cast<uintptr_t>(bytes) <= sixteen_readable_until_) [[likely]] {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        } else {
            alignas(16) uint8_t copy[16] = {};
            std::memcpy(copy, bytes, length);
            v = _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
        }
        // the digits of bytes 0-7; of bytes 8-15 only for the few instructions that long
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), HexDigitsLow(v));
        if (length > 8) [[unlikely]]
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), HexDigitsLow(_mm_srli_si128(v, 8)));
        // the digits past the instruction's own become blanks; as an instruction has at least one
        // byte, the sixteen reach column 27
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * length), _mm_set1_epi8(' '));
        p += 2 * length;
    } else {
        for (uint32_t i = 0; i < length; ++i) {
            std::memcpy(p, kHexPairs.pair[bytes[i]], 2);
            p += 2;
        }
    }
#else
    p = StoreHex8(p, va);
    *p++ = ' ';
    for (uint32_t i = 0; i < length; ++i) {
        std::memcpy(p, kHexPairs.pair[bytes[i]], 2);
        p += 2;
    }
    if (p < start + 27) std::memset(p, ' ', static_cast<size_t>(start + 27 - p));
#endif
    p = std::max(p, start + 27);
    *p = ' ';
    return p + 1;
}

// An operand: the size text and segment of a memory operand, then its text and the number the text
// says, in the same steps for every kind, without a branch on the kind: a register is its text; an
// immediate or a target its number; a 32-bit memory operand its address form with the displacement's
// sign ("[ebp-"), the displacement's digits and the closing bracket. The text is found by the kind and
// the ModRM byte and the sign of a signed byte (operand_forms::kShapes) and the SIB byte; the rarer
// kinds take their own code.
// (inlined into the operand loop: one call a line instead of one an operand)
[[gnu::always_inline]] inline char* TLineFormatter::WriteOperand(TLineRoom& room, uint32_t own,
                                                                 const DecodedInstruction& ins, const DisOperand& op,
                                                                 uint32_t va, char* p) {
    using namespace format_fast;
    uint16_t sizeAndSegment;
    std::memcpy(&sizeAndSegment, &op.size, sizeof sizeAndSegment);
    p = PutText16(p, *kSizeTexts[sizeAndSegment]);
    // the text: a register's own, or the form of the kind and ModRM byte (none for a register), so
    // many texts on as the SIB byte and the sign say
    uint16_t key;  // modrm, kind
    std::memcpy(&key, &op, sizeof key);
    uint16_t sibAndSign;
    std::memcpy(&sibAndSign, &op.sib, sizeof sibAndSign);
    const NameText& text = *reinterpret_cast<const NameText*>(
        reinterpret_cast<uintptr_t>(op.text) |
        (reinterpret_cast<uintptr_t>(operand_forms::kShapes.of[key]) + size_t{sibAndSign} * sizeof(operand_forms::Forms::Text)));
    const uint32_t follow = text.follow;
    if (follow & own) [[unlikely]]
        return WriteOwn(room, ins, op, va, p);
    p = PutText16(p, text);
    // the value (a signed byte's magnitude) with the text's digits: moved to the top of a word whose
    // eight are stored at once
    const uint32_t digits = text.digits;
    StoreHex8(p, static_cast<uint32_t>(uint64_t{op.value} << (32 - 4 * digits)));
    p += digits;
    *p = ']';
    return p + (follow & follow::kClose);
}

// (inlined into the line's writer: one call a line fewer)
[[gnu::always_inline]] inline char* TLineFormatter::WriteOperands(TLineRoom& room, const DecodedInstruction& ins,
                                                                  uint32_t va, char* p) {
    using namespace format_fast;
    // operands whose text says so are written by their kind's own code: among them those that may
    // have a name, where there are names to show
    const uint32_t own =
        follow::kOwn | (symbols_ ? follow::kImport : 0) | (symbols_ && Options.FilterMode ? follow::kLabel : 0);
    const uint8_t count = ins.operandCount;
    if (count == 0) return p;
    p = WriteOperand(room, own, ins, ins.operands[0], va, p);
    for (uint8_t i = 1; i < count; ++i) {
        *p++ = ',';
        p = WriteOperand(room, own, ins, ins.operands[i], va, p);
    }
    return p;
}

// The line is written from `line` on, which the caller has made LineRoom(ins) bytes of room at, and
// which is kept in a register: read back from the room, just after its maker stored it there, it
// would wait for the store.
[[gnu::always_inline]] inline size_t TLineFormatter::WriteLine(TLineRoom& room, char* line, const DecodedInstruction& ins,
                                                              const uint8_t* bytes, uint32_t va) {
    using namespace format_fast;
    name_written_ = false;
    char* p = WriteHead(line, ins, bytes, va);
    // the mnemonic in 7 columns and a blank: its padded text of up to 15 bytes brings the blanks along
    const NameText& mnemonic = *ins.mnemonic.Text();
    std::memcpy(p, mnemonic.padded, sizeof mnemonic.padded);
    p += mnemonic.column;
    p = WriteOperands(room, ins, va, p);
    if (ins.comment && Options.CommentMode) [[unlikely]] {
        const size_t size = std::strlen(ins.comment);
        p = room.Room(p, kRoom + size);
        line = room.line;
        p = PadTo(p, line + 50);
        p = PutText(p, " ; ", 3);
        p = PutText(p, ins.comment, size);
    }
    if (name_written_) line = room.line;  // a name made room for itself, which may have moved the line
    const auto size = static_cast<size_t>(p - line);
    if (Options.UpperMode) ApplyCase(line, size);
    return size;
}

inline std::string_view TLineFormatter::Format(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va) {
    using namespace format_fast;
    const size_t size = WriteLine(buffer_room_, buffer_room_.Start(0, LineRoom(ins)), ins, bytes, va);
    return {buffer_.data(), size};  // (a name may have moved the line)
}

inline size_t TLineFormatter::Write(TLineRoom& room, const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va) {
    using namespace format_fast;
    return WriteLine(room, room.Room(room.line, LineRoom(ins)), ins, bytes, va);
}

}  // namespace peview
