// Decoding of one 32-bit x86 instruction into mnemonic and operands, without any text work.
//
// The decoder reads a bounds-checked byte span (the loaded file) and fills a `DecodedInstruction`
// with data: its length, the mnemonic and the comment (entries of the opcode tables), and up to four
// operands, each a kind and the fields of its encoding: a register or fixed operand as its table
// entry; an immediate as its value and width; a memory operand as its ModRM and SIB bytes, its
// displacement (a byte one as sign and magnitude), size kind and segment; a relative jump as its
// target address. How an operand is written (its address form, "short ", the digits of a number,
// where a name stands for an address) is the formatter's, disasm_format.h with disasm_operand_forms.h,
// which also does the label and import lookups.
//
// The first operand is the listing's Operand1; the others together form Operand2, joined by ",".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "disasm/opcode_tables.h"

namespace peview {

// An operand as data: what kind it is and the fields of its encoding. The formatter decides how each
// is written.
struct DisOperand {
    // The kinds differ by how their fields are read, and an operand's encoding size is part of its
    // kind (a 16-bit and a 32-bit memory operand are read differently).
    enum class Kind : uint8_t {
        kText,            // a register or fixed operand ("eax", "st", "1", "cl", rep's string operation):
                          // `text`, its table entry
        kImm8,            // an immediate: value, of 1, 2 or 4 bytes
        kImm16,
        kImm32,
        kSignedImm8,      // a byte that stands for -128 to 127: value and `negative`
        kNumber,          // value: a byte that is a plain number (the base of aam and aad)
        kDecimal,         // value: a byte that is a count (the predicate byte some SSE forms take)
        kFarPointer16,    // selector:offset, value = the offset
        kFarPointer32,
        kMemory16,        // ModRM memory operand with 16-bit addressing: modrm, value = displacement
        kMemory32,        // ModRM memory operand with 32-bit addressing: modrm, sib (0 without a SIB
                          // byte), value = displacement (a byte one, -128 to 127: value and `negative`)
        kMemoryOffset16,  // [moffs]: value = the offset
        kMemoryOffset32,
        kStringMemory,    // the memory operand of a string instruction with a segment override
        kShortTarget,     // 8-bit relative target, value = target address
        kJmpShort,        // jmp's 8-bit relative target, value = target address
        kNearTarget16,    // 16-bit relative target, value = target address (wrapped to 16 bits)
        kNearTarget32,    // 32-bit relative target, value = target address
    };
    static constexpr size_t kKinds = static_cast<size_t>(Kind::kNearTarget32) + 1;
    // The fields are ordered so that the ModRM byte and the kind are read as one word, the SIB byte
    // and the sign as another, and the first eight bytes written as one (disasm_decoder_fast.h,
    // disasm_format_fast.h).
    uint8_t modrm = 0;                  // kMemory16, kMemory32; else 0
    Kind kind = Kind::kText;
    uint8_t sib = 0;                    // kMemory32 with a SIB byte; else 0
    // A signed byte (a byte displacement of 32-bit addressing, kSignedImm8) below 0: `value` is then
    // its magnitude.
    bool negative = false;
    uint8_t size = opcodes::kSizeNone;  // kMemory16/32, kStringMemory: PtrSizeNames index; else kSizeNone
    // The segment register of a segment prefix applying to a memory operand, as SegRegNames index +
    // 1; 0 if none.
    uint8_t segment = 0;
    const opcodes::NameText* text = nullptr;  // kText: the register or fixed operand; else none
    uint32_t value = 0;
    uint16_t selector = 0;              // kFarPointer16/32
};

// The small fields come first and together: the decoder writes them in one store.
struct DecodedInstruction {
    uint32_t length = 0;        // bytes, prefixes included
    uint8_t prefixCount = 0;    // prefix bytes before the opcode
    uint8_t operandCount = 0;
    bool indirectJump = false;  // jmp through memory (FF /4, FF /5)
    bool truncated = false;     // the instruction runs past the end of the bytes
    opcodes::Name mnemonic = opcodes::kNoName;
    const char* comment = nullptr;
    std::array<DisOperand, 4> operands{};

    void Clear() {
        length = 0;
        prefixCount = 0;
        mnemonic = opcodes::kNoName;
        operandCount = 0;
        comment = nullptr;
        indirectJump = false;
        truncated = false;
    }
};

class TDecoder {
public:
    // `data` is the whole loaded file; nothing outside [data, data + size) is read.
    TDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // 1 = 32-bit, 0 = 16-bit; copied into the current sizes before every instruction.
    int DefaultOperandSize = 1;
    int DefaultAddressSize = 1;

