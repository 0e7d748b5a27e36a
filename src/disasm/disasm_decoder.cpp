/*
 * Decodes one x86 instruction at a time from a byte buffer into a DecodedInstruction: mnemonic,
 * operands, an optional comment and the length. DecodeCarefully resets the state, takes the
 * prefixes and hands the opcode to a table lookup, whose row names a form; the form decides which
 * operand helpers run. Bytes are consumed in encoding order through pos_, while the order in which
 * operands are added is the order in which they are listed, so the two orders often differ inside
 * a method. Prefixes act through operand_size_, address_size_ and segment_override_, which the
 * helpers read later. register_kind_ is switched for MMX and XMM operands and put back afterwards.
 */
#include "disasm/disasm_decoder.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace peview {

using namespace opcodes;
using Kind = DisOperand::Kind;

namespace {

// The values of register_kind_. General is the resting state: the methods that switch to another
// kind return to it before they end.
constexpr int kGeneral = kGeneralRegister;
constexpr int kMmx = kMmxRegister;
constexpr int kXmm = kXmmRegister;

// A ModRM byte holds mod in bits 7-6, reg in bits 5-3 and r/m in bits 2-0. For example $45 is 01
// 000 101: mod 1, reg 0, r/m 5.
int ModOf(uint8_t modrm) { return modrm >> 6; }
int RegOf(uint8_t modrm) { return (modrm >> 3) & 7; }
int RmOf(uint8_t modrm) { return modrm & 7; }

// The mnemonic of a string instruction whose operand is spelled out: the size letter goes.
constexpr Name kStringOpStems[3] = {"stos"_n, "lods"_n, "scas"_n};  // $AA-$AB, $AC-$AD, $AE-$AF

// $71-$73 register forms: "ps" + rl/ra/ll/?? by reg + w/d/q by the opcode.
constexpr Name kMmxShiftNames[3][8] = {
    {"ps??w"_n, "ps??w"_n, "psrlw"_n, "ps??w"_n, "psraw"_n, "ps??w"_n, "psllw"_n, "ps??w"_n},
    {"ps??d"_n, "ps??d"_n, "psrld"_n, "ps??d"_n, "psrad"_n, "ps??d"_n, "pslld"_n, "ps??d"_n},
    {"ps??q"_n, "ps??q"_n, "psrlq"_n, "ps??q"_n, "psraq"_n, "ps??q"_n, "psllq"_n, "ps??q"_n},
};

constexpr Name kGroupBANames[4] = {"bt"_n, "bts"_n, "btr"_n, "btc"_n};  // reg 4-7

// The last row is the fallback for opcodes that the search in DecodeSse does not find. The search
// stops before it, so a new opcode's rows have to go above it.
constexpr size_t kSseEndRow = SseTable.size() - 1;

// The segment, operand-size and address-size prefixes.
struct PrefixBytes {
    // One entry for each byte value, so a byte from the buffer can index it without a range check.
    bool is[256] = {};
    constexpr PrefixBytes() {
        // The same eight bytes that ReadPrefixes handles. The table is consulted for the first
        // byte of an instruction, so a prefix left out here would be decoded as an opcode when it
        // comes first, yet still be taken as a prefix after another one.
        for (int b : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67}) is[b] = true;
    }
};
constexpr PrefixBytes kPrefixBytes;

}  // namespace

// The fast path's way out, given where the instruction starts rather than its offset: the offset need
// not be kept in a register through the fast path.
[[gnu::noinline, gnu::cold]] uint32_t TDecoder::DecodeCarefullyAt(const uint8_t* p, uint32_t va, DecodedInstruction& out) {
    // The subtraction gives an offset only if p points into the buffer that starts at data_.
    return DecodeCarefully(static_cast<size_t>(p - data_), va, out);
}

// The whole general path is inlined into this one entry point: an instruction then costs no calls.
[[gnu::flatten, gnu::noinline]] uint32_t TDecoder::DecodeCarefully(size_t start, uint32_t va, DecodedInstruction& out) {
    out.Clear();
    // The helpers write straight into the caller's object through this pointer, so it must be set
    // before any of them runs.
    out_ = &out;
    start_ = start;
    pos_ = start;
    va_ = va;
    // Both sizes are flags: nonzero selects 32 bits, 0 selects 16. Prefixes flip them in place, so
    // they have to be reset for each instruction or a prefix would leak into the next one.
    operand_size_ = DefaultOperandSize;
    address_size_ = DefaultAddressSize;
    register_kind_ = kGeneral;
    segment_override_ = 0;
    // Most instructions have no prefix: the prefix loop is entered only for one.
    out.prefixCount = pos_ < size_ && kPrefixBytes.is[data_[pos_]] ? static_cast<uint8_t>(ReadPrefixes()) : 0;
    // The first byte after the prefixes. FormatShortTarget counts from here, so prefixes in front
    // of a short jump do not shift its target.
    opcode_start_ = pos_;
    DecodeLine();
    if (out.truncated) {
        // Only the bytes that exist are shown; no operand read past the end is shown either.
        out.Clear();
        // Set after Clear rather than before it, so that the flag holds whatever Clear resets.
        out.truncated = true;
        out.mnemonic = kUnknown;
        // The cut-off instruction takes all the bytes that are left: starting at offset 100 in a
        // buffer of 103 bytes, it gets length 3.
        pos_ = size_;
    }
    // Counted from start_, not opcode_start_, so the prefixes are part of the length.
    out.length = static_cast<uint32_t>(pos_ - start_);
    return out.length;
}

