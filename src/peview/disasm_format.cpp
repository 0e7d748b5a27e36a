#include "peview/disasm_format.h"

#include <algorithm>
#include <cstring>

#include "peview/common.h"
#include "platform/cp932.h"

namespace peview {

using namespace opcodes;
using Kind = DisOperand::Kind;

// A line is written through a pointer into the formatter's kept buffer, so formatting allocates
// nothing once the longest line has been seen. The pointer travels through the writers as their
// argument and result, which keeps it in a register. Before each part of a line the buffer is made
// to hold kRoom more bytes, more than any part's fixed text (digits, registers, table texts, which
// are all far shorter); a name of any length (label, export, import) makes room for itself.
namespace {

constexpr size_t kRoom = 256;
constexpr char kHexDigits[] = "0123456789ABCDEF";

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
constexpr HexPairs kHexPairs;

// Hexadecimal digits a value needs (at least one).
int HexWidth(uint32_t value) { return value == 0 ? 1 : (32 - __builtin_clz(value) + 3) / 4; }

char* PutChar(char* p, char c) {
    *p = c;
    return p + 1;
}

char* PutText(char* p, const char* text, size_t n) {
    std::memcpy(p, text, n);
    return p + n;
}

// Value as upper-case hexadecimal with at least `digits` digits (zero-padded).
char* PutHex(char* p, uint32_t value, int digits) {
    if (digits == 8) return PutHex8(p, value);
    const int n = std::max(HexWidth(value), digits);
    for (int i = n - 1; i >= 0; --i) *p++ = kHexDigits[(value >> (4 * i)) & 15];
    return p;
}

// "+xx" or "-xx" of a signed byte.
char* PutSigned8(char* p, uint32_t byte) {
    const auto v = static_cast<int8_t>(byte);
    *p++ = v < 0 ? '-' : '+';
    std::memcpy(p, kHexPairs.pair[static_cast<uint8_t>(v < 0 ? -static_cast<int>(v) : v)], 2);
    return p + 2;
}

char* PutDecimal(char* p, uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

char* PutSegment(char* p, uint8_t segment) {
    switch (segment) {
        case 0x26: return PutText(p, "es:", 3);
        case 0x2E: return PutText(p, "cs:", 3);
        case 0x36: return PutText(p, "ss:", 3);
        case 0x3E: return PutText(p, "ds:", 3);
        case 0x64: return PutText(p, "fs:", 3);
        case 0x65: return PutText(p, "gs:", 3);
        default: return p;
    }
}

// Blanks up to `column`. The gaps of a line are short: 32 blanks are stored at once (the room made
// for every part covers them) and the pointer moves to the column.
constexpr char kBlanks[33] = "                                ";
char* PadTo(char* p, char* column) {
    if (p >= column) return p;
    if (column - p <= 32) {
        std::memcpy(p, kBlanks, 32);
    } else {
        std::memset(p, ' ', static_cast<size_t>(column - p));
    }
    return column;
}

}  // namespace

void AppendHex(std::string& out, uint32_t value, int digits) {
    char buf[8];
    const char* end = PutHex(buf, value, std::min(digits, 8));
    out.append(buf, static_cast<size_t>(end - buf));
}

void ApplyCase(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            text[i] = static_cast<char>(c - 'a' + 'A');
        } else if (platform::cp932::IsLeadByte(c)) {
            ++i;  // the trail byte may look like a letter
        }
    }
}

void ApplyCase(std::string& line) { ApplyCase(line.data(), line.size()); }

// Table texts (mnemonics, registers, size texts, fixed operands, comments) arrive as C strings of a
// few bytes from the opcode tables. Copied byte by byte, each would cost a branch per byte and a
// mispredicted one at its end; so a text is measured once, the first time it is seen, and kept padded
// to 16 bytes in a slot chosen by its address. The tables hold a few hundred texts and a listing
// uses far fewer, so the slots hold them all but for a rare collision, which costs a new measuring.
inline const TLineFormatter::PaddedName& TLineFormatter::Padded(const char* text) {
    const auto key = reinterpret_cast<uintptr_t>(text);
    PaddedName& slot = names_[(key * 0x9E3779B97F4A7C15ull) >> 54 & (kNameSlots - 1)];
    if (slot.text != text) [[unlikely]]
        Measure(slot, text);
    return slot;
}

void TLineFormatter::Measure(PaddedName& slot, const char* text) {
    slot.text = text;
    slot.size = static_cast<uint32_t>(std::strlen(text));
    std::memset(slot.padded, ' ', sizeof slot.padded);
    std::memcpy(slot.padded, text, std::min<size_t>(slot.size, sizeof slot.padded));
}