    // Decodes the instruction at file offset `start`, whose first byte has the virtual address `va`.
    // An instruction cut off by the end of the bytes is given as "???" with no operands and the
    // length of the bytes that exist. `start` must be below the size.
    //
    // The common encodings with 32-bit addressing are taken by a table-driven fast path that reads
    // the bytes without a check per byte; the rest, and every instruction near the end of the bytes,
    // by the general path.
    //
    // Returns the length, as `out.length`: a loop that steps on by the returned value lets the next
    // decode start without waiting for the store and reload of the length.
    // (inline: disasm_decoder_fast.h)
    inline uint32_t Decode(size_t start, uint32_t va, DecodedInstruction& out);

    // The general path alone: the same result as Decode for every input (the fast path is tested
    // against it), at a cost of a check per byte and a branch per operand field. Returns the length.
    uint32_t DecodeCarefully(size_t start, uint32_t va, DecodedInstruction& out);

private:
    uint32_t DecodeCarefullyAt(const uint8_t* p, uint32_t va, DecodedInstruction& out);

    // ---- reading
    uint8_t ReadByte() {
        if (pos_ < size_) return data_[pos_++];
        ++pos_;
        out_->truncated = true;
        return 0;
    }
    uint8_t PeekByte() const { return pos_ < size_ ? data_[pos_] : 0; }
    uint16_t ReadWord() {
        const uint16_t lo = ReadByte();
        return static_cast<uint16_t>(lo | (ReadByte() << 8));
    }
    uint32_t ReadDword() {
        const uint32_t lo = ReadWord();
        return lo | (static_cast<uint32_t>(ReadWord()) << 16);
    }
    uint32_t AddressOf(size_t pos) const { return va_ + static_cast<uint32_t>(pos - start_); }

    // ---- the instruction's parts
    int ReadPrefixes();
    void DecodeLine();
    void DecodeOneByteOpcode(uint8_t opcode);
    void DecodeTwoByteOpcode();
    void DecodeRepeat(uint8_t opcode);
    void DecodeSse(uint8_t opcode, uint8_t prefix);
    void DecodeMmx(uint8_t opcode);
    void DecodeMmxShiftGroup(uint8_t opcode);
    void DecodeMmxMove(uint8_t opcode);
    void Decode3DNow();
    void DecodeMmxOperands(bool register_first, int register_kind, int rm_kind);
    void DecodeFpu(uint8_t opcode);

    // ---- operands
    DisOperand& NewOperand();
    void AddText(opcodes::Name text);
    void AddValue(DisOperand::Kind kind, uint32_t value);
    opcodes::Name RegisterName(int n, int w) const;
    opcodes::Name AccumulatorName() const { return operand_size_ ? opcodes::Reg32Names[0] : opcodes::Reg16Names[0]; }
    void DecodeModRm(int w, int size_kind, uint8_t modrm);
    void DecodeRegRm(int w);
    void DecodeRmReg(int w);
    void AppendImm8() { AddValue(DisOperand::Kind::kImm8, ReadByte()); }
    void AppendSignedImm8();
    void AppendImm16() { AddValue(DisOperand::Kind::kImm16, ReadWord()); }
    void AppendImm32() { AddValue(DisOperand::Kind::kImm32, ReadDword()); }
    void AppendImmBySize() { operand_size_ ? AppendImm32() : AppendImm16(); }
    void AppendDecimalImm8() { AddValue(DisOperand::Kind::kDecimal, ReadByte()); }
    void FormatFarPointer();
    void FormatMemoryOffset();
    void FormatShortTarget(DisOperand::Kind kind);
    void FormatNearTarget();
    void SetMnemonic(opcodes::Name name) { out_->mnemonic = name; }
    void SetUndefined() { out_->mnemonic = opcodes::kUndef; }
    void SetUnknown() { out_->mnemonic = opcodes::kUnknown; }

    const uint8_t* data_;
    size_t size_;

    // the current instruction
    DecodedInstruction* out_ = nullptr;
    size_t start_ = 0;         // InstructionStart
    size_t pos_ = 0;           // Position
    size_t opcode_start_ = 0;  // OpcodeStart
    uint32_t va_ = 0;          // virtual address of start_
    int operand_size_ = 1;
    int address_size_ = 1;
    uint8_t segment_override_ = 0;  // as DisOperand::segment
    int register_kind_ = 0;    // 0 general, 1 MMX, 2 XMM
};

}  // namespace peview

#include "disasm/disasm_decoder_fast.h"
