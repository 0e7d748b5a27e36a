// The x86 opcode maps and name tables of the disassembler, as data.
//
// Each map is a list of rows, one per opcode or opcode range, that names the mnemonic and the
// operand pattern (`OpForm`); the decoder (disasm_decoder.cpp) turns a row into a decoded
// instruction and knows nothing about individual opcodes beyond the patterns. Mnemonics and
// register names are lower case, as the listing shows them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace peview::opcodes {

// A table text (mnemonic, register, fixed operand) of up to 15 bytes, made at compile time with its
// size and two 16-byte copies: padded with blanks, so that the listing writes it with one fixed-size
// store, and padded with zeros, as a C string. A text the listing writes an operand with also says
// how the listing goes on after it (`follow`, `digits`: see disasm_operand_forms.h).
struct alignas(16) NameText {
    char padded[16] = {};
    char text[16] = {};
    uint8_t size = 0;
    uint8_t follow = 0;
    uint8_t digits = 0;
    uint8_t column = 0;  // as a mnemonic: where its operands start, 7 columns and a blank or more
    bool none = false;   // the text of no name: written as nothing, read as nullptr
};

constexpr NameText MakeNameText(const char* text, size_t size, uint8_t follow = 0, uint8_t digits = 0) {
    NameText t;
    for (size_t i = 0; i < 16; ++i) {
        t.padded[i] = i < size ? text[i] : ' ';
        t.text[i] = i < size ? text[i] : '\0';
    }
    t.size = static_cast<uint8_t>(size);
    t.follow = follow;
    t.digits = digits;
    t.column = static_cast<uint8_t>(std::max<size_t>(size, 7) + 1);
    return t;
}

// A string literal as a template argument.
template <size_t N>
struct Literal {
    char c[N] = {};
    consteval Literal(const char (&s)[N]) {
        static_assert(N <= 16, "a table text has at most 15 bytes");
        for (size_t i = 0; i < N; ++i) c[i] = s[i];
    }
};
template <Literal S>
inline constexpr NameText kNameText = MakeNameText(S.c, sizeof S.c - 1);

inline constexpr NameText kNoNameText = [] {
    NameText t = MakeNameText("", 0);
    t.none = true;
    return t;
}();

// A table text, or none (nullptr). Made only from "..."_n, so every name the decoder hands over has
// its padded copies; it reads as the C string. None is a text of its own rather than a null pointer:
// it is written as nothing, and the tables built at compile time can tell it by a field (a compiler
// checking for null pointers does not take an object's address as a constant that is not null).
class Name {
public:
    constexpr Name() = default;
    constexpr Name(std::nullptr_t) {}
    constexpr explicit Name(const NameText* text) : text_(text) {}
    constexpr operator const char*() const { return text_->none ? nullptr : text_->text; }
    constexpr explicit operator bool() const { return !text_->none; }
    constexpr const NameText* Text() const { return text_; }

private:
    const NameText* text_ = &kNoNameText;
};

// "add"_n: the table text "add". Equal literals give the same text.
template <Literal S>
consteval Name operator""_n() {
    return Name(&kNameText<S>);
}

// ---- name tables (the index is the register or field number)
// (these three defined here: the formatter builds its address forms from them at compile time)
inline constexpr std::array<Name, 8> Reg32Names = {"eax"_n, "ecx"_n, "edx"_n, "ebx"_n, "esp"_n, "ebp"_n, "esi"_n, "edi"_n};
inline constexpr std::array<Name, 8> Base32Names = {"[eax]"_n, "[ecx]"_n, "[edx]"_n, "[ebx]"_n,
                                                    "[esp]"_n, "[ebp]"_n, "[esi]"_n, "[edi]"_n};
inline constexpr char ScaleDigits[5] = "1248";
extern const std::array<Name, 8> Reg16Names;
extern const std::array<Name, 8> Reg8Names;
extern const std::array<Name, 8> SegRegNames;
// The segment prefix bytes, by byte: the segment register (SegRegNames index) + 1; 0 for other bytes.
struct SegmentPrefixes {
    uint8_t segment[256] = {};
    constexpr SegmentPrefixes() {
        segment[0x26] = 1;  // es
        segment[0x2E] = 2;  // cs
        segment[0x36] = 3;  // ss
        segment[0x3E] = 4;  // ds
        segment[0x64] = 5;  // fs
        segment[0x65] = 6;  // gs
    }
};
inline constexpr SegmentPrefixes kSegmentPrefixes;
extern const std::array<Name, 8> MmxRegNames;
extern const std::array<Name, 8> XmmRegNames;  // "x" + MmxRegNames
extern const std::array<Name, 8> AluNames;
extern const std::array<Name, 16> JccNames;
extern const std::array<Name, 16> SetccNames;  // "set" + JccNames from their second letter
extern const std::array<Name, 8> ShiftNames;
extern const std::array<Name, 8> Group3Names;
extern const std::array<Name, 8> ModRm16Names;
extern const std::array<Name, 8> PtrSizeNames;  // by size kind
extern const std::array<Name, 24> StringOpNames;  // $A4-$AF: 32-bit half, then 16-bit half
extern const std::array<Name, 8> StNames;         // "st(0)" .. "st(7)"
extern const std::array<Name, 8> CrNames;
extern const std::array<Name, 8> DrNames;
extern const std::array<Name, 8> TrNames;

