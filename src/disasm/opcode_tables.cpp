/*
 * Describes the x86 instruction set as constant tables for a decoder to look things up in. Two row
 * lists give each opcode's operand form and mnemonic, and IndexRows spreads them into 256 pointers
 * per map, with one shared row in the gaps. MakeFastRow then condenses an indexed row into
 * mnemonics, operand order, register names, immediates and lengths for both operand sizes, and
 * marks what is left to the general path. Each stage is a constant expression that reads the one
 * before, so name tables, lists, indexes and fast rows must stay in this order. The tables at the
 * end name the MMX, SSE, 3DNow! and x87 instructions.
 */
#include "disasm/opcode_tables.h"

namespace peview::opcodes {

// The order is the processor's register numbering, not alphabetical, so a three-bit register field
// is the index as it stands: 3 is bx, 4 is sp.
constexpr std::array<Name, 8> Reg16Names = {"ax"_n, "cx"_n, "dx"_n, "bx"_n, "sp"_n, "bp"_n, "si"_n, "di"_n};
// Numbers 4 to 7 are the high halves of the first four registers, not parts of sp, bp, si and di:
// field 4 is ah here but sp in Reg16Names.
constexpr std::array<Name, 8> Reg8Names = {"al"_n, "cl"_n, "dl"_n, "bl"_n, "ah"_n, "ch"_n, "dh"_n, "bh"_n};
// The processor has six segment registers. The last two texts fill the table up, so that a
// three-bit field of 6 or 7 still finds an entry.
constexpr std::array<Name, 8> SegRegNames = {"es"_n, "cs"_n, "ss"_n, "ds"_n, "fs"_n, "gs"_n, "hs"_n, "is"_n};
constexpr std::array<Name, 8> MmxRegNames = {"mm0"_n, "mm1"_n, "mm2"_n, "mm3"_n, "mm4"_n, "mm5"_n, "mm6"_n, "mm7"_n};
constexpr std::array<Name, 8> XmmRegNames = {"xmm0"_n, "xmm1"_n, "xmm2"_n, "xmm3"_n, "xmm4"_n, "xmm5"_n, "xmm6"_n, "xmm7"_n};
// In the order of the reg field of opcodes $80-$83, which is also bits 3 to 5 of the one-byte ALU
// opcodes: $2D >> 3 is 5, "sub". MakeFastRow uses it as the mnemonic group of kGroup1.
constexpr std::array<Name, 8> AluNames = {"add"_n, "or"_n, "adc"_n, "sbb"_n, "and"_n, "sub"_n, "xor"_n, "cmp"_n};
// By the low four bits of the opcode, which are the condition in the short and in the near jumps
// alike: $75 and $0F $85 both give 5, "jnz".
constexpr std::array<Name, 16> JccNames = {"jo"_n, "jno"_n, "jb"_n, "jnb"_n, "jz"_n, "jnz"_n, "jna"_n, "ja"_n,
                                       "js"_n, "jns"_n, "jp"_n, "jnp"_n, "jl"_n, "jnl"_n, "jng"_n, "jg"_n};
// Same condition order as JccNames, so a change of order in one has to be made in the other: $0F
// $94 gives 4, "setz", beside "jz".
constexpr std::array<Name, 16> SetccNames = {"seto"_n, "setno"_n, "setb"_n, "setnb"_n, "setz"_n, "setnz"_n, "setna"_n, "seta"_n,
                                         "sets"_n, "setns"_n, "setp"_n, "setnp"_n, "setl"_n, "setnl"_n, "setng"_n, "setg"_n};
// By the reg field of $C0, $C1 and $D0-$D3. Slots 4 and 6 both hold a left shift under different
// names, so that each encoding keeps a text of its own.
constexpr std::array<Name, 8> ShiftNames = {"rol"_n, "ror"_n, "rcl"_n, "rcr"_n, "shl"_n, "shr"_n, "sal"_n, "sar"_n};
// Slot 1 holds a text and not null, so the null check in MakeFastRow does not catch it; reg 1
// reaches the general path through that row's generalRegs mask instead.
constexpr std::array<Name, 8> Group3Names = {"test"_n, "?undef?"_n, "not"_n, "neg"_n, "mul"_n, "imul"_n, "div"_n, "idiv"_n};
// By the r/m field of 16-bit addressing. With mod 0, r/m 6 means a bare 16-bit displacement on the
// processor and not "[bp]", so the field alone does not settle that case.
constexpr std::array<Name, 8> ModRm16Names = {"[bx+si]"_n, "[bx+di]"_n, "[bp+si]"_n, "[bp+di]"_n,
                                          "[si]"_n,    "[di]"_n,    "[bp]"_n,    "[bx]"_n};
// By size kind; entries 6 and 7 are the "byte ptr " and "word ptr " that size kinds 0 and 1 resolve to.
constexpr std::array<Name, 8> PtrSizeNames = {""_n,          ""_n,          "dword ptr "_n, "qword ptr "_n,
                                          "tbyte ptr "_n, "fword ptr "_n, "byte ptr "_n,  "word ptr "_n};
// Twelve texts for $A4-$AF, then the same twelve for 16-bit operand size. $AB is entry 7, "stosd",
// and with 16-bit size entry 7 + 12 = 19, "stosw". The blanks stand at $A8 and $A9, which are
// "test" rows in the one-byte list and keep the distance regular.
constexpr std::array<Name, 24> StringOpNames = {
    // 32-bit half
    "movsb"_n, "movsd"_n, "cmpsb"_n, "cmpsd"_n, ""_n, ""_n, "stosb"_n, "stosd"_n, "lodsb"_n, "lodsd"_n, "scasb"_n, "scasd"_n,
    // 16-bit half
    "movsb"_n, "movsw"_n, "cmpsb"_n, "cmpsw"_n, ""_n, ""_n, "stosb"_n, "stosw"_n, "lodsb"_n, "lodsw"_n, "scasb"_n, "scasw"_n};
constexpr std::array<Name, 8> StNames = {"st(0)"_n, "st(1)"_n, "st(2)"_n, "st(3)"_n, "st(4)"_n, "st(5)"_n, "st(6)"_n, "st(7)"_n};
// Control, debug and test registers have all eight texts, so any three-bit field finds one,
// whether or not a given processor has that register.
constexpr std::array<Name, 8> CrNames = {"cr0"_n, "cr1"_n, "cr2"_n, "cr3"_n, "cr4"_n, "cr5"_n, "cr6"_n, "cr7"_n};
constexpr std::array<Name, 8> DrNames = {"dr0"_n, "dr1"_n, "dr2"_n, "dr3"_n, "dr4"_n, "dr5"_n, "dr6"_n, "dr7"_n};
constexpr std::array<Name, 8> TrNames = {"tr0"_n, "tr1"_n, "tr2"_n, "tr3"_n, "tr4"_n, "tr5"_n, "tr6"_n, "tr7"_n};

namespace {

using F = OpForm;

// Makes a row for the opcodes first to last, both included. Without a name the row's form has to
// supply the mnemonic, as the jcc, group and x87 rows do. Fields not set here keep the defaults of
// OpcodeRow until a chained A, B, C, N16 or Arg call fills them.
constexpr OpcodeRow R(uint8_t first, uint8_t last, OpForm form, Name name = nullptr) {
    OpcodeRow r;
    r.first = first;
    r.last = last;
    r.form = form;
    r.name = name;
    return r;
}
// A row for one opcode is a range that starts and ends at it, so IndexRows needs no separate case.
constexpr OpcodeRow R(uint8_t op, OpForm form, Name name = nullptr) { return R(op, op, form, name); }

// The one-byte map, in the order of Intel's opcode map.
constexpr OpcodeRow kOneByteRows[] = {
    R(0x00, 0x05, F::kAlu, "add"_n),                 // the eight ALU rows
    R(0x08, 0x0D, F::kAlu, "or"_n),
    R(0x10, 0x15, F::kAlu, "adc"_n),
    R(0x18, 0x1D, F::kAlu, "sbb"_n),
    R(0x20, 0x25, F::kAlu, "and"_n),
    R(0x28, 0x2D, F::kAlu, "sub"_n),
    R(0x30, 0x35, F::kAlu, "xor"_n),
    R(0x38, 0x3D, F::kAlu, "cmp"_n),
    R(0x06, F::kFixed, "push"_n).A("es"_n),            // push segment register
    R(0x0E, F::kFixed, "push"_n).A("cs"_n),
    R(0x16, F::kFixed, "push"_n).A("ss"_n),
    R(0x1E, F::kFixed, "push"_n).A("ds"_n),
    R(0x07, F::kFixed, "pop"_n).A("es"_n),             // pop segment register
    R(0x17, F::kFixed, "pop"_n).A("ss"_n),
    R(0x1F, F::kFixed, "pop"_n).A("ds"_n),
    R(0x0F, F::kTwoByte),                          // the two-byte map
    R(0x26, F::kNone, "es:"_n),                      // segment prefixes, reached only as a sixth prefix
    R(0x2E, F::kNone, "cs:"_n),
    R(0x36, F::kNone, "ss:"_n),
    R(0x3E, F::kNone, "ds:"_n),
    R(0x64, F::kNone, "fs:"_n),
    R(0x65, F::kNone, "gs:"_n),
    R(0x66, F::kNone, "opsize32"_n),                 // size prefixes, likewise
    R(0x67, F::kNone, "adsize32"_n),
    R(0x27, F::kNone, "daa"_n),                      // decimal adjust
    R(0x2F, F::kNone, "das"_n),
    R(0x37, F::kNone, "aaa"_n),
    R(0x3F, F::kNone, "aas"_n),
    R(0x40, 0x47, F::kRegLow3, "inc"_n),             // register in the low three bits
    R(0x48, 0x4F, F::kRegLow3, "dec"_n),
    R(0x50, 0x57, F::kRegLow3, "push"_n),
    R(0x58, 0x5F, F::kRegLow3, "pop"_n),
    R(0x60, F::kNone, "pushad"_n).N16("pusha"_n).C("push eax,ecx,edx,ebx,esp,ebp,esi,edi",
                                               "push ax,cx,dx,bx,sp,bp,si,di"),
    R(0x61, F::kNone, "popad"_n).N16("popa"_n).C("pop edi,esi,ebp,---,ebx,edx,ecx,eax",
                                             "pop di,si,bp,--,bx,dx,cx,ax"),
    R(0x62, F::kRegRmW1, "bound"_n),
    R(0x63, F::kRmRegW1, "arpl"_n),
    R(0x68, F::kImmBySize, "push"_n),
    R(0x69, F::kImulImm, "imul"_n),
    R(0x6A, F::kSignedImm8, "push"_n),
    R(0x6B, F::kImulImm8, "imul"_n),
    R(0x6C, F::kNone, "insb"_n),                     // port string operations
    R(0x6D, F::kNone, "insw"_n),
    R(0x6E, F::kNone, "outsb"_n),
    R(0x6F, F::kNone, "outsw"_n),
    R(0x70, 0x7F, F::kJccShort),                   // jcc short
    R(0x80, F::kGroup1).Arg(kImmByte),             // ALU r/m, immediate
    R(0x81, F::kGroup1).Arg(kImmBySizeKind),
    R(0x82, F::kGroup1).Arg(kImmByte),
    R(0x83, F::kGroup1).Arg(kImmSignedByte),
    R(0x84, 0x85, F::kRegRm, "test"_n),
    R(0x86, 0x87, F::kRegRm, "xchg"_n),
    R(0x88, 0x89, F::kRmReg, "mov"_n),
    R(0x8A, 0x8B, F::kRegRm, "mov"_n),
    R(0x8C, F::kRmSeg, "mov"_n),
    R(0x8D, F::kRegRmW1, "lea"_n),
    R(0x8E, F::kSegRm, "mov"_n),
    R(0x8F, F::kRmW1, "pop"_n),
    R(0x90, F::kNone, "nop"_n),
    R(0x91, 0x97, F::kAccRegLow3, "xchg"_n),
    R(0x98, F::kNone, "cbw"_n),                      // also with 32-bit size
    R(0x99, F::kNone, "cdq"_n).N16("cwd"_n),
    R(0x9A, F::kFarPointer, "call"_n),
    R(0x9B, F::kNone, "wait"_n),
    R(0x9C, F::kNone, "pushfd"_n).N16("pushf"_n),
    R(0x9D, F::kNone, "popfd"_n).N16("popf"_n),
    R(0x9E, F::kNone, "sahf"_n),
    R(0x9F, F::kNone, "lahf"_n),
    R(0xA0, 0xA1, F::kMoffsLoad, "mov"_n),           // al / acc, [moffs]
    R(0xA2, 0xA3, F::kMoffsStore, "mov"_n),          // [moffs], al / acc
    R(0xA4, 0xA7, F::kStringOp),                   // movs, cmps
    R(0xAA, 0xAF, F::kStringOpSeg),                // stos, lods, scas
    R(0xA8, 0xA9, F::kAccImm, "test"_n),
    R(0xB0, 0xB7, F::kReg8Imm8, "mov"_n),
    R(0xB8, 0xBF, F::kRegImm, "mov"_n),
    R(0xC0, 0xC1, F::kShift),                      // shift by imm8
    R(0xD0, 0xD1, F::kShift).B("1"_n),               // shift by one
    R(0xD2, 0xD3, F::kShift).B("cl"_n),              // shift by cl
    R(0xC2, F::kImm16, "ret"_n),
    R(0xC3, F::kNone, "ret"_n),
    R(0xC4, F::kLoadFar, "les"_n),
    R(0xC5, F::kLoadFar, "lds"_n),
    R(0xC6, 0xC7, F::kMovRmImm, "mov"_n),
    R(0xC8, F::kImm16Imm8, "enter"_n),
    R(0xC9, F::kNone, "leave"_n),
    R(0xCA, F::kImm16, "retf"_n),
    R(0xCB, F::kNone, "retf"_n),
    R(0xCC, F::kFixed, "int"_n).A("3"_n),
    R(0xCD, F::kImm8, "int"_n),
    R(0xCE, F::kNone, "into"_n),
    R(0xCF, F::kNone, "iret"_n),
    R(0xD4, F::kAsciiAdjust, "aam"_n).C("AH=AL/N;AL=AL%N"),
    R(0xD5, F::kAsciiAdjust, "aad"_n).C("AL=(AH*N)+AL;AH=0"),
    R(0xD6, F::kNone, "setalc"_n).C("set AL to carry(cy->AL)"),
    R(0xD7, F::kNone, "xlat"_n),
    R(0xD8, 0xDF, F::kFpu),                        // the x87 map
    R(0xE0, F::kShortTarget, "loopnz"_n),
    R(0xE1, F::kShortTarget, "loopz"_n),
    R(0xE2, F::kShortTarget, "loop"_n),
    R(0xE3, F::kShortTarget, "jcxz"_n),
    R(0xE4, F::kPortImm, "in"_n).A("al"_n),            // the port's register is ax whatever the size
    R(0xE5, F::kPortImm, "in"_n).A("ax"_n),
    R(0xE6, F::kPortImm, "out"_n).B("al"_n),
    R(0xE7, F::kPortImm, "out"_n).B("ax"_n),
    R(0xE8, F::kNearTarget, "call"_n),
    R(0xE9, F::kNearTarget, "jmp"_n),
    R(0xEA, F::kFarPointer, "jmp"_n),
    R(0xEB, F::kJmpShort, "jmp"_n),
    R(0xEC, F::kFixed, "in"_n).A("al"_n).B("dx"_n),
    R(0xED, F::kFixed, "in"_n).A("ax"_n).B("dx"_n),
    R(0xEE, F::kFixed, "out"_n).A("dx"_n).B("al"_n),
    R(0xEF, F::kFixed, "out"_n).A("dx"_n).B("ax"_n),
    R(0xF0, F::kNone, "lock"_n),                     // a line of its own
    R(0xF1, F::kNone, "icebp"_n).C("(386+) int 1h  (AMD386SXLV) SMI"),
    R(0xF2, F::kRepeat, "repne"_n),
    R(0xF3, F::kRepeat, "rep"_n),
    R(0xF4, F::kNone, "hlt"_n),
    R(0xF5, F::kNone, "cmc"_n),
    R(0xF6, 0xF7, F::kGroup3),
    R(0xF8, F::kNone, "clc"_n),
    R(0xF9, F::kNone, "stc"_n),
    R(0xFA, F::kNone, "cli"_n),
    R(0xFB, F::kNone, "sti"_n),
    R(0xFC, F::kNone, "cld"_n),
    R(0xFD, F::kNone, "std"_n),
    R(0xFE, F::kGroup4),                           // inc / dec r/m8
    R(0xFF, F::kGroup5),                           // inc, dec, call, jmp, push r/m
};

// The two-byte map (after $0F).
constexpr OpcodeRow kTwoByteRows[] = {
    R(0x00, F::kGroup0F00),
    R(0x01, F::kGroup0F01),
    R(0x02, F::kRegRmW1, "lar"_n),
    R(0x03, F::kRegRmW1, "lsl"_n),
    R(0x05, F::kNone, "loadall"_n).C("load registers from 0:800 (286 only)"),
    R(0x06, F::kNone, "clts"_n),
    R(0x07, F::kNone, "loadall"_n).C("load registers from es:edi (386/486)"),
    R(0x08, F::kNone, "invd"_n),
    R(0x09, F::kNone, "wbinvd"_n),
    R(0x0D, F::kPrefetch3DNow).C("3DNow!"),        // prefetch / prefetchw
    R(0x0E, F::kNone, "femms"_n).C("3DNow!"),
    R(0x0F, F::k3DNow).C("3DNow!"),                // the suffix byte names the operation
    R(0x10, 0x18, F::kSse),                        // the SSE table
    R(0x28, 0x2F, F::kSse),
    R(0x50, 0x59, F::kSse),
    R(0x5C, 0x5F, F::kSse),
    R(0x70, F::kSse),
    R(0xAE, F::kSse),
    R(0xC2, F::kSse),
    R(0xC4, 0xC6, F::kSse),
    R(0xD7, F::kSse),
    R(0xDA, F::kSse),
    R(0xDE, F::kSse),
    R(0xE0, F::kSse),
    R(0xE3, 0xE4, F::kSse),
    R(0xE7, F::kSse),
    R(0xEA, F::kSse),
    R(0xEE, F::kSse),
    R(0xF6, 0xF7, F::kSse),
    R(0x20, F::kMovFromCr, "mov"_n).Arg(kCr),        // mov r32, crN
    R(0x21, F::kMovFromCr, "mov"_n).Arg(kDr),
    R(0x24, F::kMovFromCr, "mov"_n).Arg(kTr),
    R(0x22, F::kMovToCr, "mov"_n).Arg(kCr),          // mov crN, r32
    R(0x23, F::kMovToCr, "mov"_n).Arg(kDr),
    R(0x26, F::kMovToCr, "mov"_n).Arg(kTr),
    R(0x30, F::kNone, "wrmsr"_n),
    R(0x31, F::kNone, "rdtsc"_n).C("read time stamp counter into edx:eax"),
    R(0x32, F::kNone, "rdmsr"_n).C("read model specific register"),
    R(0x60, 0x6B, F::kMmx),                        // MMX mm, mm/m64
    R(0x74, 0x76, F::kMmx),
    R(0xD1, 0xD3, F::kMmx),
    R(0xD5, F::kMmx),
    R(0xD8, 0xD9, F::kMmx),
    R(0xDB, 0xDD, F::kMmx),
    R(0xDF, F::kMmx),
    R(0xE1, 0xE2, F::kMmx),
    R(0xE5, F::kMmx),
    R(0xE8, 0xE9, F::kMmx),
    R(0xEB, 0xED, F::kMmx),
    R(0xEF, F::kMmx),
    R(0xF1, 0xF3, F::kMmx),
    R(0xF5, F::kMmx),
    R(0xF8, 0xFE, F::kMmx),
    R(0x6E, 0x6F, F::kMmxMove),                    // movd / movq loads
    R(0x7E, 0x7F, F::kMmxMove),                    // movd / movq stores
    R(0x71, 0x73, F::kMmxShift),
    R(0x77, F::kNone, "emms"_n),
    R(0x80, 0x8F, F::kJccNear),                    // jcc near
    R(0x90, 0x9F, F::kSetcc),
    R(0xA0, F::kFixed, "push"_n).A("fs"_n),
    R(0xA1, F::kFixed, "pop"_n).A("fs"_n),
    R(0xA8, F::kFixed, "push"_n).A("gs"_n),
    R(0xA9, F::kFixed, "pop"_n).A("gs"_n),
    R(0xA2, F::kNone, "cpuid"_n),
    R(0xA3, F::kRmRegW1, "bt"_n),
    R(0xAB, F::kRmRegW1, "bts"_n),
    R(0xB3, F::kRmRegW1, "btr"_n),
    R(0xBB, F::kRmRegW1, "btc"_n),
    R(0xA4, F::kShiftDouble, "shld"_n),              // by imm8
    R(0xAC, F::kShiftDouble, "shrd"_n),
    R(0xA5, F::kShiftDouble, "shld"_n).B("cl"_n),      // by cl
    R(0xAD, F::kShiftDouble, "shrd"_n).B("cl"_n),
    R(0xA6, 0xA7, F::kCmpxchg, "cmpxchg"_n),         // the early 486 encoding
    R(0xB0, 0xB1, F::kCmpxchg, "cmpxchg"_n),
    R(0xAA, F::kNone, "rsm"_n).C("resume from SMI"),
    R(0xAF, F::kRegRmW1, "imul"_n),
    R(0xB2, F::kRegRmW1, "lss"_n),
    R(0xB4, F::kRegRmW1, "lfs"_n),
    R(0xB5, F::kRegRmW1, "lgs"_n),
    R(0xB6, 0xB7, F::kMovx, "movzx"_n),
    R(0xBE, 0xBF, F::kMovx, "movsx"_n),
    R(0xBA, F::kGroupBA),                          // bt ... btc r/m, imm8
    R(0xBC, F::kRegRmW1, "bsf"_n),
    R(0xBD, F::kRegRmW1, "bsr"_n),
    R(0xC0, 0xC1, F::kXadd, "xadd"_n),
    R(0xC7, F::kCmpxchg8b, "cmpxchg8b"_n),
    R(0xC8, 0xCF, F::kBswap, "bswap"_n),
};

// Stands in for opcodes that no list entry covers. The index tables keep its address, so it has to
// be an object of static storage and not a temporary.
constexpr OpcodeRow kUndefinedRow = R(0x00, 0xFF, F::kUndefined, kUndef);

// The rows by opcode, filled at compile time from the lists.
constexpr std::array<const OpcodeRow*, 256> IndexRows(std::span<const OpcodeRow> list) {
    // The result points into the list that was passed in, so the list must outlive it; both lists
    // used here are namespace-scope constants.
    std::array<const OpcodeRow*, 256> rows{};
    // Filling first means that no entry is null, and MakeFastRow's caller dereferences all 256
    // without a check.
    rows.fill(&kUndefinedRow);
    // The reference matters: the address taken below must be that of the list's element, and a
    // copy would be gone after each turn of the loop.
    for (const auto& row : list) {
        // The counter is an int because a row may end at $FF, where an 8-bit counter would wrap to
        // 0 and never pass the end. Where two rows cover the same opcode, the later one in the
        // list wins.
        for (int op = row.first; op <= row.last; ++op) rows[static_cast<size_t>(op)] = &row;
    }
    return rows;
}

}  // namespace

// Indexed by the first opcode byte. Entry $0F is the kTwoByte row, which sends the reader on to
// the second table.
constexpr std::array<const OpcodeRow*, 256> kOneByteIndex = IndexRows(kOneByteRows);
// Indexed by the byte after $0F, not by $0F itself.
constexpr std::array<const OpcodeRow*, 256> kTwoByteIndex = IndexRows(kTwoByteRows);

// The rows come in list order, which is not opcode order ($38 stands before $06), and one row may
// cover several opcodes. To find a row by opcode, use the index tables. The span views static
// storage and stays valid.
std::span<const OpcodeRow> OneByteRows() { return kOneByteRows; }
std::span<const OpcodeRow> TwoByteRows() { return kTwoByteRows; }

// By the reg field of the ModRM byte. Rows of this form and of kGroup0F01 fall to the default case
// of MakeFastRow, so these names serve the general path only.
constexpr std::array<Name, 8> Group0F00Names = {"sldt"_n, "str"_n, "lldt"_n, "ltr"_n, "verr"_n, "verw"_n, "?undef?"_n, "?undef?"_n};
constexpr std::array<Name, 8> Group0F01Names = {"sgdt"_n, "sidt"_n, "lgdt"_n, "lidt"_n, "smsw"_n, "?undef?"_n, "lmsw"_n, "invlpg"_n};
// The null entries carry meaning: MakeFastRow turns each into a bit of generalRegs. Here regs 2 to
// 7 are null, which gives $FC. A text such as "?undef?" in their place would put those encodings
// on the fast path.
constexpr std::array<Name, 8> Group4Names = {"inc"_n, "dec"_n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// Slots 3 and 5 are the far call and the far jump, which share their text with the near forms in 2
// and 4. The masks dwordRegs and jumpRegs in MakeFastRow are tied to these positions.
constexpr std::array<Name, 8> Group5Names = {"inc"_n, "dec"_n, "call"_n, "call"_n, "jmp"_n, "jmp"_n, "push"_n, nullptr};

namespace {

// The size text of a memory r/m operand of general registers, as the general path resolves it.
constexpr uint8_t RmSizeText(SizeKind kind, int w, int operand32) {
    switch (kind) {
        // Only a 32-bit operand gets a size text here; byte and 16-bit operands get none. So "mov"
        // $89 gives "dword ptr " with 32-bit size and nothing with 16-bit size, and $88 gives
        // nothing in either.
        case kSizeFull: return (w == 1 && operand32) ? kSizeDword : kSizeNone;
        // Here the size is spelled out at any width: $C6 gives byte, $C7 gives dword, or word with
        // 16-bit operand size.
        case kSizeByW: return w == 0 ? kSizeByte : (operand32 ? kSizeDword : kSizeWord);
        // A fixed kind, such as the qword of cmpxchg8b, does not depend on w or the operand size
        // and passes through.
        default: return kind;
    }
}

constexpr const Name* RegistersOf(int w, int operand32) {
    // Returns the first of eight names, to be indexed by a register number from 0 to 7. The byte
    // registers are tested first because the operand size has no effect on them.
    return w == 0 ? Reg8Names.data() : operand32 ? Reg32Names.data() : Reg16Names.data();
}

// Bytes of a FastImm.
constexpr uint8_t kFastImmBytes[] = {0, 1, 1, 2, 4};

// The byte's class as a prefix.
constexpr PrefixClass PrefixOf(int byte) {
    // Sorts out only the prefixes that change a segment or a size. lock ($F0) and the repeat bytes
    // ($F2, $F3) come back as kNotPrefix and are handled through their own rows.
    switch (byte) {
        case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65: return kSegmentPrefix;
        case 0x66: return kOperandSizePrefix;
        case 0x67: return kAddressSizePrefix;
        default: return kNotPrefix;
    }
}

// The order of the operands of a ModRM pattern.
enum class RmShape { kNone, kRegRm, kRmReg, kRmOnly, kMovx };

// The fast row of one opcode of the one-byte map (twoByte false) or the two-byte map.
constexpr FastRow MakeFastRow(const OpcodeRow& row, int opcode, bool twoByte) {
    using FF = FastForm;
    // Starts from the defaults of FastRow, and the early returns below rely on them: a row that
    // this function does not fill in is one for the general path.
    FastRow f;
    // Only the one-byte map has prefixes. After $0F the same values are instructions: $64 there is
    // "pcmpgtb" and $26 a "mov" to a test register.
    if (!twoByte) f.prefix = PrefixOf(opcode);
    if (row.comment) return f;  // the few rows with a comment stay on the general path
    const Name name = row.name;
    // Index 0 is for 16-bit and 1 for 32-bit operand size: $99 becomes {"cwd", "cdq"}. Without a
    // 16-bit name both are the same. The two-byte list sets no 16-bit names, so there the plain
    // name is used twice.
    f.names = {twoByte || !row.name16 ? name : row.name16, name};
    // In many opcodes the low bit says byte (0) or full width (1). Where that bit is part of a
    // register number, a condition or the opcode itself, the case below has to overwrite w, since
    // the register tables and size texts at the end are chosen from it.
    int w = opcode & 1;
    RmShape shape = RmShape::kNone;
    SizeKind rmKind = kSizeFull;
    // The immediates are kept per operand size because the same opcode can be followed by two or
    // by four bytes. kNoImm in both means the instruction ends without one.
    FastImm imm16 = kNoImm;
    FastImm imm32 = kNoImm;
    auto imm = [&](FastImm size16, FastImm size32) { imm16 = size16; imm32 = size32; };
    // w is captured by reference and read when the lambda is called, so a case that changes w must
    // do so before calling it. $C7 gets 2 or 4 bytes by operand size, $C6 gets 1 in both.
    auto immByW = [&] { w ? imm(kFastImm16, kFastImm32) : imm(kFastImm8, kFastImm8); };
    // One bit per reg value: bit n set sends ModRM bytes with reg n to the general path, whatever
    // the rest of this row says.
    uint8_t generalRegs = 0;  // reg values the general path takes
    const Name* group = nullptr;        // mnemonics by the reg field
    // Points into the row and not at the local copy `name`, because the finished FastRow keeps
    // this address and the local is gone by then.
    const Name* oneName = &row.name;    // the one mnemonic of a ModRM row without a group
    // A case either sets the form itself or only a shape. A shape is completed after the switch,
    // where operand order, mnemonic table and the ModRM flag are filled in at one place.
    switch (row.form) {
        case OpForm::kNone:
            f.form = FF::kPlain;
            break;
        case OpForm::kFixed:
            f.form = FF::kPlain;
            f.a = row.a;
            // In the one-byte map b is the second fixed operand, as "dx" in "in al, dx". The
            // kFixed rows of the two-byte map are pushes and pops of fs and gs with a single
            // operand.
            f.b = twoByte ? nullptr : row.b;
            break;
        case OpForm::kUndefined:
            // The one-byte list covers all 256 opcodes, so the shared undefined row turns up only
            // here, for example at $0F $04.
            if (twoByte) f.form = FF::kPlain;  // $0F xx: "UNDEF", two bytes
            break;
        case OpForm::kAlu:
            // Each ALU row spans six opcodes, and the low three bits give the operands: 0 and 1
            // are r/m, reg; 2 and 3 are reg, r/m; 4 and 5 are accumulator, immediate. $2D & 7 is 5
            // with w 1, so it is "sub" of eax and a 4-byte immediate, or of ax and 2 bytes.
            switch (opcode & 7) {
                case 0: case 1: shape = RmShape::kRmReg; break;
                case 2: case 3: shape = RmShape::kRegRm; break;
                default: f.form = FF::kAccImm; immByW(); break;
            }
            break;
        case OpForm::kAccImm:
            f.form = FF::kAccImm;
            immByW();
            break;
        case OpForm::kRegLow3:
        case OpForm::kAccRegLow3:
            f.form = FF::kRegLow3;
            // The low bit belongs to the register number here: $40 and $41 are eax and ecx, both
            // full width.
            w = 1;
            // Set for xchg $91-$97, where the accumulator is written before the register; inc,
            // dec, push and pop have the register alone.
            f.accFirst = row.form == OpForm::kAccRegLow3;
            break;
        case OpForm::kReg8Imm8:
            f.form = FF::kRegLow3Imm;
            // $B0-$B7 are byte moves although half of them have the low bit set: $B5 is ch with
            // one byte. Leaving w alone would make it a wide register.
            w = 0;
            imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kRegImm:
            f.form = FF::kRegLow3Imm;
            // The counterpart for $B8-$BF: $B8 has a low bit of 0 but loads the full accumulator.
            w = 1;
            imm(kFastImm16, kFastImm32);
            break;
        case OpForm::kRegRm: shape = RmShape::kRegRm; break;
        // Covers opcodes such as lea $8D, movable in neither direction nor width, and $0F $02,
        // whose low bit is 0 although the operands are wide.
        case OpForm::kRegRmW1: shape = RmShape::kRegRm; w = 1; break;
        case OpForm::kImulImm: shape = RmShape::kRegRm; w = 1; imm(kFastImm16, kFastImm32); break;
        case OpForm::kImulImm8: shape = RmShape::kRegRm; w = 1; imm(kFastImm8, kFastImm8); break;
        case OpForm::kRmReg: shape = RmShape::kRmReg; break;
        case OpForm::kRmRegW1: shape = RmShape::kRmReg; w = 1; break;
        case OpForm::kShiftDouble:
            shape = RmShape::kRmReg;
            // $A4 and $AC have a low bit of 0 but shift 16-bit or 32-bit operands, so w is forced.
            w = 1;
            f.b = row.b;
            // The count is either the fixed "cl" in b or an immediate byte, never both. The check
            // on the extra form further down depends on this.
            if (!row.b) imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kCmpxchg:
        case OpForm::kXadd:
            shape = RmShape::kRmReg;
            rmKind = kSizeByW;
            break;
        // With w 1 and kSizeByW a 16-bit pop is written with "word ptr ", where the default kind
        // would leave the size out.
        case OpForm::kRmW1: shape = RmShape::kRmOnly; w = 1; rmKind = kSizeByW; break;
        case OpForm::kCmpxchg8b: shape = RmShape::kRmOnly; w = 1; rmKind = kSizeQword; break;
        case OpForm::kSetcc:
            shape = RmShape::kRmOnly;
            // The low bit is part of the condition, and the operand is a byte in all sixteen: $0F
            // $95 is still a byte "setnz".
            w = 0;
            rmKind = kSizeByW;
            f.names = {SetccNames[opcode & 15], SetccNames[opcode & 15]};
            // The kSetcc row has no name of its own, and a ModRM row takes its mnemonic through
            // oneName, so setting f.names alone would leave it without one.
            oneName = &SetccNames[opcode & 15];
            break;
        case OpForm::kGroup1:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            group = AluNames.data();
            // Among $80-$83 only $81 has an immediate that grows with the operand size. $83 has
            // one signed byte, while $80 and $82 fall to the plain byte.
            if (row.arg == kImmBySizeKind) imm(kFastImm16, kFastImm32);
            else if (row.arg == kImmSignedByte) imm(kFastImmSigned8, kFastImmSigned8);
            else imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kShift:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            group = ShiftNames.data();
            f.b = row.b;
            // Only $C0 and $C1 have an immediate count. $D0-$D3 carry "1" or "cl" in b, which
            // later turns the row into kModRmExtra.
            if (!row.b) imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kMovRmImm:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            immByW();
            break;
        case OpForm::kGroup3:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            group = Group3Names.data();
            // This puts the immediate into the lengths of the whole row, which is right for reg 0
            // only. The mask on the next line has to keep the other seven off the fast path: "not"
            // has no immediate and would come out too long.
            immByW();
            generalRegs = 0xFE;  // only test has the immediate: not ... idiv take the general path
            break;
        case OpForm::kGroup4:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            w = 0;
            group = Group4Names.data();
            break;
        case OpForm::kGroup5:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            // $FF is full width by its low bit already, and $FE above is byte width by its own;
            // setting w spells that out beside the group it belongs to.
            w = 1;
            group = Group5Names.data();
            // Bits by reg value: 1 << 3 | 1 << 5 is $28. They must follow the order of
            // Group5Names, as must jumpRegs, which is $30.
            f.dwordRegs = 1 << 3 | 1 << 5;  // call far, jmp far
            f.jumpRegs = 1 << 4 | 1 << 5;   // jmp, jmp far
            break;
        // w keeps the opcode's low bit and means the width of the source only: $B6 reads a byte,
        // $B7 a word. The destination's width is settled in the loop at the end.
        case OpForm::kMovx: shape = RmShape::kMovx; rmKind = kSizeByW; break;
        case OpForm::kImm8: f.form = FF::kImm; imm(kFastImm8, kFastImm8); break;
        case OpForm::kSignedImm8: f.form = FF::kImm; imm(kFastImmSigned8, kFastImmSigned8); break;
        // ret, retf and the like take two bytes whatever the operand size, so both sizes get the
        // same kind.
        case OpForm::kImm16: f.form = FF::kImm; imm(kFastImm16, kFastImm16); break;
        case OpForm::kImmBySize: f.form = FF::kImm; imm(kFastImm16, kFastImm32); break;
        case OpForm::kJccShort:
            f.form = FF::kShort;
            // The row covers sixteen opcodes and has no name, so the condition supplies it; a
            // jump's text does not depend on the operand size.
            f.names = {JccNames[opcode & 15], JccNames[opcode & 15]};
            break;
        case OpForm::kShortTarget: f.form = FF::kShort; break;
        case OpForm::kJmpShort: f.form = FF::kShort; f.shortJump = true; break;
        case OpForm::kJccNear:
            f.form = FF::kNear;
            f.names = {JccNames[opcode & 15], JccNames[opcode & 15]};
            break;
        case OpForm::kNearTarget: f.form = FF::kNear; break;
        case OpForm::kMoffsLoad:
        case OpForm::kMoffsStore:
            f.form = FF::kMoffs;
            // $A0 and $A1 load, so the accumulator comes first; $A2 and $A3 store, so the memory
            // operand does. w stays the low bit and picks al or the wide accumulator.
            f.accFirst = row.form == OpForm::kMoffsLoad;
            break;
        default:
            break;  // the general path ($0F is followed by the decoder itself)
    }
    if (shape != RmShape::kNone) {
        // Dropping the row loses nothing but speed, whereas keeping it would show the 32-bit name
        // for both sizes. No ModRM row in the lists has a 16-bit name, so this guards later
        // additions.
        if (row.name16) return FastRow{};  // the fast path has no 16-bit mnemonic for a ModRM row
        f.form = FF::kModRm;
        f.modrmMask = 0xFF;
        f.mnemonics = group ? group : oneName;
        // With a mask of 0 the masked reg field is 0 for any ModRM byte, so a pointer to one name
        // can be used just like a pointer to a group of eight.
        f.regMask = group ? 7 : 0;
        const bool regFirst = shape == RmShape::kRegRm || shape == RmShape::kMovx;
        f.rmSlot = regFirst ? 1 : 0;
        // Slots are operand positions counted from 0, and 3 means that reg is no operand. $8B has
        // reg in 0 and r/m in 1, $89 the other way round, and $F7 has r/m in 0 and reg in 3
        // because there the field selects the mnemonic.
        f.regSlot = regFirst ? 0 : shape == RmShape::kRmReg ? 1 : 3;
    }
    f.imm = {imm16, imm32};
    // Rows with a fixed last operand or with special reg values, such as $D1, $0F $A5 and $FF, get
    // a form of their own, so that plain ModRM rows need not look at these fields.
    if (f.form == FF::kModRm && (f.b || f.dwordRegs || f.jumpRegs)) {
        if (imm16 != kNoImm) return FastRow{};  // the extra pattern has no immediate
        f.form = FF::kModRmExtra;
    }
    f.generalRegs = generalRegs;
    // Without a fast form all eight reg values are marked, so a test of generalRegs alone is
    // enough to turn the row away.
    if (f.form == FF::kGeneral) f.generalRegs = 0xFF;
    if (group) {
        // a group member without a name is "UNDEF" of the general path
        for (int reg = 0; reg < 8; ++reg) {
            // Adds to the mask that the case may have set already. Group 4 ends with $FC and group
            // 5 with $80.
            if (!group[reg]) f.generalRegs = static_cast<uint8_t>(f.generalRegs | 1 << reg);
        }
    }
    for (int size = 0; size < 2; ++size) {
        const auto s = static_cast<size_t>(size);
        // The destination of movzx and movsx is always full width, although w is 0 for $0F $B6;
        // other shapes use w as it is.
        f.regNames[s] = RegistersOf(shape == RmShape::kMovx ? 1 : w, size);
        // The 0 keeps the source of movzx and movsx at bx or bl even with 32-bit operands: $0F $B7
        // reads a word register into a 32-bit one.
        f.rmNames[s] = shape == RmShape::kMovx ? RegistersOf(w, 0) : RegistersOf(w, size);
        // the source of movzx / movsx is a byte or a word whatever the operand size
        f.rmSize[s] = RmSizeText(rmKind, w, shape == RmShape::kMovx ? 0 : size);
        // Counts one opcode byte, the ModRM byte and the immediate. Prefixes, a leading $0F, the
        // SIB byte and the displacement are not in it. $81 gives 1 + 1 + 4 = 6 with 32-bit size
        // and 4 with 16-bit size.
        int bytes = 1 + (f.modrmMask ? 1 : 0) + kFastImmBytes[f.imm[s]];
        if (f.form == FF::kShort) bytes += 1;
        // The distance of a near call or jump follows the operand size, so $E8 is 5 bytes long, or
        // 3 with 16-bit size.
        if (f.form == FF::kNear) bytes += size ? 4 : 2;
        if (f.form == FF::kMoffs) bytes += 4;  // 32-bit addressing only
        f.length[s] = static_cast<uint8_t>(bytes);
        // One for r/m, one for reg if it has a slot, one for an immediate: "imul" $69 has 3, "mov"
        // $89 has 2. A fixed operand in b is not counted.
        f.modrmCount[s] = static_cast<uint8_t>(1 + (f.regSlot < 3) + (f.imm[s] != kNoImm));
    }
    return f;
}

constexpr std::array<FastRow, 256> FastRows(const std::array<const OpcodeRow*, 256>& index, bool twoByte) {
    std::array<FastRow, 256> rows{};
    // Reads each index entry unchecked, which holds because IndexRows leaves none null. A row that
    // spans several opcodes is worked out once for each, as width, condition and operand order
    // come from the opcode.
    for (int op = 0; op < 256; ++op) rows[static_cast<size_t>(op)] = MakeFastRow(*index[static_cast<size_t>(op)], op, twoByte);
    return rows;
}

}  // namespace

constexpr std::array<FastRow, 256> kFastOneByte = FastRows(kOneByteIndex, false);
// The flag must match the index passed in: it turns prefixes off and gives undefined opcodes a
// plain form.
constexpr std::array<FastRow, 256> kFastTwoByte = FastRows(kTwoByteIndex, true);


// Entries the map does not reach are empty.
constexpr std::array<Name, 32> Mmx60Names = {
    "punpcklbw"_n, "punpcklwd"_n, "punpckldq"_n, "packsswb"_n,  // $60-$63
    "pcmpgtb"_n, "pcmpgtw"_n, "pcmpgtd"_n, "packuswb"_n,        // $64-$67
    "punpckhbw"_n, "punpckhwd"_n, "punpckhdq"_n, "packssdw"_n,  // $68-$6B
    ""_n, ""_n, ""_n, ""_n,                                     // $6C-$6F
    ""_n, ""_n, ""_n, ""_n,                                     // $70-$73
    "pcmpeqb"_n, "pcmpeqw"_n, "pcmpeqd"_n, ""_n,                // $74-$77
    ""_n, ""_n, ""_n, ""_n, ""_n, ""_n, ""_n, ""_n,                     // $78-$7F
};
// Indexed by opcode minus $D0: $FE is entry 46, "paddd". Many blanks belong to opcodes that the
// two-byte list sends to the SSE table, such as $D7 and $DA, so they have to stay to keep the
// distances.
constexpr std::array<Name, 48> MmxD0Names = {
    ""_n, "psrlw"_n, "psrld"_n, "psrlq"_n, ""_n, "pmullw"_n, ""_n, ""_n,             // $D0-$D7
    "psubusb"_n, "psubusw"_n, ""_n, "pand"_n, "paddusb"_n, "paddusw"_n, ""_n, "pandn"_n,  // $D8-$DF
    ""_n, "psraw"_n, "psrad"_n, ""_n, ""_n, "pmulhw"_n, ""_n, ""_n,                  // $E0-$E7
    "psubsb"_n, "psubsw"_n, ""_n, "por"_n, "paddsb"_n, "paddsw"_n, ""_n, "pxor"_n,   // $E8-$EF
    ""_n, "psllw"_n, "pslld"_n, "psllq"_n, ""_n, "pmaddwd"_n, ""_n, ""_n,            // $F0-$F7
    "psubb"_n, "psubw"_n, "psubd"_n, ""_n, "paddb"_n, "paddw"_n, "paddd"_n, ""_n,    // $F8-$FF ($FB is empty)
};

// Sorted by opcode, with a run of entries where one opcode has several instructions: $18 and $AE
// go by the reg field, $C2 by the predicate byte. Predicate 2 is entry 42 + 2 = 44, "cmpleps". The
// last entry of each run takes the values left over, except in $AE, where reg 7 follows it. The
// second name is mostly the scalar form, but for $12 and $16 it is the register-to-register move.
// A row added in the middle shifts the positions behind it.
const std::array<LOOKUP, 66> SseTable = {{
    {0x10, kSseXmm, 0, 0, "movups"_n, "movss"_n, "Move unaligned parallel scalar"},                              // 0
    {0x11, kSseXmmStore, 0, 0, "movups"_n, "movss"_n, ""},                                                       // 1
    {0x12, kSseXmm, 0, 0, "movlps"_n, "movhlps"_n, ""},                                                          // 2
    {0x13, kSseXmmStore, 0, 0, "movlps"_n, "movlps"_n, ""},                                                      // 3
    {0x14, kSseXmm, 0, 0, "unpcklps"_n, "unpcklps"_n, ""},                                                       // 4
    {0x15, kSseXmm, 0, 0, "unpckhps"_n, "unpckhps"_n, ""},                                                       // 5
    {0x16, kSseXmm, 0, 0, "movhps"_n, "movlhps"_n, ""},                                                          // 6
    {0x17, kSseXmmStore, 0, 0, "movhps"_n, "movhps"_n, ""},                                                      // 7
    {0x18, kSsePrefetch, 0, 0, "prefetchnta"_n, "prefetchnta"_n, "Prefetch non-tagged (uncached) aligned"},      // 8: reg 0
    {0x18, kSsePrefetch, 0, 0, "prefetcht0"_n, "prefetcht0"_n, ""},                                              // 9: reg 1
    {0x18, kSsePrefetch, 0, 0, "prefetcht1"_n, "prefetcht1"_n, ""},                                              // 10: reg 2
    {0x18, kSsePrefetch, 0, 0, "prefetcht2"_n, "prefetcht2"_n, ""},                                              // 11: reg 3
    {0x18, kSsePrefetch, 0, 0, "prefetch??"_n, "prefetch??"_n, ""},                                              // 12: reg 4-7
    {0x28, kSseXmm, 0, 0, "movaps"_n, "movaps"_n, ""},                                                           // 13
    {0x29, kSseXmmStore, 0, 0, "movaps"_n, "movaps"_n, ""},                                                      // 14
    {0x2A, kSseToXmm, 0, 0, "cvtpi2ps"_n, "cvtsi2ss"_n, "Convert parallel int to parallel scalar"},              // 15
    {0x2B, kSseXmmStore, 0, 0, "movntps"_n, "movntps"_n, ""},                                                    // 16
    {0x2C, kSseFromXmm, 0, 0, "cvttps2pi"_n, "cvttss2si"_n, ""},                                                 // 17
    {0x2D, kSseFromXmm, 0, 0, "cvtps2pi"_n, "cvtss2si"_n, ""},                                                   // 18
    {0x2E, kSseXmm, 0, 0, "ucomiss"_n, "ucomiss"_n, ""},                                                         // 19
    {0x2F, kSseXmm, 0, 0, "comiss"_n, "comiss"_n, ""},                                                           // 20
    {0x50, kSseGeneralXmm, 0, 0, "movmskps"_n, "movmskps"_n, ""},                                                // 21
    {0x51, kSseXmm, 0, 0, "sqrtps"_n, "sqrtss"_n, ""},                                                           // 22
    {0x52, kSseXmm, 0, 0, "rsqrtps"_n, "rsqrtss"_n, ""},                                                         // 23
    {0x53, kSseXmm, 0, 0, "rcpps"_n, "rcpss"_n, ""},                                                             // 24
    {0x54, kSseXmm, 0, 0, "andps"_n, "andps"_n, ""},                                                             // 25
    {0x55, kSseXmm, 0, 0, "andnps"_n, "andnps"_n, ""},                                                           // 26
    {0x56, kSseXmm, 0, 0, "orps"_n, "orps"_n, ""},                                                               // 27
    {0x57, kSseXmm, 0, 0, "xorps"_n, "xorps"_n, ""},                                                             // 28
    {0x58, kSseXmm, 0, 0, "addps"_n, "addss"_n, ""},                                                             // 29
    {0x59, kSseXmm, 0, 0, "mulps"_n, "mulss"_n, ""},                                                             // 30
    {0x5C, kSseXmm, 0, 0, "subps"_n, "subss"_n, ""},                                                             // 31
    {0x5D, kSseXmm, 0, 0, "minps"_n, "minss"_n, ""},                                                             // 32
    {0x5E, kSseXmm, 0, 0, "divps"_n, "divss"_n, ""},                                                             // 33
    {0x5F, kSseXmm, 0, 0, "maxps"_n, "maxss"_n, ""},                                                             // 34
    {0x70, kSseMmxImm, 0, 0, "pshufw"_n, "pshufw"_n, ""},                                                        // 35
    {0xAE, kSseStateGroup, 0, 0, "fxsave"_n, "fxsave"_n, "Fast Extended Save"},                                  // 36: reg 0
    {0xAE, kSseStateGroup, 0, 0, "fxrstor"_n, "fxrstor"_n, ""},                                                  // 37: reg 1
    {0xAE, kSseStateGroup, 0, 0, "ldmxcsr"_n, "ldmxcsr"_n, "LoaD Multimedia eXtended Control/Status Register"},  // 38: reg 2
    {0xAE, kSseStateGroup, 0, 0, "stmxcsr"_n, "stmxcsr"_n, ""},                                                  // 39: reg 3
    {0xAE, kSseStateGroup, 0, 0, "fxsave??"_n, "fxsave??"_n, ""},                                                // 40: reg 4-6
    {0xAE, kSseStateGroup, 0, 0, "sfence"_n, "sfence"_n, ""},                                                    // 41: reg 7
    {0xC2, kSseCompare, 0, 0, "cmpeqps"_n, "cmpeqss"_n, "Compare Equal parallel scalar"},                        // 42: predicate 0
    {0xC2, kSseCompare, 0, 0, "cmpltps"_n, "cmpltss"_n, ""},                                                     // 43
    {0xC2, kSseCompare, 0, 0, "cmpleps"_n, "cmpless"_n, ""},                                                     // 44
    {0xC2, kSseCompare, 0, 0, "cmpunordps"_n, "cmpunordss"_n, ""},                                               // 45
    {0xC2, kSseCompare, 0, 0, "cmpneqps"_n, "cmpneqss"_n, ""},                                                   // 46
    {0xC2, kSseCompare, 0, 0, "cmpnltps"_n, "cmpnltss"_n, ""},                                                   // 47
    {0xC2, kSseCompare, 0, 0, "cmpnleps"_n, "cmpnless"_n, ""},                                                   // 48
    {0xC2, kSseCompare, 0, 0, "cmpordps"_n, "cmpordss"_n, ""},                                                   // 49: predicate 7
    {0xC2, kSseCompare, 0, 0, "cmp??ps"_n, "cmp??ss"_n, ""},                                                     // 50: predicate 8 and above
    {0xC4, kSseMmxGeneralImm, 0, 0, "pinsrw"_n, "pinsrw"_n, ""},                                                 // 51
    {0xC5, kSseGeneralMmxImm, 0, 0, "pextrw"_n, "pextrw"_n, ""},                                                 // 52
    {0xC6, kSseXmmImm, 0, 0, "shufps"_n, "shufps"_n, ""},                                                        // 53
    {0xD7, kSseGeneralMmx, 0, 0, "pmovmskb"_n, "pmovmskb"_n, ""},                                                // 54
    {0xDA, kSseMmx, 0, 0, "pminub"_n, "pminub"_n, ""},                                                           // 55
    {0xDE, kSseMmx, 0, 0, "pmaxub"_n, "pmaxub"_n, ""},                                                           // 56
    {0xE0, kSseMmx, 0, 0, "pavgb"_n, "pavgb"_n, "Average byte parallel int (non sign specific)"},                // 57
    {0xE3, kSseMmx, 0, 0, "pavgw"_n, "pavgw"_n, ""},                                                             // 58
    {0xE4, kSseMmx, 0, 0, "pmulhuw"_n, "pmulhuw"_n, ""},                                                         // 59
    {0xE7, kSseMmxStore, 0, 0, "movntq"_n, "movntq"_n, ""},                                                      // 60
    {0xEA, kSseMmx, 0, 0, "pminsw"_n, "pminsw"_n, ""},                                                           // 61
    {0xEE, kSseMmx, 0, 0, "pmaxsw"_n, "pmaxsw"_n, ""},                                                           // 62
    {0xF6, kSseMmx, 0, 0, "psadbw"_n, "psadbw"_n, ""},                                                           // 63
    {0xF7, kSseMmx, 0, 0, "maskmovq"_n, "maskmovq"_n, ""},                                                       // 64
    {0x00, kSseXmm, 0, 0, "???"_n, "???"_n, ""},                                                                 // 65: end of table
}};

// Keyed by the suffix byte that follows the operands of $0F $0F. The keys are in no numeric order,
// so the table has to be searched from the front and not halved. The closing key of -1 equals no
// byte from 0 to 255, which lets a search end there with a text for unknown suffixes.
const std::array<CODESTR, 20> ThreeDNowTable = {{
    {0xBF, "pavgusb"_n},        // shown as stored
    {0x9E, "pfaddinst:"_n},
    {0x9A, "pfsubinst:"_n},
    {0xAA, "pfsubrinst:"_n},
    {0xAE, "pfaccinst:"_n},
    {0x90, "pfcmpgeinst:"_n},
    {0xA0, "pfcmpgtinst:"_n},
    {0xB0, "pfcmpeqinst:"_n},
    {0x94, "pfmininst:"_n},
    {0xA4, "pfmaxinst:"_n},
    {0x0D, "pi2fdinst:"_n},
    {0x1D, "pf2idinst:"_n},
    {0x96, "pfrcpinst:"_n},
    {0x97, "pfrsqrtinst:"_n},
    {0xB4, "pfmulinst:"_n},
    {0xA6, "pfrcpit1inst:"_n},
    {0xA7, "pfrsqit1inst:"_n},
    {0xB6, "pfrcpit2inst:"_n},
    {0xB7, "pfmulhrwinst:"_n},
    {-1, "???inst:"_n},         // end of table
}};

// By the reg field of the ModRM byte. Slots 4 to 7 run fsub, fsubr, fdiv, fdivr; compare
// FpuDCRegNames, where each pair is turned round.
constexpr std::array<Name, 8> FpuD8Names = {"fadd"_n, "fmul"_n, "fcom"_n, "fcomp"_n, "fsub"_n, "fsubr"_n, "fdiv"_n, "fdivr"_n};
constexpr std::array<Name, 8> FpuD9MemNames = {"fld"_n, "?undef?"_n, "fst"_n, "fstp"_n, "fldenv"_n, "fldcw"_n, "fnstenv"_n, "fnstcw"_n};
// For ModRM bytes from $E0 up, where reg and r/m together choose an instruction without operands.
// The index is the byte minus $E0: $FE gives 30, "fsin". Smaller bytes must be kept out before
// subtracting.
constexpr std::array<Name, 32> FpuD9E0Names = {
    "fchs"_n, "fabs"_n, "?undef?"_n, "?undef?"_n, "ftst"_n, "fxam"_n, "?undef?"_n, "?undef?"_n,           // $E0-$E7
    "fld1"_n, "fldl2t"_n, "fldl2e"_n, "fldpi"_n, "fldlg2"_n, "fldln2"_n, "fldz"_n, "?undef?"_n,           // $E8-$EF
    "f2xm1"_n, "fyl2x"_n, "fptan"_n, "fpatan"_n, "fxtract"_n, "fprem1"_n, "fdecstp"_n, "fincstp"_n,       // $F0-$F7
    "fprem"_n, "fyl2xp1"_n, "fsqrt"_n, "fsincos"_n, "frndint"_n, "fscale"_n, "fsin"_n, "fcos"_n,          // $F8-$FF
};
// The integer counterparts of FpuD8Names in the same order. On the x87 both $DA and $DE use them
// for memory operands, with 32-bit and 16-bit integers.
constexpr std::array<Name, 8> FpuIntMemNames = {"fiadd"_n, "fimul"_n, "ficom"_n, "ficomp"_n, "fisub"_n, "fisubr"_n, "fidiv"_n, "fidivr"_n};
constexpr std::array<Name, 8> FpuDERegNames = {"faddp"_n, "fmulp"_n, "fcomp"_n, "?undef?"_n, "fsubrp"_n, "fsubp"_n, "fdivrp"_n, "fdivp"_n};
// Has "fcompp" in slot 3, where the table above has "?undef?". On the x87 that instruction is the
// single encoding $DE $D9, which is reg 3 with r/m 1.
constexpr std::array<Name, 8> FpuDE1Names = {"fadd"_n, "fmul"_n, "?undef?"_n, "fcompp"_n, "fsubr"_n, "fsubp"_n, "fdivrp"_n, "fdivp"_n};
// Slots 5 and 7 are the 80-bit real load and store, among 32-bit integer operations, so the size
// of the operand cannot be taken from the opcode alone.
constexpr std::array<Name, 8> FpuDBMemNames = {"fild"_n, "?undef?"_n, "fist"_n, "fistp"_n, "?undef?"_n, "fld"_n, "?undef?"_n, "fstp"_n};
// Five entries only, for ModRM bytes $E0 to $E4: $E3 is entry 3, "fninit". Unlike the tables of
// eight, it cannot take an unchecked three-bit index.
constexpr std::array<Name, 5> FpuDBE0Names = {"fneni"_n, "fndisi"_n, "fnclex"_n, "fninit"_n, "fsetpm"_n};
// The subtract and divide pairs are swapped against FpuD8Names because the destination here is
// st(i) and not st(0). One table cannot serve both.
constexpr std::array<Name, 8> FpuDCRegNames = {"fadd"_n, "fmul"_n, "fcom"_n, "fcomp"_n, "fsubr"_n, "fsub"_n, "fdivr"_n, "fdiv"_n};
constexpr std::array<Name, 8> FpuDDMemNames = {"fld"_n, "?undef?"_n, "fst"_n, "fstp"_n, "frstor"_n, "?undef?"_n, "fnsave"_n, "fnstsw"_n};
constexpr std::array<Name, 8> FpuDDRegNames = {"ffree"_n, "fxch"_n, "fst"_n, "fstp"_n, "fucom"_n, "fucomp"_n, "?undef?"_n, "?undef?"_n};
// fild and fistp stand twice: slots 0 and 3 are the 16-bit forms, 5 and 7 the 64-bit ones. The
// text alone does not tell them apart, so the size text has to come from the slot.
constexpr std::array<Name, 8> FpuDFMemNames = {"fild"_n, "?undef?"_n, "fist"_n, "fistp"_n, "fbld"_n, "fild"_n, "fbstp"_n, "fistp"_n};
// Slot 4 is the register form of fnstsw, which stores the status word in ax; its memory form is
// slot 7 of FpuDDMemNames.
constexpr std::array<Name, 8> FpuDFRegNames = {"ffree"_n, "fxch"_n, "fst"_n, "fstp"_n, "fnstsw"_n, "?undef?"_n, "?undef?"_n, "?undef?"_n};

}  // namespace peview::opcodes
