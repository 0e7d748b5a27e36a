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

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "disasm/opcode_tables.h"

namespace peview {

// How the listing goes on after an operand's text: the operand's value as a number of exactly
// NameText::digits hexadecimal digits (none for 0), then what the flags (NameText::follow) say.
namespace follow {
inline constexpr uint8_t kClose = 1;   // a ']' after the number
inline constexpr uint8_t kImport = 2;  // a plain 32-bit displacement: may be the slot of an import
inline constexpr uint8_t kLabel = 4;   // a 32-bit target: may have a name
inline constexpr uint8_t kOwn = 8;     // written by the kind's own code (16-bit memory, far pointers, ...)
}  // namespace follow

// The texts that stand for an operand's number and what goes around it, by the operand's kind. A
// number's text has the digits it is written with: for a value of varying width (a target, a value
// written with at least so many digits) the one of its width. A signed byte (an immediate, a
// displacement) is written as its sign and magnitude: an immediate's text is all of it; a
// displacement's sign is the end of the text, its magnitude the operand's value.
namespace operand_texts {
using opcodes::MakeNameText;
using opcodes::NameText;

template <size_t... N>
constexpr std::array<NameText, sizeof...(N)> ByDigits(const char* text, size_t size, std::index_sequence<N...>) {
    return {MakeNameText(text, size, 0, static_cast<uint8_t>(N))...};
}
// The hexadecimal digits of the value (at least one), and at least `digits` of them.
constexpr uint32_t HexWidth(uint32_t value) { return (35 - static_cast<uint32_t>(std::countl_zero(value | 1))) / 4; }
constexpr uint32_t HexWidth(uint32_t value, uint32_t digits) { return std::max(HexWidth(value), digits); }
// The magnitude of a signed byte.
constexpr uint32_t ByteMagnitude(uint32_t byte) { return byte & 0x80 ? 0x100 - byte : byte; }

// A number of exactly n digits, n = 0 to 8; and the same after "short ".
inline constexpr std::array<NameText, 9> kHex = ByDigits("", 0, std::make_index_sequence<9>());
inline constexpr std::array<NameText, 9> kJmpShort = ByDigits("short ", 6, std::make_index_sequence<9>());
// A signed byte immediate, whole: "+7F", "-80", by the byte.
struct SignedBytes {
    NameText of[256];
    constexpr SignedBytes() {
        constexpr char kDigits[] = "0123456789ABCDEF";
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t magnitude = ByteMagnitude(b);
            const char text[3] = {b < 0x80 ? '+' : '-', kDigits[magnitude >> 4], kDigits[magnitude & 15]};
            of[b] = MakeNameText(text, 3);
        }
    }
};
inline constexpr SignedBytes kSignedBytes;
inline constexpr NameText kTarget32 = MakeNameText("", 0, follow::kLabel, 8);
inline constexpr NameText kMemoryOffset32 = MakeNameText("[", 1, follow::kClose, 8);
inline constexpr NameText kMemoryOffset16 = MakeNameText("[", 1, follow::kClose, 4);
inline constexpr NameText kOwn = MakeNameText("", 0, follow::kOwn);

// Every 32-bit ModRM memory operand as its text up to the displacement's digits, "[base+index*scale+"
// and what follows: by mod and r/m (r/m 4: by mod and the SIB byte). Mod 0 with r/m 5, or with a SIB
// base of 5, has no base but a 32-bit displacement ("[00401000]", "[esi*4+00401000]"); a SIB index of
// 4 means none. Mod 3 (a register) has mod 2's texts, unused.
struct AddressForms {
    struct Set {
        NameText plain[4][8];
        NameText sib[4][256];
    };
    // [0]: no displacement, a 32-bit one or a byte of 0 to 127; [1]: a byte of -128 to -1
    Set bySign[2];
    // The texts of a set, in elements: the distance from a form of set 0 to the same of set 1.
    static constexpr size_t kSetTexts = sizeof(Set) / sizeof(NameText);