// Size kinds of a ModRM memory operand (index into PtrSizeNames where it is a fixed text).
enum SizeKind : uint8_t {
    kSizeFull = 0,   // "dword ptr " for a full-size 32-bit operand only
    kSizeByW = 1,    // by the w bit and the operand size
    kSizeDword = 2,  // "dword ptr "
    kSizeQword = 3,  // "qword ptr "
    kSizeTbyte = 4,  // "tbyte ptr "
    kSizeFword = 5,  // "fword ptr "
    kSizeByte = 6,   // only as a resolved text index: "byte ptr "
    kSizeWord = 7,   // only as a resolved text index: "word ptr "
    kSizeNone = 8,   // no size text
};

// ---- operand patterns shared by the one-byte and two-byte maps
enum class OpForm : uint8_t {
    kNone,          // mnemonic only
    kFixed,         // fixed operand texts a (and b)
    kAlu,           // $00-$3D: low three bits select r/m,reg / reg,r/m / al,imm8 / acc,imm
    kTwoByte,       // $0F: the two-byte map
    kRegLow3,       // register of the opcode's low three bits (w = 1)
    kAccRegLow3,    // accumulator, register of the low three bits
    kReg8Imm8,      // Reg8Names[low three bits], imm8
    kRegImm,        // register of the low three bits (w = 1), imm by operand size
    kRegRm,         // reg, r/m (size kind 0); w from the opcode's low bit
    kRmReg,         // r/m, reg (size kind 0); w from the opcode's low bit
    kRegRmW1,       // reg, r/m with w = 1
    kRmRegW1,       // r/m, reg with w = 1
    kRmSeg,         // r/m (w = 1, size kind 0), segment register of reg
    kSegRm,         // segment register of reg, r/m (w = 1, size kind 0)
    kRmW1,          // r/m, w = 1, size kind 1 (reg not examined)
    kImm8,          // imm8
    kSignedImm8,    // +xx / -xx
    kImm16,         // imm16
    kImmBySize,     // imm16 or imm32 by operand size
    kImm16Imm8,     // enter
    kImulImm,       // reg, r/m, imm by operand size
    kImulImm8,      // reg, r/m, imm8
    kShortTarget,   // 8-bit relative target
    kJccShort,      // JccNames[low four bits], 8-bit relative target
    kJccNear,       // JccNames[low four bits], 16- or 32-bit relative target
    kJmpShort,      // "short" and the 8-bit relative target
    kNearTarget,    // 16- or 32-bit relative target
    kFarPointer,    // offset and selector
    kGroup1,        // $80-$83: AluNames[reg] r/m (size kind 1), immediate by `arg` (ImmKind)
    kMoffsLoad,     // acc (al for w = 0), [moffs]
    kMoffsStore,    // [moffs], acc (al for w = 0)
    kStringOp,      // StringOpNames entry by the operand size
    kStringOpSeg,   // the same; with a segment override the operand is spelled out
    kAccImm,        // al,imm8 (w = 0) or acc,imm by size (w = 1)
    kShift,         // ShiftNames[reg] r/m (size kind 1), then imm8, or the count text b
    kLoadFar,       // Reg16Names[reg], r/m with size kind 2
    kMovRmImm,      // r/m (size kind 1), imm8 (w = 0) or imm by size (w = 1)
    kAsciiAdjust,   // aam / aad: the base byte unless it is 10
    kFpu,           // $D8-$DF: the x87 map
    kPortImm,       // in al|ax,imm8 / out imm8,al|ax (a and b say which is first)
    kRepeat,        // $F2, $F3: repeat prefix rule
    kGroup3,        // $F6, $F7
    kGroup4,        // $FE
    kGroup5,        // $FF
    // two-byte only
    kGroup0F00,     // sldt ... verw
    kGroup0F01,     // sgdt ... invlpg
    kPrefetch3DNow, // $0D: prefetch / prefetchw
    k3DNow,         // $0F: suffix byte names the operation
    kSse,           // the SSE table
    kMovFromCr,     // mov r32, crN|drN|trN (`arg` is the CrFamily)
    kMovToCr,       // mov crN|drN|trN, r32
    kMmx,           // MMX mm, mm/m
    kMmxMove,       // movd / movq
    kMmxShift,      // $71-$73 shift by immediate
    kSetcc,         // set<cc> r/m8
    kShiftDouble,   // shld / shrd r/m, reg, then imm8 or "cl" (b)
    kCmpxchg,       // r/m (w from the low bit), reg by w and the operand size
    kMovx,          // movzx / movsx reg, r/m8 or r/m16
    kGroupBA,       // bt ... btc r/m, imm8
    kXadd,          // r/m (w from the low bit), reg by w and the operand size
    kCmpxchg8b,     // qword ptr r/m
    kBswap,         // Reg32Names[low three bits]
    kUndefined,     // "UNDEF"
};