// Up to five prefix bytes; a sixth is decoded as an opcode. $F0, $F2 and $F3 are opcodes.
int TDecoder::ReadPrefixes() {
    // Ends at the first byte that is no prefix and leaves pos_ on it. For 2E 66 89 the result is 2
    // and pos_ stands on 89.
    int count = 0;
    for (; count < 5; ++count) {
        // data_ is indexed directly here, so the end of the buffer has to be tested first. If the
        // buffer ends within the prefixes, the opcode read that follows is the one that meets the
        // end.
        if (pos_ >= size_) break;
        const uint8_t b = data_[pos_];
        switch (b) {
            case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
                // With several segment prefixes the last one counts, since each overwrites the one
                // before.
                segment_override_ = kSegmentPrefixes.segment[b];
                break;
            case 0x66:
                // Flipped rather than set to 0, so the prefix selects the other size whichever one
                // is the default.
                operand_size_ ^= 1;
                break;
            case 0x67:
                address_size_ ^= 1;
                break;
            default:
                return count;
        }
        ++pos_;
    }
    return count;
}

void TDecoder::DecodeLine() { DecodeOneByteOpcode(ReadByte()); }

DisOperand& TDecoder::NewOperand() {
    // No pattern has more than four operands; a fifth would overwrite the last.
    const uint8_t i = out_->operandCount < 4 ? out_->operandCount++ : 3;
    DisOperand& op = out_->operands[i];
    // The slot starts from the defaults, so callers fill in only the fields that their kind of
    // operand needs.
    op = DisOperand{};
    return op;
}

// The kind is left at its default, which therefore has to mean a plain text operand.
void TDecoder::AddText(Name text) {
    DisOperand& op = NewOperand();
    op.text = text.Text();
}

void TDecoder::AddValue(Kind kind, uint32_t value) {
    DisOperand& op = NewOperand();
    op.kind = kind;
    op.value = value;
}

// A signed byte as its sign and magnitude.
static void SetSignedByte(DisOperand& op, uint8_t byte) {
    op.negative = (byte & 0x80) != 0;
    // $FE gives negative with 0x100 - 0xFE = 2, thus -2. $80 gives a magnitude of 128, which would
    // not fit in a signed byte.
    op.value = op.negative ? 0x100u - byte : byte;
}

void TDecoder::AppendSignedImm8() {
    const uint8_t byte = ReadByte();
    DisOperand& op = NewOperand();
    op.kind = Kind::kSignedImm8;
    SetSignedByte(op, byte);
}

// n must be 0 to 7. w and the operand size matter for general registers alone; MMX and XMM names
// depend on n only. w = 0 selects the byte registers whatever the operand size is.
Name TDecoder::RegisterName(int n, int w) const {
    switch (register_kind_) {
        case kMmx: return MmxRegNames[n];
        case kXmm: return XmmRegNames[n];
        default:
            if (w == 0) return Reg8Names[n];
            return operand_size_ ? Reg32Names[n] : Reg16Names[n];
    }
}

