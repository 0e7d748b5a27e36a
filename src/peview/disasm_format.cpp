#include "peview/disasm_format.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"

namespace peview {

using namespace opcodes;
using Kind = DisOperand::Kind;

namespace {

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

}  // namespace

// Writes a line into the formatter's kept buffer through a pointer, so formatting allocates nothing
// once the longest line has been seen. Fixed parts (digits, registers, brackets) are written after
// one Reserve for the whole part; texts of any length (names, comments) reserve their own room.
class TLineFormatter::Sink {
public:
    explicit Sink(std::string& buffer) : s_(buffer) {
        if (s_.size() < kInitialSize) s_.resize(kInitialSize);
        p_ = s_.data();
        end_ = p_ + s_.size();
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    static constexpr size_t kInitialSize = 1024;
    static constexpr size_t kHeadroom = 128;  // more than any operand's fixed text

    size_t Size() const { return static_cast<size_t>(p_ - s_.data()); }
    std::string_view View() const { return {s_.data(), Size()}; }
    void Reserve(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) Grow(n);
    }
    void Put(char c) { *p_++ = c; }
    void Put(const char* text, size_t n) {
        Reserve(n + kHeadroom);
        std::memcpy(p_, text, n);
        p_ += n;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }
    // A table text: short, so copied byte by byte.
    void PutName(const char* text) {
        for (char c; (c = *text) != '\0'; ++text) {
            if (p_ == end_) [[unlikely]] Grow(kHeadroom);
            *p_++ = c;
        }
    }
    // Value as upper-case hexadecimal with at least `digits` digits (zero-padded).
    void PutHex(uint32_t value, int digits) {
        if (digits == 8) return PutHex8(value);
        const int n = std::max(HexWidth(value), digits);
        for (int i = n - 1; i >= 0; --i) *p_++ = kHexDigits[(value >> (4 * i)) & 15];
    }
    void PutHex8(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            std::memcpy(p_, kHexPairs.pair[(value >> shift) & 0xFF], 2);
            p_ += 2;
        }
    }
    // "+xx" or "-xx" of a signed byte.
    void PutSigned8(uint32_t byte) {
        const auto v = static_cast<int8_t>(byte);
        Put(v < 0 ? '-' : '+');
        PutHex(static_cast<uint32_t>(v < 0 ? -static_cast<int>(v) : v), 2);
    }
    void PutDecimal(uint32_t value) {
        char digits[10];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) *p_++ = digits[--n];
    }
    void PutBytesHex(const uint8_t* bytes, uint32_t n) {
        Reserve(2 * size_t{n} + kHeadroom);
        for (uint32_t i = 0; i < n; ++i) {
            std::memcpy(p_, kHexPairs.pair[bytes[i]], 2);
            p_ += 2;
        }
    }
    // Blanks up to `column` (counted from the string's start).
    void PadTo(size_t column) {
        const size_t size = Size();
        if (size >= column) return;
        Reserve(column - size + kHeadroom);
        std::memset(p_, ' ', column - size);
        p_ += column - size;
    }
    void PutSegment(uint8_t segment) {
        switch (segment) {
            case 0x26: Put("es:", 3); break;
            case 0x2E: Put("cs:", 3); break;
            case 0x36: Put("ss:", 3); break;
            case 0x3E: Put("ds:", 3); break;
            case 0x64: Put("fs:", 3); break;
            case 0x65: Put("gs:", 3); break;
            default: break;
        }
    }
    // A bracketed table name without its closing bracket ("[ebx]" -> "[ebx").
    void PutOpen(const char* bracketed) {
        PutName(bracketed);
        --p_;
    }

private:
    void Grow(size_t n) {
        const size_t used = Size();
        s_.resize(std::max(s_.size() * 2, used + n));
        p_ = s_.data() + used;
        end_ = s_.data() + s_.size();
    }

    std::string& s_;
    char* p_;
    char* end_;
};