// The immediate of the $80-$83 rows.
enum ImmKind : uint8_t { kImmByte = 0, kImmBySizeKind = 1, kImmSignedByte = 2 };
// The register family of the control-register moves.
enum CrFamily : uint8_t { kCr = 0, kDr = 1, kTr = 2 };

// One row of an opcode map: opcodes first..last share the pattern. `name16` replaces the mnemonic
// with a 16-bit operand size; `a` and `b` are fixed operand texts where the pattern uses them.
struct OpcodeRow {
    uint8_t first = 0;
    uint8_t last = 0;
    OpForm form = OpForm::kUndefined;
    Name name = nullptr;
    Name name16 = nullptr;
    Name a = nullptr;
    Name b = nullptr;
    const char* comment = nullptr;
    const char* comment16 = nullptr;
    uint8_t arg = 0;

    // Builders for the row lists.
    constexpr OpcodeRow N16(Name n) const { auto r = *this; r.name16 = n; return r; }
    constexpr OpcodeRow A(Name t) const { auto r = *this; r.a = t; return r; }
    constexpr OpcodeRow B(Name t) const { auto r = *this; r.b = t; return r; }
    constexpr OpcodeRow C(const char* t, const char* t16 = nullptr) const {
        auto r = *this;
        r.comment = t;
        r.comment16 = t16;
        return r;
    }
    constexpr OpcodeRow Arg(uint8_t v) const { auto r = *this; r.arg = v; return r; }
};

// The row lists in map order, and the rows indexed by opcode (built once from the lists; an opcode
// without a row gets an "UNDEF" row).
std::span<const OpcodeRow> OneByteRows();
std::span<const OpcodeRow> TwoByteRows();
extern const std::array<const OpcodeRow*, 256> kOneByteIndex;
extern const std::array<const OpcodeRow*, 256> kTwoByteIndex;
inline const OpcodeRow& OneByteRow(uint8_t opcode) { return *kOneByteIndex[opcode]; }
inline const OpcodeRow& TwoByteRow(uint8_t opcode) { return *kTwoByteIndex[opcode]; }

// Group tables by the ModRM reg field; nullptr marks "UNDEF".
extern const std::array<Name, 8> Group0F00Names;
extern const std::array<Name, 8> Group0F01Names;
extern const std::array<Name, 8> Group4Names;  // $FE
extern const std::array<Name, 8> Group5Names;  // $FF

// ---- The decoder's fast path: the common patterns of both maps, one row per opcode, derived from the
// rows above at compile time. An opcode whose row is `kGeneral` (rare patterns, rows with a comment)
// goes the general path.
enum class FastForm : uint8_t {
    kGeneral,     // decoded by the general path
    kPlain,       // mnemonic, fixed texts a and b where given
    kRegLow3,     // [accumulator,] register of the low three bits; `accFirst` adds the accumulator
    kRegLow3Imm,  // register of the low three bits, immediate
    kAccImm,      // al or the accumulator, immediate
    kModRm,       // reg and r/m in the order of their slots (or r/m alone), then an immediate
    kModRmExtra,  // the same with a text b, or with reg choosing the size or a jump
    kImm,         // immediate only
    kShort,       // 8-bit relative target
    kNear,        // 16- or 32-bit relative target
    kMoffs,       // al|acc, [moffs] or the reverse (`accFirst`)
};

// The trailing immediate of a fast row, by operand size (the index is FastRow::imm[size]).
enum FastImm : uint8_t { kNoImm = 0, kFastImm8, kFastImmSigned8, kFastImm16, kFastImm32 };