// The r/m operand of a ModRM byte whose byte has been read; reads the SIB byte and the displacement.
void TDecoder::DecodeModRm(int w, int size_kind, uint8_t modrm) {
    const int mod = ModOf(modrm);
    const int rm = RmOf(modrm);
    // mod 3 names a register: no SIB byte or displacement follows, and size_kind plays no part.
    if (mod == 3) {
        AddText(RegisterName(rm, w));
        return;
    }
    DisOperand& op = NewOperand();
    op.kind = address_size_ ? Kind::kMemory32 : Kind::kMemory16;
    op.modrm = modrm;
    op.segment = segment_override_;
    // For MMX and XMM operands the size keeps its default, whatever size_kind was passed.
    if (register_kind_ == kGeneral) {
        switch (size_kind) {
            case kSizeFull:
                // Used mainly where a register operand already tells the width, so a size is given
                // just for the 32-bit case with w = 1.
                op.size = (w == 1 && operand_size_) ? kSizeDword : kSizeNone;
                break;
            case kSizeByW:
                // Gives a size in every case: w = 0 is a byte, w = 1 a dword or, with 16-bit
                // operands, a word. Instructions such as those with an immediate have no register
                // that would show the width.
                op.size = w == 0 ? kSizeByte : (operand_size_ ? kSizeDword : kSizeWord);
                break;
            default:
                // Any other size_kind is itself the size to store, such as kSizeQword.
                op.size = static_cast<uint8_t>(size_kind);
                break;
        }
    }
    if (!address_size_) {
        // In 16-bit addressing, r/m 6 with mod 0 is no register form but a bare 16-bit address.
        if (mod == 0 && rm == 6) {
            op.value = ReadWord();
        } else if (mod == 1) {
            op.value = ReadByte();
        } else if (mod == 2) {
            op.value = ReadWord();
        }
        return;
    }
    // In 32-bit addressing r/m 4 announces a SIB byte. It has to be read before any displacement,
    // because it comes first in the encoding. For modrm $44, SIB $24 and displacement $FC, mod is
    // 1, so the byte after the SIB is stored as negative with magnitude 4.
    if (rm == 4) {
        op.sib = ReadByte();
        if (mod == 0 && RmOf(op.sib) == 5) op.value = ReadDword();  // no base
    } else if (mod == 0 && rm == 5) {
        // r/m 5 with mod 0 is a 32-bit address without a register. The cases above and this one
        // need mod 0, so they never meet the displacement reads below, which need mod 1 or 2.
        op.value = ReadDword();
    }
    if (mod == 1) {
        SetSignedByte(op, ReadByte());
    } else if (mod == 2) {
        op.value = ReadDword();
    }
}

void TDecoder::DecodeRegRm(int w) {
    const uint8_t modrm = ReadByte();
    // The same bytes as in DecodeRmReg, listed the other way round. The ModRM byte is read first
    // in both; only the point at which the register is added differs.
    AddText(RegisterName(RegOf(modrm), w));
    DecodeModRm(w, kSizeFull, modrm);
}

void TDecoder::DecodeRmReg(int w) {
    const uint8_t modrm = ReadByte();
    DecodeModRm(w, kSizeFull, modrm);
    AddText(RegisterName(RegOf(modrm), w));
}

// A 32-bit offset is followed by the selector (7 bytes in all); the 16-bit form has two words.
void TDecoder::FormatFarPointer() {
    DisOperand& op = NewOperand();
    op.kind = operand_size_ ? Kind::kFarPointer32 : Kind::kFarPointer16;
    op.value = operand_size_ ? ReadDword() : ReadWord();
    op.selector = ReadWord();
}

void TDecoder::FormatMemoryOffset() {
    DisOperand& op = NewOperand();
    // No ModRM byte here: the address follows the opcode directly. Its width depends on the
    // address size, not on the operand size.
    op.kind = address_size_ ? Kind::kMemoryOffset32 : Kind::kMemoryOffset16;
    op.segment = segment_override_;
    op.value = address_size_ ? ReadDword() : ReadWord();
}

void TDecoder::FormatShortTarget(Kind kind) {
    const auto disp = static_cast<int8_t>(ReadByte());
    DisOperand& op = NewOperand();
    op.kind = kind;
    // The 2 stands for the opcode and its displacement byte. With the opcode at address $1000,
    // displacement $FE is -2 and gives $1000, a jump to itself. The sum is unsigned, so it wraps
    // at 32 bits.
    op.value = AddressOf(opcode_start_) + 2 + static_cast<uint32_t>(static_cast<int32_t>(disp));
}

void TDecoder::FormatNearTarget() {
    DisOperand& op = NewOperand();
    op.kind = operand_size_ ? Kind::kNearTarget32 : Kind::kNearTarget16;
    if (operand_size_) {
        // Read in a statement of its own, because the target counts from the byte after the
        // displacement and pos_ must already stand there. A five-byte call at $1000 with
        // displacement $10 leads to $1005 + $10 = $1015.
        const uint32_t disp = ReadDword();
        op.value = disp + AddressOf(pos_);
    } else {
        const uint16_t disp = ReadWord();
        // The 16-bit form stays within 64K: displacement $FFF0 with the next instruction at $1003
        // sums to $10FF3 and is cut to $0FF3.
        op.value = (disp + AddressOf(pos_)) & 0xFFFF;
    }
}

