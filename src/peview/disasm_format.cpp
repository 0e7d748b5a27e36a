#include "peview/disasm_format.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"

namespace peview {

using namespace opcodes;
using Kind = DisOperand::Kind;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr Name kSegmentTexts[] = {"es:", "cs:", "ss:", "ds:", "fs:", "gs:"};

void AppendSegment(std::string& out, uint8_t segment) {
    switch (segment) {
        case 0x26: out += kSegmentTexts[0]; break;
        case 0x2E: out += kSegmentTexts[1]; break;
        case 0x36: out += kSegmentTexts[2]; break;
        case 0x3E: out += kSegmentTexts[3]; break;
        case 0x64: out += kSegmentTexts[4]; break;
        case 0x65: out += kSegmentTexts[5]; break;
        default: break;
    }
}

// "+xx" or "-xx" of a signed byte.
void AppendSigned8(std::string& out, uint32_t byte) {
    const auto v = static_cast<int8_t>(byte);
    if (v < 0) {
        out += '-';
        AppendHex(out, static_cast<uint32_t>(-static_cast<int>(v)), 2);
    } else {
        out += '+';
        AppendHex(out, static_cast<uint32_t>(v), 2);
    }
}

// A bracketed name without its closing bracket ("[ebx]" -> "[ebx").
void AppendOpen(std::string& out, Name bracketed) { out.append(bracketed, std::strlen(bracketed) - 1); }

void PadTo(std::string& out, size_t column) {
    if (out.size() < column) out.append(column - out.size(), ' ');
}

}  // namespace

void AppendHex(std::string& out, uint32_t value, int digits) {
    char buf[8];
    int n = 0;
    do {
        buf[7 - n++] = kHexDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    while (n < digits && n < 8) buf[7 - n++] = '0';
    out.append(buf + 8 - n, static_cast<size_t>(n));
}

void ApplyCase(std::string& line) {
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 'a' && c <= 'z') {
            line[i] = static_cast<char>(c - 'a' + 'A');
        } else if (platform::cp932::IsLeadByte(c)) {
            ++i;  // the trail byte may look like a letter
        }
    }
}

void TLineFormatter::FormatLine(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va,
                                std::string& line) {
    line.clear();
    AppendHex(line, va, 8);
    line += ' ';
    char hex[64];
    for (uint32_t i = 0; i < ins.length;) {
        const uint32_t chunk = std::min<uint32_t>(ins.length - i, sizeof hex / 2);
        for (uint32_t k = 0; k < chunk; ++k, ++i) {
            hex[2 * k] = kHexDigits[bytes[i] >> 4];
            hex[2 * k + 1] = kHexDigits[bytes[i] & 15];
        }
        line.append(hex, 2 * chunk);
    }
    PadTo(line, 27);
    line += ' ';
    const size_t mnemonic_start = line.size();
    line += ins.mnemonic;
    PadTo(line, mnemonic_start + 7);
    line += ' ';
    FormatOperands(ins, va, line);
    if (ins.comment && Options.CommentMode) {
        PadTo(line, 50);
        line += " ; ";
        line += ins.comment;
    }
    if (Options.UpperMode) ApplyCase(line);
}

void TLineFormatter::FormatOperands(const DecodedInstruction& ins, uint32_t va, std::string& out) {
    for (uint8_t i = 0; i < ins.operandCount; ++i) {
        if (i > 0) out += ',';
        FormatOperand(ins, ins.operands[i], va, out);
    }
}

void TLineFormatter::FormatOperand(const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                                   std::string& out) {
    switch (op.kind) {
        case Kind::kText:
            out += op.text;
            break;
        case Kind::kHex:
            AppendHex(out, op.value, op.size);
            break;
        case Kind::kSignedHex8:
            AppendSigned8(out, op.value);
            break;
        case Kind::kDecimal:
            out += std::to_string(op.value);
            break;
        case Kind::kFarPointer:
            AppendHex(out, op.selector, 4);
            out += ':';
            AppendHex(out, op.value, op.wide ? 8 : 4);
            break;
        case Kind::kMemory:
            FormatMemory(ins, op, va, out);
            break;
        case Kind::kMemoryOffset:
            AppendSegment(out, op.segment);
            out += '[';
            AppendHex(out, op.value, op.wide ? 8 : 4);
            out += ']';
            break;
        case Kind::kStringMemory:
            out += PtrSizeNames[op.size];
            AppendSegment(out, op.segment);
            out += "[si]";
            break;
        case Kind::kShortTarget:
            AppendHex(out, op.value, 4);
            break;
        case Kind::kJmpShort:
            out += "short ";
            AppendHex(out, op.value, 4);
            break;
        case Kind::kNearTarget:
            FormatNearTarget(op, out);
            break;
    }
}