// What a byte is as a prefix (segment, operand size, address size).
enum PrefixClass : uint8_t { kNotPrefix, kSegmentPrefix, kOperandSizePrefix, kAddressSizePrefix };

// One opcode as the fast path takes it. The pairs are by operand size (0: 16-bit, 1: 32-bit).
struct FastRow {
    FastForm form = FastForm::kGeneral;
    PrefixClass prefix = kNotPrefix;   // the byte as a prefix
    uint8_t modrmMask = 0;             // 0xFF: a ModRM byte follows the opcode
    bool accFirst = false;             // kRegLow3: the accumulator first; kMoffs: a load
    bool shortJump = false;            // kShort: "jmp short"
    uint8_t rmSlot = 0;                // kModRm: operand index of r/m
    uint8_t regSlot = 3;               // kModRm: operand index of reg; 3 (past the last operand) for none
    uint8_t dwordRegs = 0;             // kModRm: bit n set: with reg n a memory r/m is a dword ($FF far)
    uint8_t jumpRegs = 0;              // kModRm: bit n set: with reg n a jump through memory ($FF /4 /5)
    uint8_t generalRegs = 0xFF;        // bit n set: with reg n (of the byte after the opcode) the
                                       // general path decodes it; all bits for kGeneral
    std::array<uint8_t, 2> length{};   // the opcode's last byte, ModRM, immediate or relative target or
                                       // offset; SIB and displacement come on top
    std::array<uint8_t, 2> imm{};      // FastImm
    std::array<uint8_t, 2> rmSize{};   // size text index (PtrSizeNames) of a memory r/m
    uint8_t regMask = 0;               // kModRm: 7 when the mnemonic is by the reg field, else 0
    std::array<uint8_t, 2> modrmCount{};  // kModRm: operands, reg and r/m or r/m alone and the immediate
    std::array<const Name*, 2> regNames{};  // names of reg, of the low three bits, of the accumulator
    std::array<const Name*, 2> rmNames{};   // names of a register r/m
    std::array<Name, 2> names{};       // mnemonic
    const Name* mnemonics = nullptr;   // kModRm: the mnemonic is mnemonics[reg & regMask] (a group by
                                       // the reg field, or the row's one name)
    Name a = nullptr;                  // kPlain: fixed texts; kModRm: b is the trailing text
    Name b = nullptr;
};
extern const std::array<FastRow, 256> kFastOneByte;
extern const std::array<FastRow, 256> kFastTwoByte;

// ---- MMX names, by the second opcode byte - $60 or - $D0
extern const std::array<Name, 32> Mmx60Names;
extern const std::array<Name, 48> MmxD0Names;

// ---- SSE: one row per opcode, or per group member; the last row (opcode 0) ends the table.

// The operand patterns of the SSE rows ("xmm/m": an XMM register or memory; "r/m32": a general
// register or memory, with its size text). A row of a group is found from the group's first row by
// the field the pattern names (SseMember); a pattern whose scalar operands differ has them in kSseForms.
enum SseForm : uint8_t {
    kSseXmm = 0,              // xmm, xmm/m; scalar name with $F3
    kSsePrefetch = 1,         // r/m alone; the row by reg (0-3, 4-7 share one)
    kSseCompare = 2,          // xmm, xmm/m; the row by the predicate byte after them (0-7, 8 up share one)
    kSseStateGroup = 3,       // r/m alone, the row by reg (0-3, 4-6 share one); reg 7 (sfence) has none
    kSseXmmStore = 4,         // xmm/m, xmm; scalar name with $F3
    kSseMmx = 5,              // mm, mm/m
    kSseMmxStore = 6,         // mm/m, mm
    kSseGeneralXmm = 7,       // r32, xmm/m
    kSseToXmm = 8,            // xmm, mm/m; with $F3 the scalar name and xmm, r/m32
    kSseFromXmm = 9,          // mm, xmm/m; with $F3 the scalar name and r32, xmm/m
    kSseGeneralMmx = 10,      // r32, mm/m
    kSseXmmImm = 11,          // xmm, xmm/m, then a byte in decimal
    kSseMmxGeneralImm = 12,   // mm, r/m32, then a byte in decimal
    kSseGeneralMmxImm = 13,   // r32, mm/m, then a byte in decimal
    kSseMmxImm = 14,          // mm, mm/m, then a byte in decimal
};

struct LOOKUP {
    uint8_t Opcode;
    SseForm Form;
    uint8_t Reserved1;
    uint8_t Reserved2;
    Name Packed;
    Name Scalar;  // with the $F3 prefix
    const char* Description;
};
extern const std::array<LOOKUP, 66> SseTable;