void TDecoder::DecodeOneByteOpcode(uint8_t opcode) {
    const OpcodeRow& row = OneByteRow(opcode);
    const int w = opcode & 1;
    const bool size16 = operand_size_ == 0;
    // A first choice, taken from the table. Group forms below replace it once the ModRM byte tells
    // which member is meant. Without a 16-bit name the row's normal one serves both sizes.
    SetMnemonic(size16 && row.name16 ? row.name16 : row.name);
    if (row.comment) out_->comment = size16 && row.comment16 ? row.comment16 : row.comment;

    switch (row.form) {
        case OpForm::kNone:
            break;
        case OpForm::kFixed:
            AddText(row.a);
            if (row.b) AddText(row.b);
            break;
        case OpForm::kAlu:
            // The low three opcode bits choose the operand pattern. $2B has 3 there and w = 1: a
            // full-size register, then r/m. Values 6 and 7 would land in the default branch, so
            // the table should give this form only to opcodes with 0 to 5.
            switch (opcode & 7) {
                case 0: case 1: DecodeRmReg(w); break;
                case 2: case 3: DecodeRegRm(w); break;
                case 4: AddText("al"_n); AppendImm8(); break;
                default: AddText(AccumulatorName()); AppendImmBySize(); break;
            }
            break;
        case OpForm::kTwoByte:
            DecodeTwoByteOpcode();
            break;
        case OpForm::kRegLow3:
            // The low bit is part of the register number here, not a width flag, so 1 is passed in
            // place of w.
            AddText(RegisterName(opcode & 7, 1));
            break;
        case OpForm::kAccRegLow3:
            AddText(AccumulatorName());
            AddText(RegisterName(opcode & 7, 1));
            break;
        case OpForm::kReg8Imm8:
            AddText(Reg8Names[opcode & 7]);
            AppendImm8();
            break;
        case OpForm::kRegImm:
            AddText(RegisterName(opcode & 7, 1));
            AppendImmBySize();
            break;
        case OpForm::kRegRm: DecodeRegRm(w); break;
        case OpForm::kRmReg: DecodeRmReg(w); break;
        case OpForm::kRegRmW1: DecodeRegRm(1); break;
        case OpForm::kRmRegW1: DecodeRmReg(1); break;
        case OpForm::kRmSeg: {
            const uint8_t modrm = ReadByte();
            DecodeModRm(1, kSizeFull, modrm);
            AddText(SegRegNames[RegOf(modrm)]);
            break;
        }
        case OpForm::kSegRm: {
            const uint8_t modrm = ReadByte();
            AddText(SegRegNames[RegOf(modrm)]);
            DecodeModRm(1, kSizeFull, modrm);
            break;
        }
        case OpForm::kRmW1:
            DecodeModRm(1, kSizeByW, ReadByte());
            break;
        case OpForm::kImm8: AppendImm8(); break;
        case OpForm::kSignedImm8: AppendSignedImm8(); break;
        case OpForm::kImm16: AppendImm16(); break;
        case OpForm::kImmBySize: AppendImmBySize(); break;
        case OpForm::kImm16Imm8:
            AppendImm16();
            AppendImm8();
            break;
        case OpForm::kImulImm:
            // The immediate comes last in the encoding, after any SIB byte and displacement, so it
            // can be read only once DecodeRegRm is through.
            DecodeRegRm(1);
            AppendImmBySize();
            break;
        case OpForm::kImulImm8:
            DecodeRegRm(1);
            AppendImm8();
            break;
        case OpForm::kJccShort:
            SetMnemonic(JccNames[opcode & 15]);
            FormatShortTarget(Kind::kShortTarget);
            break;
        case OpForm::kShortTarget: FormatShortTarget(Kind::kShortTarget); break;
        case OpForm::kJmpShort: FormatShortTarget(Kind::kJmpShort); break;
        case OpForm::kNearTarget: FormatNearTarget(); break;
        case OpForm::kFarPointer: FormatFarPointer(); break;
        case OpForm::kGroup1: {
            const uint8_t modrm = ReadByte();
            // The reg field selects the operation here instead of a register. The ModRM byte is
            // therefore read in this method and handed on, as DecodeModRm does not read it itself.
            SetMnemonic(AluNames[RegOf(modrm)]);
            DecodeModRm(w, kSizeByW, modrm);
            if (row.arg == kImmBySizeKind) {
                AppendImmBySize();
            } else if (row.arg == kImmSignedByte) {
                AppendSignedImm8();
            } else {
                AppendImm8();
            }
            break;
        }
        case OpForm::kMoffsLoad:
            AddText(w ? AccumulatorName() : "al"_n);
            FormatMemoryOffset();
            break;
        case OpForm::kMoffsStore:
            FormatMemoryOffset();
            AddText(w ? AccumulatorName() : "al"_n);
            break;
        case OpForm::kStringOp:
        case OpForm::kStringOpSeg: {
            // The name table holds twelve names for $A4-$AF and then twelve for the 16-bit forms.
            // $AB with 16-bit operands gives 7 + 12 = 19.
            const int index = (opcode - 0xA4) + (size16 ? 12 : 0);
            SetMnemonic(StringOpNames[static_cast<size_t>(index)]);
            // A segment override can be shown only on a written-out memory operand, so the
            // suffixed name gives way to a stem plus an operand with a size. $AE gives (0xAE -
            // 0xAA) >> 1 = 2, "scas". The form must stay limited to $AA-$AF, or the index leaves
            // the three stems.
            if (row.form == OpForm::kStringOpSeg && segment_override_ != 0) {
                SetMnemonic(kStringOpStems[(opcode - 0xAA) >> 1]);
                DisOperand& op = NewOperand();
                op.kind = Kind::kStringMemory;
                op.segment = segment_override_;
                op.size = w == 0 ? kSizeByte : (size16 ? kSizeWord : kSizeDword);
            }
            break;
        }
        case OpForm::kAccImm:
            if (w) {
                AddText(AccumulatorName());
                AppendImmBySize();
            } else {
                AddText("al"_n);
                AppendImm8();
            }
            break;
        case OpForm::kShift: {
            const uint8_t modrm = ReadByte();
            SetMnemonic(ShiftNames[RegOf(modrm)]);
            DecodeModRm(w, kSizeByW, modrm);
            // A fixed count is text in the row and takes no byte; without it the count is an
            // immediate byte after the r/m operand.
            if (row.b) {
                AddText(row.b);
            } else {
                AppendImm8();
            }
            break;
        }
        case OpForm::kLoadFar: {
            const uint8_t modrm = ReadByte();
            AddText(Reg16Names[RegOf(modrm)]);
            DecodeModRm(1, kSizeDword, modrm);
            break;
        }
        case OpForm::kMovRmImm:
            DecodeModRm(w, kSizeByW, ReadByte());
            if (w) {
                AppendImmBySize();
            } else {
                AppendImm8();
            }
            break;
        case OpForm::kAsciiAdjust: {
            const uint8_t base = ReadByte();
            // The base byte is consumed in any case, but 10 is the usual value and is left out;
            // $10 would show as the number 16.
            if (base != 10) AddValue(Kind::kNumber, base);
            break;
        }
        case OpForm::kFpu:
            DecodeFpu(opcode);
            break;
        case OpForm::kPortImm:
            // The row fills either a or b with the register, and that decides the side: a puts it
            // before the port number, b after it.
            if (row.a) {
                AddText(row.a);
                AppendImm8();
            } else {
                AppendImm8();
                AddText(row.b);
            }
            break;
        case OpForm::kRepeat:
            DecodeRepeat(opcode);
            break;
        case OpForm::kGroup3: {
            const uint8_t modrm = ReadByte();
            SetMnemonic(Group3Names[RegOf(modrm)]);
            DecodeModRm(w, kSizeByW, modrm);
            // Only member 0 carries an immediate. Reading one for the others would swallow the
            // start of the next instruction.
            if (RegOf(modrm) == 0) {
                if (w) {
                    AppendImmBySize();
                } else {
                    AppendImm8();
                }
            }
            break;
        }
        case OpForm::kGroup4: {
            const uint8_t modrm = ReadByte();
            const Name name = Group4Names[RegOf(modrm)];
            // Leaving before DecodeModRm keeps any SIB byte and displacement unread, so decoding
            // goes on right after the ModRM byte.
            if (!name) {
                SetUndefined();  // only the ModRM byte is consumed
                break;
            }
            SetMnemonic(name);
            DecodeModRm(0, kSizeByW, modrm);
            break;
        }
        case OpForm::kGroup5: {
            const uint8_t modrm = ReadByte();
            const int reg = RegOf(modrm);
            const Name name = Group5Names[reg];
            if (!name) {
                SetUndefined();
                break;
            }
            SetMnemonic(name);
            // Members 4 and 5 are the near and far jumps through a register or memory, whose
            // target cannot be told from the instruction's own bytes.
            if (reg == 4 || reg == 5) out_->indirectJump = true;
            DecodeModRm(1, (reg == 3 || reg == 5) ? kSizeDword : kSizeByW, modrm);
            break;
        }
        default:
            SetUndefined();
            break;
    }
}