void AppendHex(std::string& out, uint32_t value, int digits) {
    const int n = std::max(HexWidth(value), std::min(digits, 8));
    for (int i = n - 1; i >= 0; --i) out += kHexDigits[(value >> (4 * i)) & 15];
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

std::string_view TLineFormatter::Format(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va) {
    Sink out(buffer_);
    out.PutHex8(va);
    out.Put(' ');
    out.PutBytesHex(bytes, ins.length);
    out.PadTo(27);
    out.Put(' ');
    const size_t mnemonic_start = out.Size();
    out.PutName(ins.mnemonic);
    out.PadTo(mnemonic_start + 7);
    out.Put(' ');
    WriteOperands(ins, va, out);
    if (ins.comment && Options.CommentMode) {
        out.PadTo(50);
        out.Put(" ; ", 3);
        out.PutName(ins.comment);
    }
    if (Options.UpperMode) ApplyCase(buffer_.data(), out.Size());
    return out.View();
}

void TLineFormatter::FormatLine(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va,
                                std::string& line) {
    line.assign(Format(ins, bytes, va));
}

void TLineFormatter::FormatOperands(const DecodedInstruction& ins, uint32_t va, std::string& out) {
    Sink sink(buffer_);
    WriteOperands(ins, va, sink);
    out += sink.View();
}

void TLineFormatter::WriteOperands(const DecodedInstruction& ins, uint32_t va, Sink& out) {
    for (uint8_t i = 0; i < ins.operandCount; ++i) {
        out.Reserve(Sink::kHeadroom);
        if (i > 0) out.Put(',');
        WriteOperand(ins, ins.operands[i], va, out);
    }
}

void TLineFormatter::WriteOperand(const DecodedInstruction& ins, const DisOperand& op, uint32_t va, Sink& out) {
    switch (op.kind) {
        case Kind::kText:
            out.PutName(op.text);
            break;
        case Kind::kHex:
            out.PutHex(op.value, op.size);
            break;
        case Kind::kSignedHex8:
            out.PutSigned8(op.value);
            break;
        case Kind::kDecimal:
            out.PutDecimal(op.value);
            break;
        case Kind::kFarPointer:
            out.PutHex(op.selector, 4);
            out.Put(':');
            out.PutHex(op.value, op.wide ? 8 : 4);
            break;
        case Kind::kMemory:
            WriteMemory(ins, op, va, out);
            break;
        case Kind::kMemoryOffset:
            out.PutSegment(op.segment);
            out.Put('[');
            out.PutHex(op.value, op.wide ? 8 : 4);
            out.Put(']');
            break;
        case Kind::kStringMemory:
            out.PutName(PtrSizeNames[op.size]);
            out.PutSegment(op.segment);
            out.Put("[si]", 4);
            break;
        case Kind::kShortTarget:
            out.PutHex(op.value, 4);
            break;
        case Kind::kJmpShort:
            out.Put("short ", 6);
            out.PutHex(op.value, 4);
            break;
        case Kind::kNearTarget:
            WriteNearTarget(op, out);
            break;
    }
}

// A 32-bit target is shown with the name of a user label, failing that of an export, when labelled
// targets are on; a 16-bit target has no name.
void TLineFormatter::WriteNearTarget(const DisOperand& op, Sink& out) {
    if (!op.wide) {
        out.PutHex(op.value, 4);
        return;
    }
    if (Options.FilterMode && symbols_ &&
        (symbols_->FindLabel(op.value, &name_) || symbols_->FindExportName(op.value, &name_))) {
        out.Put(name_);
        out.Put("  // ", 5);
    }
    out.PutHex8(op.value);
}

// A ModRM memory operand: the size text, the segment and the address in its 16-bit, 32-bit or SIB form.
void TLineFormatter::WriteMemory(const DecodedInstruction& ins, const DisOperand& op, uint32_t va, Sink& out) {
    if (op.size != kSizeNone) out.PutName(PtrSizeNames[op.size]);
    out.PutSegment(op.segment);
    if (!op.wide) {
        WriteModRm16(op, out);
    } else if ((op.modrm & 7) == 4) {
        WriteSib(op, out);
    } else {
        WriteModRm32(ins, op, va, out);
    }
}

void TLineFormatter::WriteModRm16(const DisOperand& op, Sink& out) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 6) {
        out.Put('[');
        out.PutHex(op.value, 4);
        out.Put(']');
    } else if (mod == 0) {
        out.PutName(ModRm16Names[rm]);
    } else if (mod == 1) {
        out.PutOpen(ModRm16Names[rm]);
        out.PutSigned8(op.value);
        out.Put(']');
    } else {
        out.PutOpen(ModRm16Names[rm]);
        out.Put('+');
        out.PutHex(op.value, 4);
        out.Put(']');
    }
}

// A plain 32-bit displacement may be an import slot: then the import's name stands for it, and an
// indirect jmp through it is the import's thunk.
void TLineFormatter::WriteModRm32(const DecodedInstruction& ins, const DisOperand& op, uint32_t va, Sink& out) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 5) {
        if (symbols_ && symbols_->FindImportName(op.value, &name_)) {
            out.Put('[');
            out.Put(name_);
            out.Put(']');
            if (ins.indirectJump) symbols_->ImportThunkFound(va + ins.prefixCount, name_);
        } else {
            out.Put('[');
            out.PutHex8(op.value);
            out.Put(']');
        }
    } else if (mod == 0) {
        out.PutName(Base32Names[rm]);
    } else if (mod == 1) {
        out.PutOpen(Base32Names[rm]);
        out.PutSigned8(op.value);
        out.Put(']');
    } else {
        out.PutOpen(Base32Names[rm]);
        out.Put('+');
        out.PutHex8(op.value);
        out.Put(']');
    }
}

// "[base+index*scale+disp]"; with mod 0 and base 5 there is no base register but a 32-bit
// displacement ("[esi*4+00401000]"); an index of 4 means none.
void TLineFormatter::WriteSib(const DisOperand& op, Sink& out) {
    const int mod = op.modrm >> 6;
    const int scale = op.sib >> 6;
    const int index = (op.sib >> 3) & 7;
    const int base = op.sib & 7;
    const bool no_base = mod == 0 && base == 5;
    if (no_base) {
        out.Put('[');
    } else {
        out.PutOpen(Base32Names[base]);
    }
    if (index != 4) {
        if (!no_base) out.Put('+');
        out.PutName(Reg32Names[index]);
        if (scale > 0) {
            out.Put('*');
            out.Put(ScaleDigits[scale]);
        }
    }
    if (mod == 0) {
        if (no_base) {
            out.Put('+');
            out.PutHex8(op.value);
        }
    } else if (mod == 1) {
        out.PutSigned8(op.value);
    } else {
        out.Put('+');
        out.PutHex8(op.value);
    }
    out.Put(']');
}

}  // namespace peview