// A 32-bit target is shown with the name of a user label, failing that of an export, when labelled
// targets are on; a 16-bit target has no name.
void TLineFormatter::FormatNearTarget(const DisOperand& op, std::string& out) {
    if (!op.wide) {
        AppendHex(out, op.value, 4);
        return;
    }
    if (Options.FilterMode && symbols_ &&
        (symbols_->FindLabel(op.value, &name_) || symbols_->FindExportName(op.value, &name_))) {
        out += name_;
        out += "  // ";
    }
    AppendHex(out, op.value, 8);
}

// A ModRM memory operand: the size text, the segment and the address in its 16-bit, 32-bit or SIB form.
void TLineFormatter::FormatMemory(const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                                  std::string& out) {
    if (op.size != kSizeNone) out += PtrSizeNames[op.size];
    AppendSegment(out, op.segment);
    if (!op.wide) {
        FormatModRm16(op, out);
    } else if ((op.modrm & 7) == 4) {
        FormatSib(op, out);
    } else {
        FormatModRm32(ins, op, va, out);
    }
}

void TLineFormatter::FormatModRm16(const DisOperand& op, std::string& out) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 6) {
        out += '[';
        AppendHex(out, op.value, 4);
        out += ']';
    } else if (mod == 0) {
        out += ModRm16Names[rm];
    } else if (mod == 1) {
        AppendOpen(out, ModRm16Names[rm]);
        AppendSigned8(out, op.value);
        out += ']';
    } else {
        AppendOpen(out, ModRm16Names[rm]);
        out += '+';
        AppendHex(out, op.value, 4);
        out += ']';
    }
}

// A plain 32-bit displacement may be an import slot: then the import's name stands for it, and an
// indirect jmp through it is the import's thunk.
void TLineFormatter::FormatModRm32(const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                                   std::string& out) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 5) {
        if (symbols_ && symbols_->FindImportName(op.value, &name_)) {
            out += '[';
            out += name_;
            out += ']';
            if (ins.indirectJump) symbols_->ImportThunkFound(va + ins.prefixCount, name_);
        } else {
            out += '[';
            AppendHex(out, op.value, 8);
            out += ']';
        }
    } else if (mod == 0) {
        out += Base32Names[rm];
    } else if (mod == 1) {
        AppendOpen(out, Base32Names[rm]);
        AppendSigned8(out, op.value);
        out += ']';
    } else {
        AppendOpen(out, Base32Names[rm]);
        out += '+';
        AppendHex(out, op.value, 8);
        out += ']';
    }
}

// "[base+index*scale+disp]"; with mod 0 and base 5 there is no base register but a 32-bit
// displacement ("[esi*4+00401000]"); an index of 4 means none.
void TLineFormatter::FormatSib(const DisOperand& op, std::string& out) {
    const int mod = op.modrm >> 6;
    const int scale = op.sib >> 6;
    const int index = (op.sib >> 3) & 7;
    const int base = op.sib & 7;
    const bool no_base = mod == 0 && base == 5;
    if (no_base) {
        out += '[';
    } else {
        AppendOpen(out, Base32Names[base]);
    }
    if (index != 4) {
        if (!no_base) out += '+';
        out += Reg32Names[index];
        if (scale > 0) {
            out += '*';
            out += ScaleDigits[scale];
        }
    }
    if (mod == 0) {
        if (no_base) {
            out += '+';
            AppendHex(out, op.value, 8);
        }
    } else if (mod == 1) {
        AppendSigned8(out, op.value);
    } else {
        out += '+';
        AppendHex(out, op.value, 8);
    }
    out += ']';
}

}  // namespace peview