// $F2 / $F3: a string operation becomes the operand of "repne" / "rep"; $F3 $0F is a scalar SSE
// instruction; any other byte is swallowed.
void TDecoder::DecodeRepeat(uint8_t opcode) {
    uint8_t next = ReadByte();
    if (opcode == 0xF3 && next == 0x0F) {
        DecodeSse(ReadByte(), 0xF3);
        return;
    }
    bool half16 = operand_size_ == 0;
    // ReadPrefixes has already stopped at $F2 or $F3, so a $66 behind it has to be handled here.
    // It affects the choice of name alone; operand_size_ stays as it is. F3 66 AB picks entry 7 +
    // 12 = 19.
    if (next == 0x66) {
        next = ReadByte();
        half16 = true;
    }
    if (next >= 0xA4 && next <= 0xAF) {
        const Name name = StringOpNames[static_cast<size_t>((next - 0xA4) + (half16 ? 12 : 0))];
        if (name[0] != '\0') AddText(name);
    }
}

void TDecoder::DecodeTwoByteOpcode() {
    const uint8_t opcode = ReadByte();
    const OpcodeRow& row = TwoByteRow(opcode);
    const int w = opcode & 1;
    // Replaces what the one-byte row for the escape byte had set. w above likewise comes from the
    // second opcode byte.
    SetMnemonic(row.name);
    if (row.comment) out_->comment = row.comment;

    switch (row.form) {
        case OpForm::kNone:
            break;
        case OpForm::kFixed:
            AddText(row.a);
            break;
        case OpForm::kGroup0F00: {
            const uint8_t modrm = ReadByte();
            SetMnemonic(Group0F00Names[RegOf(modrm)]);
            DecodeModRm(1, kSizeByW, modrm);
            break;
        }
        case OpForm::kGroup0F01: {
            const uint8_t modrm = ReadByte();
            const int reg = RegOf(modrm);
            SetMnemonic(Group0F01Names[reg]);
            if (reg <= 1) {
                DecodeModRm(1, kSizeFword, modrm);
            } else if (reg == 7) {
                DecodeModRm(0, kSizeByW, modrm);  // invlpg m: a byte address, displacement included
            } else {
                DecodeModRm(1, kSizeByW, modrm);
            }
            break;
        }
        case OpForm::kRegRmW1: DecodeRegRm(1); break;
        case OpForm::kRmRegW1: DecodeRmReg(1); break;
        case OpForm::kPrefetch3DNow: {
            const uint8_t modrm = ReadByte();
            SetMnemonic(RegOf(modrm) == 1 ? "prefetchw"_n : "prefetch"_n);
            DecodeModRm(1, kSizeByW, modrm);
            break;
        }
        case OpForm::k3DNow:
            Decode3DNow();
            break;
        case OpForm::kSse:
            DecodeSse(opcode, 0);
            break;
        case OpForm::kMovFromCr:
        case OpForm::kMovToCr: {
            const uint8_t modrm = ReadByte();
            // Both ModRM fields name registers in these moves: mod is not looked at, and no SIB
            // byte or displacement is read.
            const auto& family = row.arg == kCr ? CrNames : row.arg == kDr ? DrNames : TrNames;
            if (row.form == OpForm::kMovFromCr) {
                AddText(Reg32Names[RmOf(modrm)]);
                AddText(family[RegOf(modrm)]);
            } else {
                AddText(family[RegOf(modrm)]);
                AddText(Reg32Names[RmOf(modrm)]);
            }
            break;
        }
        case OpForm::kMmx: DecodeMmx(opcode); break;
        case OpForm::kMmxMove: DecodeMmxMove(opcode); break;
        case OpForm::kMmxShift: DecodeMmxShiftGroup(opcode); break;
        case OpForm::kJccNear:
            SetMnemonic(JccNames[opcode & 15]);
            FormatNearTarget();
            break;
        case OpForm::kSetcc:
            SetMnemonic(SetccNames[opcode & 15]);
            DecodeModRm(0, kSizeByW, ReadByte());
            break;
        case OpForm::kShiftDouble:
            DecodeRmReg(1);
            if (row.b) {
                AddText(row.b);
            } else {
                AppendImm8();
            }
            break;
        case OpForm::kCmpxchg:
        case OpForm::kXadd: {
            // The register follows the operand size like the r/m operand.
            const uint8_t modrm = ReadByte();
            DecodeModRm(w, kSizeByW, modrm);
            AddText(RegisterName(RegOf(modrm), w));
            break;
        }
        case OpForm::kMovx: {
            // The destination has the operand size; the source is a byte ($B6, $BE) or a word.
            const uint8_t modrm = ReadByte();
            AddText(RegisterName(RegOf(modrm), 1));
            const int saved = operand_size_;
            // For a word source the operand size is forced to 16 bits while the r/m operand is
            // decoded, so both a register and a memory size come out as a word. The destination
            // was named above with the real size. For 0F B7 C1 that is register 0 at full size and
            // register 1 as a word.
            if (w) operand_size_ = 0;
            DecodeModRm(w, kSizeByW, modrm);
            operand_size_ = saved;
            break;
        }
        case OpForm::kGroupBA: {
            // Only peeked at: once the byte has been read, the unknown case could no longer leave
            // it for the next instruction.
            const int reg = RegOf(PeekByte());
            if (reg < 4) {
                SetUnknown();  // the ModRM byte stays for the next line
                break;
            }
            const uint8_t modrm = ReadByte();
            SetMnemonic(kGroupBANames[reg - 4]);
            DecodeModRm(1, kSizeByW, modrm);
            AppendImm8();
            break;
        }
        case OpForm::kCmpxchg8b:
            DecodeModRm(1, kSizeQword, ReadByte());
            break;
        case OpForm::kBswap:
            AddText(Reg32Names[opcode & 7]);
            break;
        default:
            SetUndefined();
            break;
    }
}