    constexpr AddressForms() {
        // "[ebx" of "[ebx]"
        const auto base_text = [](int n) { return opcodes::Base32Names[static_cast<size_t>(n)].Text(); };
        for (int sign = 0; sign < 2; ++sign) {
            Set& set = bySign[sign];
            for (int mod = 0; mod < 4; ++mod) {
                const char* after = mod == 0 ? "" : mod == 1 && sign == 1 ? "-" : "+";
                const uint8_t digits = mod == 0 ? 0 : mod == 1 ? 2 : 8;
                for (int rm = 0; rm < 8; ++rm) {
                    set.plain[mod][rm] =
                        mod == 0 && rm == 5
                            ? Form("[", "", follow::kClose | follow::kImport, 8)
                            : Form(base_text(rm)->text, base_text(rm)->size - 1, after, follow::kClose, digits);
                }
                for (int b = 0; b < 256; ++b) {
                    const int scale = b >> 6, index = (b >> 3) & 7, base = b & 7;
                    const bool noBase = mod == 0 && base == 5;
                    char text[16] = {};
                    size_t n = 0;
                    if (noBase) {
                        text[n++] = '[';
                    } else {
                        for (size_t i = 0; i + 1 < base_text(base)->size; ++i) text[n++] = base_text(base)->text[i];
                    }
                    if (index != 4) {
                        if (!noBase) text[n++] = '+';
                        for (const char* c = opcodes::Reg32Names[static_cast<size_t>(index)]; *c; ++c) text[n++] = *c;
                        if (scale > 0) {
                            text[n++] = '*';
                            text[n++] = opcodes::ScaleDigits[scale];
                        }
                    }
                    set.sib[mod][b] = noBase ? Form(text, n, "+", follow::kClose, 8) : Form(text, n, after, follow::kClose, digits);
                }
            }
        }
    }
    // The first `size` bytes of `text`, then `after`.
    static constexpr NameText Form(const char* text, size_t size, const char* after, uint8_t follow, uint8_t digits) {
        char all[16] = {};
        size_t n = 0;
        for (; n < size; ++n) all[n] = text[n];
        for (const char* c = after; *c; ++c) all[n++] = *c;
        return MakeNameText(all, n, follow, digits);
    }
    static constexpr NameText Form(const char* text, const char* after, uint8_t follow, uint8_t digits) {
        return Form(text, std::char_traits<char>::length(text), after, follow, digits);
    }
};
inline constexpr AddressForms kAddressForms;
}  // namespace operand_texts

struct DisOperand {
    enum class Kind : uint8_t {
        kText,          // a fixed text: register, "st", "1", "cl", "rep"'s string operation ...
        kHex,           // value in hexadecimal with the text's digits: zero-padded to 2, 4 or 8, or as
                        // many as it needs
        kSignedHex8,    // value as a signed byte: "+xx" or "-xx"
        kDecimal,       // value in decimal
        kFarPointer,    // selector:offset; `wide` when the offset is 32 bits
        kMemory,        // ModRM memory operand (modrm, sib, value = displacement; of a byte with
                        // 32-bit addressing, its magnitude)
        kMemoryOffset,  // [moffs]; `wide` for 32-bit addressing
        kStringMemory,  // "size ptr seg:[si]" of a string instruction with a segment override
        kShortTarget,   // 8-bit relative target, value = target address
        kJmpShort,      // "short" and an 8-bit relative target
        kNearTarget,    // 16- or 32-bit relative target (`wide`), value = target address
    };
    Kind kind = Kind::kText;
    uint8_t size = opcodes::kSizeNone;  // kMemory, kStringMemory: PtrSizeNames index; else kSizeNone
    uint8_t segment = 0;                // segment prefix byte applying to a memory operand, 0 if none
    uint8_t modrm = 0;
    uint8_t sib = 0;
    bool wide = true;                   // kMemory: 32-bit addressing
    // The register or fixed text; for the other kinds the text that stands before the number and
    // says how it is written (operand_texts): a 32-bit memory operand's is its address form.
    opcodes::Name text = opcodes::kNoName;
    uint32_t value = 0;
    uint16_t selector = 0;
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
    void AddHex(uint32_t value, uint8_t digits);
    opcodes::Name RegisterName(int n, int w) const;
    opcodes::Name AccumulatorName() const { return operand_size_ ? opcodes::Reg32Names[0] : opcodes::Reg16Names[0]; }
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
    uint8_t segment_override_ = 0;
    int register_kind_ = 0;    // 0 general, 1 MMX, 2 XMM
};

}  // namespace peview

#include "disasm/disasm_decoder_fast.h"
