// The decoder's fast path (TDecoder::Decode), inline, so that a loop that decodes instruction after
// instruction can take it whole: the call and its saving of registers cost as much as a tenth of an
// instruction's decoding and formatting. Included by disasm_decoder.h; not for use on its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "disasm/disasm_decoder.h"

namespace peview {

// ---- The fast path
//
// One table row per opcode says everything the common patterns need (opcode_tables.h, FastRow); the
// ModRM byte and the immediates are taken apart by table and by masked 4-byte reads, and an operand
// is written as three 8-byte words mostly taken from tables. The length is computed first, before the
// dispatch on the pattern (the one unpredictable branch), so the next instruction's decode need not
// wait for the operands.

namespace fast_path {

using namespace opcodes;
using Kind = DisOperand::Kind;

// Bytes a fast decode may read from the instruction's first byte: the longest instruction (five
// prefixes, two opcode bytes, ModRM, SIB, displacement and immediate: 16 bytes) and the 4-byte reads
// its last fields are taken with.
inline constexpr size_t kFastRoom = 24;

// The fast path writes an operand's first eight bytes (modrm, kind, sib, negative, size, segment) as
// one little-endian word, and the instruction's four small fields after its length as another.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(DisOperand) == 24 && offsetof(DisOperand, modrm) == 0 && offsetof(DisOperand, kind) == 1 &&
              offsetof(DisOperand, sib) == 2 && offsetof(DisOperand, negative) == 3 &&
              offsetof(DisOperand, size) == 4 && offsetof(DisOperand, segment) == 5 && offsetof(DisOperand, text) == 8 &&
              offsetof(DisOperand, value) == 16 && offsetof(DisOperand, selector) == 20);
static_assert(offsetof(DecodedInstruction, length) == 0 && offsetof(DecodedInstruction, prefixCount) == 4 &&
              offsetof(DecodedInstruction, operandCount) == 5 && offsetof(DecodedInstruction, indirectJump) == 6 &&
              offsetof(DecodedInstruction, truncated) == 7);

constexpr uint64_t SibBits(uint64_t sib) { return sib << 16; }
// (of a mask that is all ones or 0)
constexpr uint64_t NegativeBits(uint32_t negative) { return negative & (1u << 24); }
constexpr uint64_t SizeBits(uint64_t size) { return size << 32; }
constexpr uint64_t Head(Kind kind, uint64_t size, uint64_t modrm = 0) {
    return modrm | static_cast<uint64_t>(kind) << 8 | SizeBits(size);
}
inline constexpr uint64_t kTextHead = Head(Kind::kText, kSizeNone);

// Four bytes, little-endian: one unaligned load.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The text where the mask is 0, else none; without a branch.
inline const NameText* TextUnless(uint64_t mask, Name text) {
    return reinterpret_cast<const NameText*>(reinterpret_cast<uintptr_t>(text.Text()) & ~mask);
}

// The bytes that follow a ModRM byte with 32-bit addressing, and the head of its r/m operand.
struct ModRmShape {
    uint64_t head = kTextHead;  // a register, or memory with this modrm (size, segment and sib to add)
    uint32_t byteDisp = 0;      // all ones for a byte displacement (mod 1), kept as sign and magnitude
    uint64_t memory = 0;        // all ones for a memory operand, 0 for a register (mod 3)
    uint8_t sibMask = 0;        // 0xFF: a SIB byte follows
    uint8_t sib = 0;            // SIB bytes: 0 or 1
    uint8_t disp = 0;           // displacement bytes: 0, 1 or 4
    uint8_t base5Disp = 0;      // 4 for mod 0 with a SIB byte: a SIB base of 5 means a 32-bit displacement
};
struct ModRmShapes {
    ModRmShape of[256] = {};
    constexpr ModRmShapes() {
        for (int m = 0; m < 0xC0; ++m) {
            const int mod = m >> 6;
            const int rm = m & 7;
            ModRmShape& s = of[m];
            s.head = Head(Kind::kMemory32, 0, static_cast<uint64_t>(m));
            s.byteDisp = mod == 1 ? ~0u : 0;
            s.memory = ~uint64_t{0};
            s.sib = rm == 4 ? 1 : 0;
            s.sibMask = rm == 4 ? 0xFF : 0;
            s.disp = mod == 1 ? 1 : mod == 2 ? 4 : (rm == 5 ? 4 : 0);
            s.base5Disp = mod == 0 && rm == 4 ? 4 : 0;
        }
    }
};
inline constexpr ModRmShapes kModRmShapes;

// By displacement bytes (0, 1, 4): the mask that keeps them of a 4-byte read.
inline constexpr uint32_t kDispMask[5] = {0, 0xFF, 0, 0, 0xFFFFFFFF};

// An immediate by FastImm: the head of its operand, the mask that keeps its bytes and, for a signed
// byte, all ones (kept as sign and magnitude).
struct ImmShape {
    uint64_t head;
    uint32_t mask;
    uint32_t signedByte;
};
inline constexpr ImmShape kImmShapes[] = {
    {Head(Kind::kImm8, kSizeNone), 0, 0},                    // kNoImm (not counted)
    {Head(Kind::kImm8, kSizeNone), 0xFF, 0},                 // kFastImm8
    {Head(Kind::kSignedImm8, kSizeNone), 0xFF, ~0u},         // kFastImmSigned8
    {Head(Kind::kImm16, kSizeNone), 0xFFFF, 0},              // kFastImm16
    {Head(Kind::kImm32, kSizeNone), 0xFFFFFFFF, 0},          // kFastImm32
};

// Of `value`, masked to its bytes: all ones when `signedByte` is and the byte is negative.
[[gnu::always_inline]] inline uint32_t NegativeByte(uint32_t value, uint32_t signedByte) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value)) >> 31) & signedByte;
}
// The value, or the magnitude of the byte where `negative` is all ones (0x100 - value: its negation
// and 0x100).
[[gnu::always_inline]] inline uint32_t Magnitude(uint32_t value, uint32_t negative) {
    return ((value ^ negative) - negative) + (negative & 0x100);
}