// The register kinds of an operand: what a register number names.
enum RegisterKind : uint8_t { kGeneralRegister, kMmxRegister, kXmmRegister };

// How the row of an SSE group is chosen, from the group's first row on.
enum class SseMember : uint8_t {
    kOne,          // the first row alone
    kByReg,        // + reg; reg 4-7 share row 4
    kByRegFence,   // + reg; reg 4-6 share row 4, reg 7 is row 5 and has no operand
    kByPredicate,  // + the predicate byte after the operands; 8 and above share row 8
};

// Which operands come in which order.
enum class SseOrder : uint8_t { kRegisterFirst, kRmFirst, kRmAlone };

// What an SSE pattern reads and shows: the kinds of the reg and the r/m register, without and with
// the $F3 prefix, and whether $F3 selects the scalar name.
struct SseOperands {
    SseOrder order;
    RegisterKind reg, rm;              // without $F3
    RegisterKind scalarReg, scalarRm;  // with $F3
    bool scalarName;                   // $F3 selects the Scalar mnemonic
    SseMember member;
    bool decimalImm;                   // a byte follows, shown in decimal
};
// By SseForm.
inline constexpr std::array<SseOperands, 15> kSseForms = [] {
    constexpr RegisterKind G = kGeneralRegister, M = kMmxRegister, X = kXmmRegister;
    return std::array<SseOperands, 15>{{
        {SseOrder::kRegisterFirst, X, X, X, X, true, SseMember::kOne, false},           // kSseXmm
        {SseOrder::kRmAlone, G, G, G, G, false, SseMember::kByReg, false},              // kSsePrefetch
        {SseOrder::kRegisterFirst, X, X, X, X, true, SseMember::kByPredicate, false},   // kSseCompare
        {SseOrder::kRmAlone, G, G, G, G, false, SseMember::kByRegFence, false},         // kSseStateGroup
        {SseOrder::kRmFirst, X, X, X, X, true, SseMember::kOne, false},                 // kSseXmmStore
        {SseOrder::kRegisterFirst, M, M, M, M, false, SseMember::kOne, false},          // kSseMmx
        {SseOrder::kRmFirst, M, M, M, M, false, SseMember::kOne, false},                // kSseMmxStore
        {SseOrder::kRegisterFirst, G, X, G, X, false, SseMember::kOne, false},          // kSseGeneralXmm
        {SseOrder::kRegisterFirst, X, M, X, G, true, SseMember::kOne, false},           // kSseToXmm
        {SseOrder::kRegisterFirst, M, X, G, X, true, SseMember::kOne, false},           // kSseFromXmm
        {SseOrder::kRegisterFirst, G, M, G, M, false, SseMember::kOne, false},          // kSseGeneralMmx
        {SseOrder::kRegisterFirst, X, X, X, X, false, SseMember::kOne, true},           // kSseXmmImm
        {SseOrder::kRegisterFirst, M, G, M, G, false, SseMember::kOne, true},           // kSseMmxGeneralImm
        {SseOrder::kRegisterFirst, G, M, G, M, false, SseMember::kOne, true},           // kSseGeneralMmxImm
        {SseOrder::kRegisterFirst, M, M, M, M, false, SseMember::kOne, true},           // kSseMmxImm
    }};
}();
static_assert(kSseForms.size() == kSseMmxImm + 1);

// ---- 3DNow!: searched in order; a negative suffix ends the table.
struct CODESTR {
    int32_t Suffix;
    Name Mnemonic;
};
extern const std::array<CODESTR, 20> ThreeDNowTable;

// ---- x87 ("?undef?" marks encodings without an instruction)
extern const std::array<Name, 8> FpuD8Names;
extern const std::array<Name, 8> FpuD9MemNames;
extern const std::array<Name, 32> FpuD9E0Names;
extern const std::array<Name, 8> FpuIntMemNames;
extern const std::array<Name, 8> FpuDERegNames;
extern const std::array<Name, 8> FpuDE1Names;
extern const std::array<Name, 8> FpuDBMemNames;
extern const std::array<Name, 5> FpuDBE0Names;
extern const std::array<Name, 8> FpuDCRegNames;
extern const std::array<Name, 8> FpuDDMemNames;
extern const std::array<Name, 8> FpuDDRegNames;
extern const std::array<Name, 8> FpuDFMemNames;
extern const std::array<Name, 8> FpuDFRegNames;

// Mnemonics the decoder sets itself.
inline constexpr Name kNoName = ""_n;
inline constexpr Name kUndef = "UNDEF"_n;
inline constexpr Name kUnknown = "???"_n;

}  // namespace peview::opcodes