// Reads a ModRM byte; the reg field names a register of `register_kind`, the r/m field a register
// of `rm_kind` or a memory operand (with a size text only for general registers).
void TDecoder::DecodeMmxOperands(bool register_first, int register_kind, int rm_kind) {
    const uint8_t modrm = ReadByte();
    register_kind_ = register_kind;
    // Looked up before register_kind_ changes to the r/m operand's kind, even when it is added
    // later, since RegisterName goes by the current kind.
    const Name reg = RegisterName(RegOf(modrm), 1);
    register_kind_ = rm_kind;
    if (register_first) AddText(reg);
    DecodeModRm(1, kSizeFull, modrm);
    if (!register_first) AddText(reg);
    register_kind_ = kGeneral;
}

void TDecoder::DecodeMmx(uint8_t opcode) {
    // Two tables cover two opcode ranges: $74 is entry $14 of the first, $FE entry $2E of the
    // second. An opcode below $60 must not reach this method.
    SetMnemonic(opcode >= 0xD0 ? MmxD0Names[opcode - 0xD0] : Mmx60Names[opcode - 0x60]);
    DecodeMmxOperands(true, kMmx, kMmx);
}

void TDecoder::DecodeMmxShiftGroup(uint8_t opcode) {
    const uint8_t modrm = ReadByte();
    // Below $C0 mod is not 3, which means a memory operand, and these shifts have register forms
    // only. Nothing beyond the ModRM byte is consumed.
    if (modrm < 0xC0) {
        SetMnemonic("?"_n);
        return;
    }
    // The opcode gives the row and reg the column: $72 with modrm $D1 is row 1, column 2, "psrld",
    // on MMX register 1, followed by the count byte.
    SetMnemonic(kMmxShiftNames[opcode - 0x71][RegOf(modrm)]);
    AddText(MmxRegNames[RmOf(modrm)]);
    AppendImm8();
}