// An operand as its three words; the selector is 0.
[[gnu::always_inline]] inline void Put(DisOperand& op, uint64_t head, const NameText* text, uint32_t value) {
    const uint64_t tail = value;
    auto* at = reinterpret_cast<unsigned char*>(&op);
    std::memcpy(at, &head, 8);
    std::memcpy(at + 8, &text, 8);
    std::memcpy(at + 16, &tail, 8);
}

[[gnu::always_inline]] inline void PutText(DisOperand& op, Name text) { Put(op, kTextHead, text.Text(), 0); }

// An immediate at `at`.
[[gnu::always_inline]] inline void PutImm(DisOperand& op, const uint8_t* at, uint32_t imm) {
    const ImmShape& shape = kImmShapes[imm];
    const uint32_t value = Load32(at) & shape.mask;
    const uint32_t negative = NegativeByte(value, shape.signedByte);
    Put(op, shape.head | NegativeBits(negative), nullptr, Magnitude(value, negative));
}

// Flags of an instruction on the fast path: the operand size (bit 0), the segment (bits 8-15, as
// DisOperand::segment) and the prefix count (bits 16-23).
constexpr uint32_t OperandSizeOf(uint32_t flags) { return flags & 1; }
constexpr uint64_t SegmentBitsOf(uint32_t flags) { return static_cast<uint64_t>(flags & 0xFF00) << 32; }

// The fields but the operands; the length and the four small fields after it in one store.
[[gnu::always_inline]] inline void Finish(DecodedInstruction& __restrict out, uint32_t length, Name mnemonic,
                                          uint32_t flags, uint32_t operands, uint32_t indirectJump = 0) {
    const uint64_t head = length | uint64_t{flags >> 16 | operands << 8 | indirectJump << 16} << 32;  // truncated: 0
    std::memcpy(reinterpret_cast<unsigned char*>(&out), &head, 8);
    out.mnemonic = mnemonic;
    out.comment = nullptr;
}

// What Decode has read of a ModRM instruction to find its length, handed on so that it is not
// read again: the ModRM byte, its shape, the SIB byte (0 if none), the displacement's bytes and where
// they start.
struct ModRmRead {
    uint32_t modrm;
    const ModRmShape* shape;
    uint32_t sib;
    uint32_t dispBytes;
    const uint8_t* disp;
};

