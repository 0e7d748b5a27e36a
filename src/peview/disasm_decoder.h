// Decoding of one 32-bit x86 instruction into mnemonic and operands, without any text work.
//
// The decoder reads a bounds-checked byte span (the loaded file) and fills a `DecodedInstruction`:
// its length, the mnemonic (a static text from the opcode tables), up to four operands as data
// (registers and fixed texts, immediates, memory operands with their ModRM/SIB bytes and
// displacement, jump targets) and a comment. Turning that into a listing line, with label and
// import lookups, is the separate pass of disasm_format.h.
//
// The first operand is the listing's Operand1; the others together form Operand2, joined by ",".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "peview/opcode_tables.h"

namespace peview {

struct DisOperand {
    enum class Kind : uint8_t {
        kText,          // a fixed text: register, "st", "1", "cl", "rep"'s string operation ...
        kHex,           // value with `size` zero-padded digits (2, 4, 8); 0 means no padding
        kSignedHex8,    // value as a signed byte: "+xx" or "-xx"
        kDecimal,       // value in decimal
        kFarPointer,    // selector:offset; `wide` when the offset is 32 bits
        kMemory,        // ModRM memory operand (modrm, sib, value = displacement)
        kMemoryOffset,  // [moffs]; `wide` for 32-bit addressing
        kStringMemory,  // "size ptr seg:[si]" of a string instruction with a segment override
        kShortTarget,   // 8-bit relative target, value = target address
        kJmpShort,      // "short" and an 8-bit relative target
        kNearTarget,    // 16- or 32-bit relative target (`wide`), value = target address
    };
    Kind kind = Kind::kText;
    uint8_t size = opcodes::kSizeNone;  // kMemory, kStringMemory: PtrSizeNames index; kHex: digits
    uint8_t segment = 0;                // segment prefix byte applying to a memory operand, 0 if none
    uint8_t modrm = 0;
    uint8_t sib = 0;
    bool wide = true;                   // kMemory: 32-bit addressing
    const char* text = "";
    uint32_t value = 0;
    uint16_t selector = 0;

    // A memory operand that is a plain 32-bit displacement (mod 0, r/m 5, no SIB): the address of a
    // possible import slot.
    bool IsPlainDisp32() const { return kind == Kind::kMemory && wide && (modrm & 0xC7) == 0x05; }
};

// The small fields come first and together: the decoder writes them in one store.
struct DecodedInstruction {
    uint32_t length = 0;        // bytes, prefixes included
    uint8_t prefixCount = 0;    // prefix bytes before the opcode
    uint8_t operandCount = 0;
    bool indirectJump = false;  // jmp through memory (FF /4, FF /5)
    bool truncated = false;     // the instruction runs past the end of the bytes
    const char* mnemonic = "";
    const char* comment = nullptr;
    std::array<DisOperand, 4> operands{};

    void Clear() {
        length = 0;
        prefixCount = 0;
        mnemonic = "";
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
    uint32_t Decode(size_t start, uint32_t va, DecodedInstruction& out);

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
    void AddText(const char* text);
    void AddHex(uint32_t value, uint8_t digits);
    const char* RegisterName(int n, int w) const;
    const char* AccumulatorName() const { return operand_size_ ? "eax" : "ax"; }
    void DecodeModRm(int w, int size_kind, uint8_t modrm);
    void DecodeRegRm(int w);
    void DecodeRmReg(int w);
    void AppendImm8() { AddHex(ReadByte(), 2); }
    void AppendSignedImm8();
    void AppendImm16() { AddHex(ReadWord(), 4); }
    void AppendImm32() { AddHex(ReadDword(), 8); }
    void AppendImmBySize() { operand_size_ ? AppendImm32() : AppendImm16(); }
    void AppendDecimalImm8();
    void FormatFarPointer();
    void FormatMemoryOffset();
    void FormatShortTarget(DisOperand::Kind kind);
    void FormatNearTarget();
    void SetMnemonic(const char* name) { out_->mnemonic = name; }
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
    uint8_t segment_override_ = 0;
    int register_kind_ = 0;    // 0 general, 1 MMX, 2 XMM
};

}  // namespace peview