// A table text; one longer than a slot holds is copied as it is.
inline char* TLineFormatter::PutName(char* p, const char* text) {
    const PaddedName& name = Padded(text);
    if (name.size > sizeof name.padded) [[unlikely]]
        return PutText(p, text, name.size);
    std::memcpy(p, name.padded, sizeof name.padded);
    return p + name.size;
}

// At least n bytes from p to the buffer's end; the buffer may move, so the pointer is returned anew.
char* TLineFormatter::Room(char* p, size_t n) {
    if (static_cast<size_t>(end_ - p) >= n) [[likely]]
        return p;
    std::string& out = *out_;
    const auto used = static_cast<size_t>(p - out.data());
    out.resize(std::max(2 * out.size(), used + n));
    end_ = out.data() + out.size();
    return out.data() + used;
}

// A line is written at `at` in `out`.
inline char* TLineFormatter::Begin(std::string& out, size_t at) {
    out_ = &out;
    if (out.size() < at + 2 * kRoom) out.resize(std::max(2 * out.size(), at + 2 * kRoom));
    end_ = out.data() + out.size();
    return out.data() + at;
}

std::string_view TLineFormatter::Format(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va) {
    const size_t size = FormatInto(buffer_, 0, ins, bytes, va);
    return {buffer_.data(), size};
}

size_t TLineFormatter::FormatInto(std::string& out, size_t at, const DecodedInstruction& ins, const uint8_t* bytes,
                                  uint32_t va) {
    name_written_ = false;
    char* p = Room(Begin(out, at), 2 * size_t{ins.length} + kRoom);
    char* const start = p;
    p = PutHex8(p, va);
    // the bytes over blanks that reach past the column: an instruction has at most 15 bytes
    std::memcpy(p, kBlanks, 32);
    ++p;
    for (uint32_t i = 0; i < ins.length; ++i) {
        std::memcpy(p, kHexPairs.pair[bytes[i]], 2);
        p += 2;
    }
    p = std::max(p, start + 27);
    *p++ = ' ';
    // the mnemonic in 7 columns and a blank: a padded text of up to 15 bytes brings its blanks along
    const PaddedName& mnemonic = Padded(ins.mnemonic);
    if (mnemonic.size < sizeof mnemonic.padded) [[likely]] {
        std::memcpy(p, mnemonic.padded, sizeof mnemonic.padded);
        p += std::max<uint32_t>(mnemonic.size, 7) + 1;
    } else {
        char* const column = p;
        p = PadTo(PutText(p, ins.mnemonic, mnemonic.size), column + 7);
        *p++ = ' ';
    }
    p = WriteOperands(ins, va, p);
    if (ins.comment && Options.CommentMode) {
        p = Room(p, kRoom);
        p = PadTo(p, out.data() + at + 50);
        p = PutText(p, " ; ", 3);
        p = PutName(p, ins.comment);
    }
    char* const line = out.data() + at;
    const auto size = static_cast<size_t>(p - line);
    if (Options.UpperMode) ApplyCase(line, size);
    return size;
}

void TLineFormatter::FormatLine(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va,
                                std::string& line) {
    line.assign(Format(ins, bytes, va));
}

void TLineFormatter::FormatOperands(const DecodedInstruction& ins, uint32_t va, std::string& out) {
    const char* end = WriteOperands(ins, va, Begin(buffer_, 0));
    out.append(buffer_.data(), static_cast<size_t>(end - buffer_.data()));
}

char* TLineFormatter::WriteOperands(const DecodedInstruction& ins, uint32_t va, char* p) {
    for (uint8_t i = 0; i < ins.operandCount; ++i) {
        p = Room(p, kRoom);
        if (i > 0) *p++ = ',';
        p = WriteOperand(ins, ins.operands[i], va, p);
    }
    return p;
}

// (inlined into the operand loop: one call a line instead of one an operand)
[[gnu::always_inline]] inline char* TLineFormatter::WriteOperand(const DecodedInstruction& ins, const DisOperand& op,
                                                                 uint32_t va, char* p) {
    switch (op.kind) {
        case Kind::kText:
            return PutName(p, op.text);
        case Kind::kHex:
            return PutHex(p, op.value, op.size);
        case Kind::kSignedHex8:
            return PutSigned8(p, op.value);
        case Kind::kDecimal:
            return PutDecimal(p, op.value);
        case Kind::kFarPointer:
            p = PutHex(p, op.selector, 4);
            *p++ = ':';
            return PutHex(p, op.value, op.wide ? 8 : 4);
        case Kind::kMemory:
            return WriteMemory(ins, op, va, p);
        case Kind::kMemoryOffset:
            p = PutSegment(p, op.segment);
            *p++ = '[';
            p = PutHex(p, op.value, op.wide ? 8 : 4);
            return PutChar(p, ']');
        case Kind::kStringMemory:
            p = PutName(p, PtrSizeNames[op.size]);
            p = PutSegment(p, op.segment);
            return PutText(p, "[si]", 4);
        case Kind::kShortTarget:
            return PutHex(p, op.value, 4);
        case Kind::kJmpShort:
            p = PutText(p, "short ", 6);
            return PutHex(p, op.value, 4);
        case Kind::kNearTarget:
            return WriteNearTarget(op, p);
    }
    return p;
}