// The r/m operand of `modrm` (shape `shape`, SIB byte `sib` or 0, `dispBytes` of displacement) with
// the memory size `size`, and the reg operand, in the row's slots; returns how many there are (a row
// without a reg operand has it written to slot 3, not counted).
[[gnu::always_inline]] inline uint32_t PutRmAndReg(DisOperand* ops, const FastRow* row, uint32_t flags, uint32_t modrm,
                                                   const ModRmShape& shape, uint32_t sib, const uint8_t* disp,
                                                   uint32_t dispBytes, uint64_t size) {
    const uint32_t operand32 = OperandSizeOf(flags);
    const Name regName = row->regNames[operand32][(modrm >> 3) & 7];
    const Name rmRegister = row->rmNames[operand32][modrm & 7];
    const uint32_t regSlot = row->regSlot;
    const uint64_t memory = shape.memory;
    // the size is kSizeNone for a register, and only memory has a segment
    const uint32_t value = Load32(disp) & kDispMask[dispBytes];
    const uint32_t negative = NegativeByte(value, shape.byteDisp);
    Put(ops[row->rmSlot],
        shape.head | ((SizeBits(size) | SegmentBitsOf(flags) | SibBits(sib)) & memory) | NegativeBits(negative),
        TextUnless(memory, rmRegister), Magnitude(value, negative));
    PutText(ops[regSlot], regName);
    return 1 + (regSlot < 3);
}

// reg and r/m in the order of the row's slots, or r/m alone, then an immediate.
[[gnu::always_inline]] inline void FastModRm(DecodedInstruction& __restrict out, uint32_t length, const FastRow* row,
                                             uint32_t flags, const ModRmRead& m) {
    const uint32_t operand32 = OperandSizeOf(flags);
    const uint32_t imm = row->imm[operand32];
    // the instruction's own fields first: the length and flags need no register after that
    Finish(out, length, row->mnemonics[(m.modrm >> 3) & row->regMask], flags, row->modrmCount[operand32]);
    DisOperand* const ops = out.operands.data();
    const uint32_t count =
        PutRmAndReg(ops, row, flags, m.modrm, *m.shape, m.sib, m.disp, m.dispBytes, row->rmSize[operand32]);
    PutImm(ops[count], m.disp + m.dispBytes, imm);  // not counted when there is none
}

// FastModRm with the rarer parts: a trailing text b ($D0-$D3: 1 or cl; shld, shrd: cl), a far
// pointer's size and the jumps through memory by reg ($FF); no immediate.
[[gnu::always_inline]] inline void FastModRmExtra(DecodedInstruction& __restrict out, uint32_t length,
                                                  const FastRow* row, uint32_t flags, const ModRmRead& m) {
    const uint32_t reg = (m.modrm >> 3) & 7;
    const Name mnemonic = row->mnemonics[reg & row->regMask];
    const uint32_t indirectJump = (row->jumpRegs >> reg) & 1;
    const uint64_t size = (row->dwordRegs >> reg) & 1 ? uint64_t{kSizeDword} : row->rmSize[OperandSizeOf(flags)];
    const Name b = row->b;
    DisOperand* const ops = out.operands.data();
    uint32_t count = PutRmAndReg(ops, row, flags, m.modrm, *m.shape, m.sib, m.disp, m.dispBytes, size);
    if (b) PutText(ops[count++], b);
    Finish(out, length, mnemonic, flags, count, indirectJump);
}

}  // namespace fast_path