// movd ($6E, $7E) moves between an MMX register and a general register or memory, movq ($6F, $7F)
// between an MMX register and an MMX register or memory; bit $10 marks the stores.
void TDecoder::DecodeMmxMove(uint8_t opcode) {
    const bool movq = opcode & 1;
    const bool store = opcode & 0x10;
    SetMnemonic(movq ? "movq"_n : "movd"_n);
    const uint8_t modrm = ReadByte();
    const Name mm = MmxRegNames[RegOf(modrm)];
    if (!store) AddText(mm);
    // Sets the kind for the r/m side only; the MMX register's name was fetched above without it.
    // $7E is a store with bit 0 clear: first the general register or memory, then the MMX
    // register.
    register_kind_ = movq ? kMmx : kGeneral;
    DecodeModRm(1, kSizeNone, modrm);
    register_kind_ = kGeneral;
    if (store) AddText(mm);
}

void TDecoder::Decode3DNow() {
    DecodeMmxOperands(true, kMmx, kMmx);
    // The byte that names the operation stands behind the operands, SIB byte and displacement
    // included, so the mnemonic can be found only now. It is an int so that it compares properly
    // with the table's negative suffix.
    const int suffix = ReadByte();
    for (const auto& row : ThreeDNowTable) {
        // A negative suffix matches everything, and the first match ends the search, so such a row
        // belongs at the end of the table.
        if (row.Suffix == suffix || row.Suffix < 0) {
            SetMnemonic(row.Mnemonic);
            break;
        }
    }
}

// The row is the first of the opcode's (or the end row); a group's member is that many rows on.
void TDecoder::DecodeSse(uint8_t opcode, uint8_t prefix) {
    size_t first = kSseEndRow;
    for (size_t i = 0; i < kSseEndRow; ++i) {
        if (SseTable[i].Opcode == opcode) {
            first = i;
            break;
        }
    }
    const SseOperands& form = kSseForms[SseTable[first].Form];
    // The prefix alone is not enough: a form without scalar names keeps its packed name and
    // operands even after $F3.
    const bool scalar = prefix == 0xF3 && form.scalarName;  // the scalar name and operands
    auto name_of = [&](size_t member) {
        const LOOKUP& r = SseTable[first + member];
        return scalar ? r.Scalar : r.Packed;
    };
    SetMnemonic(name_of(0));

    if (form.order == SseOrder::kRmAlone) {
        const uint8_t modrm = ReadByte();
        const size_t reg = static_cast<size_t>(RegOf(modrm));
        // The fence shares its opcode with the members that take a memory operand. Its name is the
        // sixth row of the group, and the ModRM byte is its last byte.
        if (form.member == SseMember::kByRegFence && reg == 7) {
            SetMnemonic(name_of(5));  // sfence: no operand
            return;
        }
        // reg 0 to 3 have rows of their own and 4 to 7 share the fifth. The clamp keeps the index
        // from running into the rows of the next opcode.
        SetMnemonic(name_of(std::min<size_t>(reg, 4)));
        DecodeModRm(1, kSizeFull, modrm);
        return;
    }
    DecodeMmxOperands(form.order == SseOrder::kRegisterFirst, scalar ? form.scalarReg : form.reg,
                      scalar ? form.scalarRm : form.rm);
    // The predicate byte follows the operands and picks the name: 2 takes the third row of the
    // group, while 8 and above all take the ninth.
    if (form.member == SseMember::kByPredicate) SetMnemonic(name_of(std::min<size_t>(ReadByte(), 8)));
    if (form.decimalImm) AppendDecimalImm8();
}