// A 32-bit target is shown with the name of a user label, failing that of an export, when labelled
// targets are on; a 16-bit target has no name.
char* TLineFormatter::WriteNearTarget(const DisOperand& op, char* p) {
    if (!op.wide) return PutHex(p, op.value, 4);
    if (Options.FilterMode && symbols_ &&
        (symbols_->FindLabel(op.value, &name_) || symbols_->FindExportName(op.value, &name_))) {
        name_written_ = true;
        p = Room(p, name_.size() + kRoom);
        p = PutText(p, name_.data(), name_.size());
        p = PutText(p, "  // ", 5);
    }
    return PutHex8(p, op.value);
}

// A ModRM memory operand: the size text, the segment and the address in its 16-bit, 32-bit or SIB form.
char* TLineFormatter::WriteMemory(const DecodedInstruction& ins, const DisOperand& op, uint32_t va, char* p) {
    if (op.size != kSizeNone) p = PutName(p, PtrSizeNames[op.size]);
    p = PutSegment(p, op.segment);
    if (!op.wide) return WriteModRm16(op, p);
    if ((op.modrm & 7) == 4) return WriteSib(op, p);
    return WriteModRm32(ins, op, va, p);
}

char* TLineFormatter::WriteModRm16(const DisOperand& op, char* p) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 6) {
        *p++ = '[';
        p = PutHex(p, op.value, 4);
        return PutChar(p, ']');
    }
    if (mod == 0) return PutName(p, ModRm16Names[rm]);
    p = PutName(p, ModRm16Names[rm]) - 1;  // "[bx+si" of "[bx+si]"
    if (mod == 1) {
        p = PutSigned8(p, op.value);
    } else {
        *p++ = '+';
        p = PutHex(p, op.value, 4);
    }
    return PutChar(p, ']');
}

// A plain 32-bit displacement may be an import slot: then the import's name stands for it, and an
// indirect jmp through it is the import's thunk.
char* TLineFormatter::WriteModRm32(const DecodedInstruction& ins, const DisOperand& op, uint32_t va, char* p) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 5) {
        if (symbols_ && symbols_->FindImportName(op.value, &name_)) {
            name_written_ = true;
            p = Room(p, name_.size() + kRoom);
            *p++ = '[';
            p = PutText(p, name_.data(), name_.size());
            *p++ = ']';
            if (ins.indirectJump) symbols_->ImportThunkFound(va + ins.prefixCount, name_);
            return p;
        }
        *p++ = '[';
        p = PutHex8(p, op.value);
        return PutChar(p, ']');
    }
    if (mod == 0) return PutName(p, Base32Names[rm]);
    p = PutName(p, Base32Names[rm]) - 1;  // "[ebx" of "[ebx]"
    if (mod == 1) {
        p = PutSigned8(p, op.value);
    } else {
        *p++ = '+';
        p = PutHex8(p, op.value);
    }
    return PutChar(p, ']');
}

// "[base+index*scale+disp]"; with mod 0 and base 5 there is no base register but a 32-bit
// displacement ("[esi*4+00401000]"); an index of 4 means none.
char* TLineFormatter::WriteSib(const DisOperand& op, char* p) {
    const int mod = op.modrm >> 6;
    const int scale = op.sib >> 6;
    const int index = (op.sib >> 3) & 7;
    const int base = op.sib & 7;
    const bool no_base = mod == 0 && base == 5;
    p = no_base ? PutChar(p, '[') : PutName(p, Base32Names[base]) - 1;
    if (index != 4) {
        if (!no_base) *p++ = '+';
        p = PutName(p, Reg32Names[index]);
        if (scale > 0) {
            *p++ = '*';
            *p++ = ScaleDigits[scale];
        }
    }
    if (mod == 0) {
        if (no_base) {
            *p++ = '+';
            p = PutHex8(p, op.value);
        }
    } else if (mod == 1) {
        p = PutSigned8(p, op.value);
    } else {
        *p++ = '+';
        p = PutHex8(p, op.value);
    }
    return PutChar(p, ']');
}

}  // namespace peview