inline uint32_t TDecoder::Decode(size_t start, uint32_t va, DecodedInstruction& __restrict out) {
    using namespace fast_path;
    // The fast path needs room for its reads and 32-bit addressing.
    // (address size 1 and operand size 0 or 1 in one test)
    if (size_ - start < kFastRoom ||
        ((static_cast<unsigned>(DefaultAddressSize) ^ 1u) << 1 | static_cast<unsigned>(DefaultOperandSize)) > 1) {
        return DecodeCarefully(start, va, out);
    }
    const uint8_t* const p = data_ + start;
    const uint8_t* q = p;  // the opcode, later its last byte
    const FastRow* row = &kFastOneByte[*q];
    uint32_t flags = static_cast<uint32_t>(DefaultOperandSize);
    if (row->prefix != kNotPrefix) [[unlikely]] {
        // Up to five prefix bytes; a sixth is an opcode.
        for (; q < p + 5 && row->prefix != kNotPrefix; row = &kFastOneByte[*++q]) {
            if (row->prefix == kSegmentPrefix) flags = (flags & ~0xFF00u) | uint32_t{kSegmentPrefixes.segment[*q]} << 8;
            if (row->prefix == kOperandSizePrefix) flags ^= 1;
            if (row->prefix == kAddressSizePrefix) return DecodeCarefullyAt(p, va, out);  // 16-bit addressing
        }
        flags |= static_cast<uint32_t>(q - p) << 16;
    }
    // $0F: the two-byte map
    if (*q == 0x0F) row = &kFastTwoByte[*++q];

    // The length, from the tables alone.
    const uint32_t operand32 = OperandSizeOf(flags);
    const uint32_t modrm = q[1];
    const uint32_t reg = (modrm >> 3) & 7;
    if ((row->generalRegs >> reg) & 1) [[unlikely]]
        return DecodeCarefullyAt(p, va, out);
    const ModRmShape& shape = kModRmShapes.of[modrm];
    const uint32_t afterModRm = q[2];
    const uint32_t noBase = shape.base5Disp & (0u - ((afterModRm & 7) == 5));  // 4: a SIB byte without a base
    const uint32_t dispBytes = shape.disp + noBase;
    const uint32_t length = static_cast<uint32_t>(q - p) + row->length[operand32] +
                            ((shape.sib + dispBytes) & row->modrmMask);

    // The ModRM form, over half of compiled code, is tested before the dispatch on the others: a
    // branch on it, then the jump through the switch's table for the rest, runs faster on compiled
    // code than that jump alone for all.
    const ModRmRead read{modrm, &shape, afterModRm & shape.sibMask, dispBytes, q + 2 + shape.sib};
    if (row->form == FastForm::kModRm) [[likely]] {
        FastModRm(out, length, row, flags, read);
        return length;
    }
    DisOperand* const ops = out.operands.data();
    switch (row->form) {
        case FastForm::kModRm:
            break;  // taken above
        case FastForm::kModRmExtra:
            FastModRmExtra(out, length, row, flags, read);
            return length;
        case FastForm::kPlain: {
            // the mnemonic and the fixed texts a and b where given
            const Name a = row->a;
            const Name b = row->b;
            PutText(ops[0], a);
            PutText(ops[1], b);
            Finish(out, length, row->names[operand32], flags, a ? (b ? 2 : 1) : 0);
            return length;
        }
        case FastForm::kRegLow3: {
            // [accumulator,] register of the low three bits
            const Name* const regs = row->regNames[operand32];
            const uint32_t acc = row->accFirst;
            PutText(ops[0], regs[0]);
            PutText(ops[acc], regs[*q & 7]);
            Finish(out, length, row->names[operand32], flags, 1 + acc);
            return length;
        }
        case FastForm::kRegLow3Imm:
            PutText(ops[0], row->regNames[operand32][*q & 7]);
            PutImm(ops[1], q + 1, row->imm[operand32]);
            Finish(out, length, row->names[operand32], flags, 2);
            return length;
        case FastForm::kAccImm:
            PutText(ops[0], row->regNames[operand32][0]);
            PutImm(ops[1], q + 1, row->imm[operand32]);
            Finish(out, length, row->names[operand32], flags, 2);
            return length;
        case FastForm::kImm:
            PutImm(ops[0], q + 1, row->imm[operand32]);
            Finish(out, length, row->names[operand32], flags, 1);
            return length;
        case FastForm::kShort: {
            const Kind kind = row->shortJump ? Kind::kJmpShort : Kind::kShortTarget;
            const uint32_t target = va + length + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(q[1])));
            Put(ops[0], Head(kind, kSizeNone), nullptr, target);
            Finish(out, length, row->names[operand32], flags, 1);
            return length;
        }
        case FastForm::kNear: {
            // a 16-bit target wraps in its segment
            const uint32_t target = Load32(q + 1) + va + length;
            Put(ops[0], Head(operand32 ? Kind::kNearTarget32 : Kind::kNearTarget16, kSizeNone), nullptr,
                operand32 ? target : target & 0xFFFF);
            Finish(out, length, row->names[operand32], flags, 1);
            return length;
        }
        case FastForm::kMoffs: {
            // al|acc, [moffs] or the reverse
            const uint32_t load = row->accFirst;
            PutText(ops[1 - load], row->regNames[operand32][0]);
            Put(ops[load], Head(Kind::kMemoryOffset32, kSizeNone) | SegmentBitsOf(flags), nullptr, Load32(q + 1));
            Finish(out, length, row->names[operand32], flags, 2);
            return length;
        }
        case FastForm::kGeneral:
            break;  // not reached: every reg of a general row goes the general path above
    }
    return DecodeCarefullyAt(p, va, out);
}

}  // namespace peview