void TDecoder::DecodeFpu(uint8_t opcode) {
    const uint8_t modrm = ReadByte();
    const int reg = RegOf(modrm);
    const int i = RmOf(modrm);
    // Below $C0 the operand is in memory and reg picks the instruction. From $C0 on the whole byte
    // counts, with i as the number of a stack register.
    if (modrm < 0xC0) {
        // memory forms: mnemonic by reg, operand size kind by the opcode (and reg)
        switch (opcode) {
            case 0xD8: SetMnemonic(FpuD8Names[reg]); DecodeModRm(1, kSizeDword, modrm); break;
            case 0xD9: SetMnemonic(FpuD9MemNames[reg]); DecodeModRm(1, reg < 4 ? kSizeDword : kSizeByW, modrm); break;
            case 0xDA: SetMnemonic(FpuIntMemNames[reg]); DecodeModRm(1, kSizeByW, modrm); break;
            // The first four members work on dwords, the others on 80-bit values.
            case 0xDB: SetMnemonic(FpuDBMemNames[reg]); DecodeModRm(1, reg < 4 ? kSizeDword : kSizeTbyte, modrm); break;
            case 0xDC: SetMnemonic(FpuD8Names[reg]); DecodeModRm(1, kSizeDword, modrm); break;
            case 0xDD: SetMnemonic(FpuDDMemNames[reg]); DecodeModRm(1, reg < 4 ? kSizeQword : kSizeByW, modrm); break;
            case 0xDE: SetMnemonic(FpuIntMemNames[reg]); DecodeModRm(1, kSizeByW, modrm); break;
            default: SetMnemonic(FpuDFMemNames[reg]); DecodeModRm(1, kSizeByW, modrm); break;
        }
        return;
    }
    switch (opcode) {
        case 0xD8:
            SetMnemonic(FpuD8Names[reg]);
            AddText("st"_n);
            AddText(StNames[i]);
            break;
        case 0xD9:
            // The tests run upwards through the ModRM values and each relies on the ones before
            // having failed, so their order matters.
            if (modrm <= 0xC7) {
                SetMnemonic("fld"_n);
                AddText(StNames[i]);
            } else if (modrm == 0xC9) {
                // Register 1 is the implied partner of this exchange and is not written out. The
                // test has to come before the range up to $CF, which would otherwise take it.
                SetMnemonic("fxch"_n);
            } else if (modrm <= 0xCF) {
                SetMnemonic("fxch"_n);
                AddText(StNames[i]);
            } else if (modrm == 0xD0) {
                SetMnemonic("fnop"_n);
            } else if (modrm <= 0xDF) {
                SetUndefined();
            } else {
                // The values left are $E0 to $FF, so the index runs from 0 to 31; $E8 gives 8.
                SetMnemonic(FpuD9E0Names[modrm - 0xE0]);
            }
            break;
        case 0xDA:
            if (modrm == 0xE9) {
                SetMnemonic("fucompp"_n);
            } else {
                SetUndefined();
            }
            break;
        case 0xDB:
            if (modrm >= 0xE0 && modrm <= 0xE4) {
                SetMnemonic(FpuDBE0Names[modrm - 0xE0]);
            } else {
                SetUndefined();
            }
            break;
        case 0xDC:
            SetMnemonic(FpuDCRegNames[reg]);
            AddText(StNames[i]);
            // Members 2 and 3 are listed with one operand; the others name the stack top as the
            // second.
            if (reg != 2 && reg != 3) AddText("st"_n);
            break;
        case 0xDD:
            if (modrm == 0xE1) {
                SetMnemonic("fucom"_n);
            } else {
                SetMnemonic(FpuDDRegNames[reg]);
                AddText(StNames[i]);
            }
            break;
        case 0xDE:
            // With register 1 the operands are implied, so a separate set of names is used and
            // none is listed: DE C1 shows the mnemonic alone, DE C2 adds register 2 and "st".
            if (i == 1) {
                SetMnemonic(FpuDE1Names[reg]);
            } else {
                SetMnemonic(FpuDERegNames[reg]);
                AddText(StNames[i]);
                AddText("st"_n);
            }
            break;
        default:  // $DF
            if (modrm == 0xE0) {
                // $E0 has reg 4, hence the index, but its operand is ax and not the stack register
                // that r/m 0 would name below.
                SetMnemonic(FpuDFRegNames[4]);
                AddText("ax"_n);
            } else {
                SetMnemonic(FpuDFRegNames[reg]);
                AddText(StNames[i]);
            }
            break;
    }
}

}  // namespace peview
