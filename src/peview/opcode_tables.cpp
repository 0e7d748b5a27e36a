/*
 * Encodes the x86 instruction map as compile-time data in two stages. Hand-written rows, each
 * covering a range of opcodes, are spread by IndexRows into 256-entry pointer tables, so that an
 * opcode byte finds its row by plain indexing. MakeFastRow then flattens each indexed row into a
 * FastRow, with operand order, register names, size text and byte length already worked out for
 * 16-bit and 32-bit operands. Rows it cannot express this way are marked for the general path. The
 * definitions depend on each other in that order: rows, indexes, fast rows. The name tables around
 * them are looked up by bit fields of the instruction, so the position of an entry is its meaning.
 */
#include "peview/opcode_tables.h"

namespace peview::opcodes {

// The position is the three-bit register number of the encoding, so 5 is ebp, bp or ch.
// RegistersOf swaps one of the three general register tables for another under the same index,
// which works only while they stay parallel.
constexpr std::array<Name, 8> Reg32Names = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"};
constexpr std::array<Name, 8> Reg16Names = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
// Numbers 4 to 7 are the high bytes of the first four registers, not parts of esp to edi: number 4
// is "ah" here and "esp" in the 32-bit table.
constexpr std::array<Name, 8> Reg8Names = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
// The processor has six segment registers, es to gs. The last two entries give a three-bit field
// holding 6 or 7 a text as well, so the field can index the table unchecked.
constexpr std::array<Name, 8> SegRegNames = {"es", "cs", "ss", "ds", "fs", "gs", "hs", "is"};
constexpr std::array<Name, 8> MmxRegNames = {"mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"};
constexpr std::array<Name, 8> XmmRegNames = {"xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"};
// The order is that of the reg field in the group 0x80 to 0x83, and also of bits 3 to 5 in the
// opcodes below 0x40: 0x28 >> 3 is 5, "sub".
constexpr std::array<Name, 8> AluNames = {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"};
// Indexed by the low four bits of the opcode, the same for short and near jumps: 0x74 and 0x0F
// 0x84 both give 4, "jz". Each odd entry is the opposite condition of the even one before it.
constexpr std::array<Name, 16> JccNames = {"jo", "jno", "jb", "jnb", "jz", "jnz", "jna", "ja",
                                       "js", "jns", "jp", "jnp", "jl", "jnl", "jng", "jg"};
// Entry n must test the same condition as entry n of JccNames, because both are indexed by the
// same four condition bits.
constexpr std::array<Name, 16> SetccNames = {"seto", "setno", "setb", "setnb", "setz", "setnz", "setna", "seta",
                                         "sets", "setns", "setp", "setnp", "setl", "setnl", "setng", "setg"};
// Indexed by the reg field. Encoding 6 is an alias of shl, which is why "sal" has a place of its
// own apart from entry 4.
constexpr std::array<Name, 8> ShiftNames = {"rol", "ror", "rcl", "rcr", "shl", "shr", "sal", "sar"};
// Entry 1 is a text, not a null pointer, so the null test at the end of MakeFastRow does not catch
// it. The 0xFE mask of the kGroup3 case sends it to the general path.
constexpr std::array<Name, 8> Group3Names = {"test", "?undef?", "not", "neg", "mul", "imul", "div", "idiv"};
// Indexed by the r/m field under 16-bit addressing. With mod 0, r/m 6 means a bare 16-bit address
// in the x86 encoding, so "[bp]" fits that entry only when a displacement follows.
constexpr std::array<Name, 8> ModRm16Names = {"[bx+si]", "[bx+di]", "[bp+si]", "[bp+di]",
                                          "[si]",    "[di]",    "[bp]",    "[bx]"};
// In the 32-bit encoding r/m 4 announces a scale-index-base byte and r/m 5 with mod 0 is a bare
// 32-bit address, so "[esp]" and "[ebp]" cannot be taken from the r/m field without those checks.
constexpr std::array<Name, 8> Base32Names = {"[eax]", "[ecx]", "[edx]", "[ebx]", "[esp]", "[ebp]", "[esi]", "[edi]"};
// By size kind; entries 6 and 7 are the "byte ptr " and "word ptr " that size kinds 0 and 1 resolve to.
constexpr std::array<Name, 8> PtrSizeNames = {"",          "",          "dword ptr ", "qword ptr ",
                                          "tbyte ptr ", "fword ptr ", "byte ptr ",  "word ptr "};
// Four digits and the terminating zero, hence the size of five. The two-bit scale field is the
// index: scale 3 gives '8', which is 1 << 3.
const char ScaleDigits[5] = "1248";
// The position is the opcode less 0xA4, plus 12 for 16-bit operands: 0xAB gives 7, "stosd", or 19,
// "stosw". Entries 4 and 5 of each half are empty because 0xA8 and 0xA9 are the accumulator forms
// of test, not string operations.
constexpr std::array<Name, 24> StringOpNames = {
    // 32-bit half
    "movsb", "movsd", "cmpsb", "cmpsd", "", "", "stosb", "stosd", "lodsb", "lodsd", "scasb", "scasd",
    // 16-bit half
    "movsb", "movsw", "cmpsb", "cmpsw", "", "", "stosb", "stosw", "lodsb", "lodsw", "scasb", "scasw"};
constexpr std::array<Name, 8> StNames = {"st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"};
// Control, debug and test registers each get eight names, though processors do not implement every
// number, so that a three-bit register field always has an entry.
constexpr std::array<Name, 8> CrNames = {"cr0", "cr1", "cr2", "cr3", "cr4", "cr5", "cr6", "cr7"};
constexpr std::array<Name, 8> DrNames = {"dr0", "dr1", "dr2", "dr3", "dr4", "dr5", "dr6", "dr7"};
constexpr std::array<Name, 8> TrNames = {"tr0", "tr1", "tr2", "tr3", "tr4", "tr5", "tr6", "tr7"};

namespace {

using F = OpForm;

// Builds a row for the opcodes first to last, both included. The name stays null for forms that
// find their mnemonic elsewhere, such as kJccShort or kShift. Optional parts are chained on with
// A, B, C, N16 and Arg, and MakeFastRow reads a null in name16, b or comment as "not given". It
// must stay constexpr, or the tables could not be built at compile time.
constexpr OpcodeRow R(uint8_t first, uint8_t last, OpForm form, Name name = nullptr) {
    OpcodeRow r;
    r.first = first;
    r.last = last;
    r.form = form;
    r.name = name;
    return r;
}
// The type of the second argument selects this overload. A single opcode becomes a range whose
// ends are equal, so IndexRows needs no special case for it.
constexpr OpcodeRow R(uint8_t op, OpForm form, Name name = nullptr) { return R(op, op, form, name); }

// The one-byte map, in the order of Intel's opcode map.
constexpr OpcodeRow kOneByteRows[] = {
    R(0x00, 0x05, F::kAlu, "add"),                 // the eight ALU rows
    R(0x08, 0x0D, F::kAlu, "or"),
    R(0x10, 0x15, F::kAlu, "adc"),
    R(0x18, 0x1D, F::kAlu, "sbb"),
    R(0x20, 0x25, F::kAlu, "and"),
    R(0x28, 0x2D, F::kAlu, "sub"),
    R(0x30, 0x35, F::kAlu, "xor"),
    R(0x38, 0x3D, F::kAlu, "cmp"),
    R(0x06, F::kFixed, "push").A("es"),            // push segment register
    R(0x0E, F::kFixed, "push").A("cs"),
    R(0x16, F::kFixed, "push").A("ss"),
    R(0x1E, F::kFixed, "push").A("ds"),
    R(0x07, F::kFixed, "pop").A("es"),             // pop segment register
    R(0x17, F::kFixed, "pop").A("ss"),
    R(0x1F, F::kFixed, "pop").A("ds"),
    R(0x0F, F::kTwoByte),                          // the two-byte map
    R(0x26, F::kNone, "es:"),                      // segment prefixes, reached only as a sixth prefix
    R(0x2E, F::kNone, "cs:"),
    R(0x36, F::kNone, "ss:"),
    R(0x3E, F::kNone, "ds:"),
    R(0x64, F::kNone, "fs:"),
    R(0x65, F::kNone, "gs:"),
    R(0x66, F::kNone, "opsize32"),                 // size prefixes, likewise
    R(0x67, F::kNone, "adsize32"),
    R(0x27, F::kNone, "daa"),                      // decimal adjust
    R(0x2F, F::kNone, "das"),
    R(0x37, F::kNone, "aaa"),
    R(0x3F, F::kNone, "aas"),
    R(0x40, 0x47, F::kRegLow3, "inc"),             // register in the low three bits
    R(0x48, 0x4F, F::kRegLow3, "dec"),
    R(0x50, 0x57, F::kRegLow3, "push"),
    R(0x58, 0x5F, F::kRegLow3, "pop"),
    R(0x60, F::kNone, "pushad").N16("pusha").C("push eax,ecx,edx,ebx,esp,ebp,esi,edi",
                                               "push ax,cx,dx,bx,sp,bp,si,di"),
    R(0x61, F::kNone, "popad").N16("popa").C("pop edi,esi,ebp,---,ebx,edx,ecx,eax",
                                             "pop di,si,bp,--,bx,dx,cx,ax"),
    R(0x62, F::kRegRmW1, "bound"),
    R(0x63, F::kRmRegW1, "arpl"),
    R(0x68, F::kImmBySize, "push"),
    R(0x69, F::kImulImm, "imul"),
    R(0x6A, F::kSignedImm8, "push"),
    R(0x6B, F::kImulImm8, "imul"),
    R(0x6C, F::kNone, "insb"),                     // port string operations
    R(0x6D, F::kNone, "insw"),
    R(0x6E, F::kNone, "outsb"),
    R(0x6F, F::kNone, "outsw"),
    R(0x70, 0x7F, F::kJccShort),                   // jcc short
    R(0x80, F::kGroup1).Arg(kImmByte),             // ALU r/m, immediate
    R(0x81, F::kGroup1).Arg(kImmBySizeKind),
    R(0x82, F::kGroup1).Arg(kImmByte),
    R(0x83, F::kGroup1).Arg(kImmSignedByte),
    R(0x84, 0x85, F::kRegRm, "test"),
    R(0x86, 0x87, F::kRegRm, "xchg"),
    R(0x88, 0x89, F::kRmReg, "mov"),
    R(0x8A, 0x8B, F::kRegRm, "mov"),
    R(0x8C, F::kRmSeg, "mov"),
    R(0x8D, F::kRegRmW1, "lea"),
    R(0x8E, F::kSegRm, "mov"),
    R(0x8F, F::kRmW1, "pop"),
    R(0x90, F::kNone, "nop"),
    R(0x91, 0x97, F::kAccRegLow3, "xchg"),
    R(0x98, F::kNone, "cbw"),                      // also with 32-bit size
    R(0x99, F::kNone, "cdq").N16("cwd"),
    R(0x9A, F::kFarPointer, "call"),
    R(0x9B, F::kNone, "wait"),
    R(0x9C, F::kNone, "pushfd").N16("pushf"),
    R(0x9D, F::kNone, "popfd").N16("popf"),
    R(0x9E, F::kNone, "sahf"),
    R(0x9F, F::kNone, "lahf"),
    R(0xA0, 0xA1, F::kMoffsLoad, "mov"),           // al / acc, [moffs]
    R(0xA2, 0xA3, F::kMoffsStore, "mov"),          // [moffs], al / acc
    R(0xA4, 0xA7, F::kStringOp),                   // movs, cmps
    R(0xAA, 0xAF, F::kStringOpSeg),                // stos, lods, scas
    R(0xA8, 0xA9, F::kAccImm, "test"),
    R(0xB0, 0xB7, F::kReg8Imm8, "mov"),
    R(0xB8, 0xBF, F::kRegImm, "mov"),
    R(0xC0, 0xC1, F::kShift),                      // shift by imm8
    R(0xD0, 0xD1, F::kShift).B("1"),               // shift by one
    R(0xD2, 0xD3, F::kShift).B("cl"),              // shift by cl
    R(0xC2, F::kImm16, "ret"),
    R(0xC3, F::kNone, "ret"),
    R(0xC4, F::kLoadFar, "les"),
    R(0xC5, F::kLoadFar, "lds"),
    R(0xC6, 0xC7, F::kMovRmImm, "mov"),
    R(0xC8, F::kImm16Imm8, "enter"),
    R(0xC9, F::kNone, "leave"),
    R(0xCA, F::kImm16, "retf"),
    R(0xCB, F::kNone, "retf"),
    R(0xCC, F::kFixed, "int").A("3"),
    R(0xCD, F::kImm8, "int"),
    R(0xCE, F::kNone, "into"),
    R(0xCF, F::kNone, "iret"),
    R(0xD4, F::kAsciiAdjust, "aam").C("AH=AL/N;AL=AL%N"),
    R(0xD5, F::kAsciiAdjust, "aad").C("AL=(AH*N)+AL;AH=0"),
    R(0xD6, F::kNone, "setalc").C("set AL to carry(cy->AL)"),
    R(0xD7, F::kNone, "xlat"),
    R(0xD8, 0xDF, F::kFpu),                        // the x87 map
    R(0xE0, F::kShortTarget, "loopnz"),
    R(0xE1, F::kShortTarget, "loopz"),
    R(0xE2, F::kShortTarget, "loop"),
    R(0xE3, F::kShortTarget, "jcxz"),
    R(0xE4, F::kPortImm, "in").A("al"),            // the port's register is ax whatever the size
    R(0xE5, F::kPortImm, "in").A("ax"),
    R(0xE6, F::kPortImm, "out").B("al"),
    R(0xE7, F::kPortImm, "out").B("ax"),
    R(0xE8, F::kNearTarget, "call"),
    R(0xE9, F::kNearTarget, "jmp"),
    R(0xEA, F::kFarPointer, "jmp"),
    R(0xEB, F::kJmpShort, "jmp"),
    R(0xEC, F::kFixed, "in").A("al").B("dx"),
    R(0xED, F::kFixed, "in").A("ax").B("dx"),
    R(0xEE, F::kFixed, "out").A("dx").B("al"),
    R(0xEF, F::kFixed, "out").A("dx").B("ax"),
    R(0xF0, F::kNone, "lock"),                     // a line of its own
    R(0xF1, F::kNone, "icebp").C("(386+) int 1h  (AMD386SXLV) SMI"),
    R(0xF2, F::kRepeat, "repne"),
    R(0xF3, F::kRepeat, "rep"),
    R(0xF4, F::kNone, "hlt"),
    R(0xF5, F::kNone, "cmc"),
    R(0xF6, 0xF7, F::kGroup3),
    R(0xF8, F::kNone, "clc"),
    R(0xF9, F::kNone, "stc"),
    R(0xFA, F::kNone, "cli"),
    R(0xFB, F::kNone, "sti"),
    R(0xFC, F::kNone, "cld"),
    R(0xFD, F::kNone, "std"),
    R(0xFE, F::kGroup4),                           // inc / dec r/m8
    R(0xFF, F::kGroup5),                           // inc, dec, call, jmp, push r/m
};

// The two-byte map (after $0F).
constexpr OpcodeRow kTwoByteRows[] = {
    R(0x00, F::kGroup0F00),
    R(0x01, F::kGroup0F01),
    R(0x02, F::kRegRmW1, "lar"),
    R(0x03, F::kRegRmW1, "lsl"),
    R(0x05, F::kNone, "loadall").C("load registers from 0:800 (286 only)"),
    R(0x06, F::kNone, "clts"),
    R(0x07, F::kNone, "loadall").C("load registers from es:edi (386/486)"),
    R(0x08, F::kNone, "invd"),
    R(0x09, F::kNone, "wbinvd"),
    R(0x0D, F::kPrefetch3DNow).C("3DNow!"),        // prefetch / prefetchw
    R(0x0E, F::kNone, "femms").C("3DNow!"),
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
    R(0x20, F::kMovFromCr, "mov").Arg(kCr),        // mov r32, crN
    R(0x21, F::kMovFromCr, "mov").Arg(kDr),
    R(0x24, F::kMovFromCr, "mov").Arg(kTr),
    R(0x22, F::kMovToCr, "mov").Arg(kCr),          // mov crN, r32
    R(0x23, F::kMovToCr, "mov").Arg(kDr),
    R(0x26, F::kMovToCr, "mov").Arg(kTr),
    R(0x30, F::kNone, "wrmsr"),
    R(0x31, F::kNone, "rdtsc").C("read time stamp counter into edx:eax"),
    R(0x32, F::kNone, "rdmsr").C("read model specific register"),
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
    R(0x77, F::kNone, "emms"),
    R(0x80, 0x8F, F::kJccNear),                    // jcc near
    R(0x90, 0x9F, F::kSetcc),
    R(0xA0, F::kFixed, "push").A("fs"),
    R(0xA1, F::kFixed, "pop").A("fs"),
    R(0xA8, F::kFixed, "push").A("gs"),
    R(0xA9, F::kFixed, "pop").A("gs"),
    R(0xA2, F::kNone, "cpuid"),
    R(0xA3, F::kRmRegW1, "bt"),
    R(0xAB, F::kRmRegW1, "bts"),
    R(0xB3, F::kRmRegW1, "btr"),
    R(0xBB, F::kRmRegW1, "btc"),
    R(0xA4, F::kShiftDouble, "shld"),              // by imm8
    R(0xAC, F::kShiftDouble, "shrd"),
    R(0xA5, F::kShiftDouble, "shld").B("cl"),      // by cl
    R(0xAD, F::kShiftDouble, "shrd").B("cl"),
    R(0xA6, 0xA7, F::kCmpxchg, "cmpxchg"),         // the early 486 encoding
    R(0xB0, 0xB1, F::kCmpxchg, "cmpxchg"),
    R(0xAA, F::kNone, "rsm").C("resume from SMI"),
    R(0xAF, F::kRegRmW1, "imul"),
    R(0xB2, F::kRegRmW1, "lss"),
    R(0xB4, F::kRegRmW1, "lfs"),
    R(0xB5, F::kRegRmW1, "lgs"),
    R(0xB6, 0xB7, F::kMovx, "movzx"),
    R(0xBE, 0xBF, F::kMovx, "movsx"),
    R(0xBA, F::kGroupBA),                          // bt ... btc r/m, imm8
    R(0xBC, F::kRegRmW1, "bsf"),
    R(0xBD, F::kRegRmW1, "bsr"),
    R(0xC0, 0xC1, F::kXadd, "xadd"),
    R(0xC7, F::kCmpxchg8b, "cmpxchg8b"),
    R(0xC8, 0xCF, F::kBswap, "bswap"),
};

// Stands in for opcodes that no list mentions, such as 0x0F 0x04. Its range is not used for
// filling; IndexRows places its address directly. It needs static storage because the index tables
// keep that address.
constexpr OpcodeRow kUndefinedRow = R(0x00, 0xFF, F::kUndefined, kUndef);

// The rows by opcode, filled at compile time from the lists.
constexpr std::array<const OpcodeRow*, 256> IndexRows(std::span<const OpcodeRow> list) {
    // The result holds pointers into the list, not copies, so the list must outlive the table.
    // Both callers pass arrays at namespace scope.
    std::array<const OpcodeRow*, 256> rows{};
    // Filling first lets the lists leave gaps, and it guarantees that no entry is null: FastRows
    // dereferences all 256 without a test.
    rows.fill(&kUndefinedRow);
    for (const auto& row : list) {
        // The counter is an int on purpose: a uint8_t would wrap from 0xFF to 0 and the loop would
        // not end for a row whose last opcode is 0xFF. If two rows claimed the same opcode, the
        // later one in the list would win without any message.
        for (int op = row.first; op <= row.last; ++op) rows[static_cast<size_t>(op)] = &row;
    }
    return rows;
}

}  // namespace

// Evaluated by the compiler, so there is no start-up cost and no dependence on the order in which
// static objects are initialised. Several entries can share a row: 0x40 to 0x47 all point to the
// one "inc" row.
constexpr std::array<const OpcodeRow*, 256> kOneByteIndex = IndexRows(kOneByteRows);
constexpr std::array<const OpcodeRow*, 256> kTwoByteIndex = IndexRows(kTwoByteRows);

// Gives the rows as written, one per range and without the undefined opcodes, where the index has
// one entry per byte. The rows are not sorted by opcode, so a caller must not search them by
// halves or take a neighbour for the next opcode.
std::span<const OpcodeRow> OneByteRows() { return kOneByteRows; }
std::span<const OpcodeRow> TwoByteRows() { return kTwoByteRows; }

// Indexed by the reg field of the ModRM byte. MakeFastRow has no case for this form or for
// kGroup0F01, so these names are not copied into any fast row.
constexpr std::array<Name, 8> Group0F00Names = {"sldt", "str", "lldt", "ltr", "verr", "verw", "?undef?", "?undef?"};
constexpr std::array<Name, 8> Group0F01Names = {"sgdt", "sidt", "lgdt", "lidt", "smsw", "?undef?", "lmsw", "invlpg"};
// A null, unlike the text "?undef?" in the tables above, is a signal: MakeFastRow turns each one
// into a bit of generalRegs. With reg 2 to 7 null, the mask for 0xFE becomes 0xFC.
constexpr std::array<Name, 8> Group4Names = {"inc", "dec", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// The second "call" and the second "jmp" are the far forms, reg 3 and 5, told apart by dwordRegs
// in MakeFastRow. Only reg 7 is null, which gives a mask of 0x80.
constexpr std::array<Name, 8> Group5Names = {"inc", "dec", "call", "call", "jmp", "jmp", "push", nullptr};

namespace {

// The size text of a memory r/m operand of general registers, as the general path resolves it.
constexpr uint8_t RmSizeText(SizeKind kind, int w, int operand32) {
    // Settles the size text once per opcode and operand size, so the result depends only on the
    // table row and not on the ModRM byte.
    switch (kind) {
        // Only a full-size 32-bit operand gets a text: opcode 0x8B yields kSizeDword with 32-bit
        // operands, while 0x8A, or 0x8B with 16-bit operands, yields none.
        case kSizeFull: return (w == 1 && operand32) ? kSizeDword : kSizeNone;
        // Here each width is named. An instruction like inc on memory has no register operand to
        // show the width: 0xFE gives byte, 0xFF gives dword or word.
        case kSizeByW: return w == 0 ? kSizeByte : (operand32 ? kSizeDword : kSizeWord);
        // A fixed kind passes through whatever the operand size, as kSizeQword does for cmpxchg8b.
        default: return kind;
    }
}

// A width bit of 0 selects the byte registers whatever the operand size, since the size prefix
// does not affect byte instructions. Only w = 1 looks at operand32. The pointer leads into a
// static table, so a fast row may keep it.
constexpr const Name* RegistersOf(int w, int operand32) {
    return w == 0 ? Reg8Names.data() : operand32 ? Reg32Names.data() : Reg16Names.data();
}

// Bytes of a FastImm.
constexpr uint8_t kFastImmBytes[] = {0, 1, 1, 2, 4};

// The byte's class as a prefix.
constexpr PrefixClass PrefixOf(int byte) {
    // The lock byte 0xF0 and the repeat bytes 0xF2 and 0xF3 are not classed as prefixes here; they
    // have ordinary rows in the one-byte map and fall to the default.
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
    // The work has three steps. The switch turns the row's form into either a finished pattern or
    // a ModRM shape with a width and immediates; the block after it fills in the ModRM fields; the
    // last loop resolves names, size text and length for both operand sizes. A form still at
    // kGeneral after that means the fast path does not take the opcode.
    FastRow f;
    // Must come before the early return for rows with comments. After 0x0F the same byte values
    // are ordinary opcodes, for example 0x64, which is pcmpgtb, so the two-byte map sets no prefix
    // class.
    if (!twoByte) f.prefix = PrefixOf(opcode);
    if (row.comment) return f;  // the few rows with a comment stay on the general path
    const Name name = row.name;
    // Entry 0 is for 16-bit operands and entry 1 for 32-bit, the order used by all the pairs in a
    // FastRow. Opcode 0x99 gives "cwd" and "cdq"; without a 16-bit name both entries are the same.
    f.names = {twoByte || !row.name16 ? name : row.name16, name};
    // In many opcodes bit 0 is the width: 0x88 moves a byte, 0x89 a word or dword. Cases where
    // that bit belongs to something else must overwrite w.
    int w = opcode & 1;
    // A case either sets f.form itself or sets a shape and leaves the form to the block after the
    // switch. Doing neither leaves the opcode to the general path.
    RmShape shape = RmShape::kNone;
    SizeKind rmKind = kSizeFull;
    FastImm imm16 = kNoImm;
    FastImm imm32 = kNoImm;
    auto imm = [&](FastImm size16, FastImm size32) { imm16 = size16; imm32 = size32; };
    // A byte instruction has a one-byte immediate in both sizes, a full-size one two or four
    // bytes: 0x04 is followed by 1 byte, 0x05 by 2 or 4.
    auto immByW = [&] { w ? imm(kFastImm16, kFastImm32) : imm(kFastImm8, kFastImm8); };
    uint8_t generalRegs = 0;  // reg values the general path takes
    const Name* group = nullptr;        // mnemonics by the reg field
    // Takes the address of the member in the static row, not of the local copy `name`. The fast
    // row keeps this pointer, and one to a local would dangle after the return.
    const Name* oneName = &row.name;    // the one mnemonic of a ModRM row without a group
    switch (row.form) {
        case OpForm::kNone:
            // Prefix bytes pass here too, so they carry a prefix class and also a plain row that
            // can print their name.
            f.form = FF::kPlain;
            break;
        case OpForm::kFixed:
            f.form = FF::kPlain;
            f.a = row.a;
            // The two-byte rows of this form, push and pop of fs and gs, have one operand, so
            // nothing is lost by clearing the second.
            f.b = twoByte ? nullptr : row.b;
            break;
        case OpForm::kUndefined:
            if (twoByte) f.form = FF::kPlain;  // $0F xx: "UNDEF", two bytes
            break;
        case OpForm::kAlu:
            // Each ALU block uses the same six low-bit patterns: 0x29 (1) is sub r/m, reg; 0x2B
            // (3) is sub reg, r/m; 0x2D (5) is sub with the accumulator and an immediate.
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
            // The low bits are a register number here, so bit 0 says nothing about width: 0x40 is
            // inc eax although its bit 0 is clear.
            w = 1;
            // True for xchg, whose accumulator is printed before the register, and false for inc,
            // dec, push and pop.
            f.accFirst = row.form == OpForm::kAccRegLow3;
            break;
        case OpForm::kReg8Imm8:
            f.form = FF::kRegLow3Imm;
            // Forced to byte width because the low bits hold the register: 0xB5 is odd but loads
            // ch.
            w = 0;
            imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kRegImm:
            f.form = FF::kRegLow3Imm;
            // Forced to full width for the same reason: 0xB8 is even but loads eax or ax, with an
            // immediate of 4 or 2 bytes.
            w = 1;
            imm(kFastImm16, kFastImm32);
            break;
        case OpForm::kRegRm: shape = RmShape::kRegRm; break;
        // These instructions have no byte form, so an even opcode such as 0x62 must not select the
        // byte registers.
        case OpForm::kRegRmW1: shape = RmShape::kRegRm; w = 1; break;
        case OpForm::kImulImm: shape = RmShape::kRegRm; w = 1; imm(kFastImm16, kFastImm32); break;
        case OpForm::kImulImm8: shape = RmShape::kRegRm; w = 1; imm(kFastImm8, kFastImm8); break;
        case OpForm::kRmReg: shape = RmShape::kRmReg; break;
        case OpForm::kRmRegW1: shape = RmShape::kRmReg; w = 1; break;
        case OpForm::kShiftDouble:
            shape = RmShape::kRmReg;
            w = 1;
            // The count is either the fixed text "cl" or an immediate byte, never both. A row with
            // the text becomes kModRmExtra further down; 0xA4 and 0xAC, without it, stay kModRm.
            f.b = row.b;
            if (!row.b) imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kCmpxchg:
        case OpForm::kXadd:
            shape = RmShape::kRmReg;
            rmKind = kSizeByW;
            break;
        case OpForm::kRmW1: shape = RmShape::kRmOnly; w = 1; rmKind = kSizeByW; break;
        // The operand is eight bytes with either operand size, and the reg field names no
        // register.
        case OpForm::kCmpxchg8b: shape = RmShape::kRmOnly; w = 1; rmKind = kSizeQword; break;
        case OpForm::kSetcc:
            shape = RmShape::kRmOnly;
            // The target is a byte in all sixteen forms; bit 0 of the opcode is part of the
            // condition, so 0x95 must not count as full width.
            w = 0;
            rmKind = kSizeByW;
            f.names = {SetccNames[opcode & 15], SetccNames[opcode & 15]};
            // Points into the static name table because row.name is null for these rows.
            oneName = &SetccNames[opcode & 15];
            break;
        case OpForm::kGroup1:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            group = AluNames.data();
            // The row's argument separates opcodes that share the group: 0x81 takes an immediate
            // of the operand's size, 0x83 one sign-extended byte for a full-size operand, and 0x80
            // and 0x82 one byte.
            if (row.arg == kImmBySizeKind) imm(kFastImm16, kFastImm32);
            else if (row.arg == kImmSignedByte) imm(kFastImmSigned8, kFastImmSigned8);
            else imm(kFastImm8, kFastImm8);
            break;
        case OpForm::kShift:
            shape = RmShape::kRmOnly;
            rmKind = kSizeByW;
            group = ShiftNames.data();
            // For 0xD0 to 0xD3 the count is the row's text, "1" or "cl". 0xC0 and 0xC1 have no
            // such text and read an immediate byte instead.
            f.b = row.b;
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
            // A fast row has one length for all its reg values, so the immediate that only reg 0
            // carries is counted for the whole row. That is why the other values must be kept out
            // by the mask below.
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
            w = 1;
            group = Group5Names.data();
            // Bit n stands for reg value n, giving 0x28 here and 0x30 for jumpRegs. A nonzero mask
            // also turns the row into kModRmExtra below.
            f.dwordRegs = 1 << 3 | 1 << 5;  // call far, jmp far
            f.jumpRegs = 1 << 4 | 1 << 5;   // jmp, jmp far
            break;
        // In this shape w is the width of the source alone. The destination is a full-size
        // register, which the loop at the end handles separately.
        case OpForm::kMovx: shape = RmShape::kMovx; rmKind = kSizeByW; break;
        case OpForm::kImm8: f.form = FF::kImm; imm(kFastImm8, kFastImm8); break;
        case OpForm::kSignedImm8: f.form = FF::kImm; imm(kFastImmSigned8, kFastImmSigned8); break;
        // The immediate is two bytes with either operand size, so ret with a count is 3 bytes long
        // in both entries.
        case OpForm::kImm16: f.form = FF::kImm; imm(kFastImm16, kFastImm16); break;
        case OpForm::kImmBySize: f.form = FF::kImm; imm(kFastImm16, kFastImm32); break;
        case OpForm::kJccShort:
            f.form = FF::kShort;
            // The row has no name of its own. The condition does not depend on the operand size,
            // so both entries are equal.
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
            // Tells a load, with the accumulator first, from a store. Bit 0 stays the width, so
            // 0xA0 uses al and 0xA1 uses eax or ax.
            f.accFirst = row.form == OpForm::kMoffsLoad;
            break;
        // String operations, far pointers, port numbers, segment and control register moves, x87,
        // MMX and SSE end up here with f.form untouched.
        default:
            break;  // the general path ($0F is followed by the decoder itself)
    }
    if (shape != RmShape::kNone) {
        if (row.name16) return FastRow{};  // the fast path has no 16-bit mnemonic for a ModRM row
        f.form = FF::kModRm;
        // A nonzero mask also tells the length sum below to count the ModRM byte.
        f.modrmMask = 0xFF;
        f.mnemonics = group ? group : oneName;
        // With a mask of 0 the masked reg field is always entry 0, so a single mnemonic and a
        // table of eight can be read by the same expression.
        f.regMask = group ? 7 : 0;
        const bool regFirst = shape == RmShape::kRegRm || shape == RmShape::kMovx;
        // Slot 0 is the first operand and slot 1 the second. mov reg, r/m gives rmSlot 1 and
        // regSlot 0, mov r/m, reg the reverse; a row without a register operand gives regSlot 3.
        f.rmSlot = regFirst ? 1 : 0;
        f.regSlot = regFirst ? 0 : shape == RmShape::kRmReg ? 1 : 3;
    }
    f.imm = {imm16, imm32};
    // A fixed second operand or a special reg value needs more work per instruction, so only these
    // rows pay for it.
    if (f.form == FF::kModRm && (f.b || f.dwordRegs || f.jumpRegs)) {
        // No row in the present lists gets here with an immediate; a new row that combined the two
        // would fall back to the general path. Testing imm16 is enough, because the imm helper
        // sets both sizes together.
        if (imm16 != kNoImm) return FastRow{};  // the extra pattern has no immediate
        f.form = FF::kModRmExtra;
    }
    f.generalRegs = generalRegs;
    // One bit per reg value, so 0xFF sends all eight to the general path.
    if (f.form == FF::kGeneral) f.generalRegs = 0xFF;
    if (group) {
        // a group member without a name is "UNDEF" of the general path
        for (int reg = 0; reg < 8; ++reg) {
            // Adds to the bits set above and does not replace them, so the 0xFE of kGroup3
            // survives.
            if (!group[reg]) f.generalRegs = static_cast<uint8_t>(f.generalRegs | 1 << reg);
        }
    }
    // Size 0 is 16-bit and size 1 is 32-bit. The value serves both as the index into the pairs and
    // as the operand32 argument of the helpers.
    for (int size = 0; size < 2; ++size) {
        const auto s = static_cast<size_t>(size);
        // For movzx and movsx the destination is always full size, so w is replaced by 1 for the
        // reg names, while the r/m names follow w with 16-bit registers: 0x0F 0xB7 with 32-bit
        // operands pairs eax with cx.
        f.regNames[s] = RegistersOf(shape == RmShape::kMovx ? 1 : w, size);
        f.rmNames[s] = shape == RmShape::kMovx ? RegistersOf(w, 0) : RegistersOf(w, size);
        // the source of movzx / movsx is a byte or a word whatever the operand size
        f.rmSize[s] = RmSizeText(rmKind, w, shape == RmShape::kMovx ? 0 : size);
        // Counting starts at the opcode byte. Prefixes, the 0x0F of a two-byte opcode, and any
        // scale-index-base byte or displacement of the ModRM operand are not included. Opcode 0x81
        // comes to 1 + 1 + 4 = 6 with 32-bit operands and 1 + 1 + 2 = 4 with 16-bit ones.
        int bytes = 1 + (f.modrmMask ? 1 : 0) + kFastImmBytes[f.imm[s]];
        if (f.form == FF::kShort) bytes += 1;
        // The distance has the operand's size: call 0xE8 is 5 bytes with 32-bit operands and 3
        // with 16-bit ones.
        if (f.form == FF::kNear) bytes += size ? 4 : 2;
        if (f.form == FF::kMoffs) bytes += 4;  // 32-bit addressing only
        // The largest sum these rows reach is 6, so the narrowing to one byte loses nothing.
        f.length[s] = static_cast<uint8_t>(bytes);
    }
    return f;
}

// The opcode is passed next to its row because a row may span many opcodes, and MakeFastRow needs
// the low bits for the width, the condition or the operand order. The flag must match the index:
// it switches off prefix classes and makes undefined opcodes plain.
constexpr std::array<FastRow, 256> FastRows(const std::array<const OpcodeRow*, 256>& index, bool twoByte) {
    std::array<FastRow, 256> rows{};
    for (int op = 0; op < 256; ++op) rows[static_cast<size_t>(op)] = MakeFastRow(*index[static_cast<size_t>(op)], op, twoByte);
    return rows;
}

}  // namespace

// These copies are built from the row lists, so a change to a row reaches the fast path by itself,
// but a new OpForm stays on the general path until MakeFastRow has a case for it.
constexpr std::array<FastRow, 256> kFastOneByte = FastRows(kOneByteIndex, false);
constexpr std::array<FastRow, 256> kFastTwoByte = FastRows(kTwoByteIndex, true);


// Entries the map does not reach are empty.
constexpr std::array<Name, 32> Mmx60Names = {
    "punpcklbw", "punpcklwd", "punpckldq", "packsswb",  // $60-$63
    "pcmpgtb", "pcmpgtw", "pcmpgtd", "packuswb",        // $64-$67
    "punpckhbw", "punpckhwd", "punpckhdq", "packssdw",  // $68-$6B
    "", "", "", "",                                     // $6C-$6F
    "", "", "", "",                                     // $70-$73
    "pcmpeqb", "pcmpeqw", "pcmpeqd", "",                // $74-$77
    "", "", "", "", "", "", "", "",                     // $78-$7F
};
// The position is the opcode less 0xD0: 0xEF gives 31, "pxor". Many gaps are opcodes that the
// two-byte map sends to the SSE table instead, such as 0xD7 and 0xDA, so the empty strings must
// stay to keep later names in place.
constexpr std::array<Name, 48> MmxD0Names = {
    "", "psrlw", "psrld", "psrlq", "", "pmullw", "", "",             // $D0-$D7
    "psubusb", "psubusw", "", "pand", "paddusb", "paddusw", "", "pandn",  // $D8-$DF
    "", "psraw", "psrad", "", "", "pmulhw", "", "",                  // $E0-$E7
    "psubsb", "psubsw", "", "por", "paddsb", "paddsw", "", "pxor",   // $E8-$EF
    "", "psllw", "pslld", "psllq", "", "pmaddwd", "", "",            // $F0-$F7
    "psubb", "psubw", "psubd", "", "paddb", "paddw", "paddd", "",    // $F8-$FF ($FB is empty)
};

// Each row starts with the opcode after 0x0F and carries two mnemonics, which for arithmetic are
// the packed and the scalar form, as addps and addss. Opcodes 0x18, 0xAE and 0xC2 take several
// rows in a row, ordered by reg field or predicate: predicate 2 of 0xC2 is 42 + 2 = 44, "cmpleps".
// Inserting or moving a row shifts those positions. The array size must follow the row count,
// since missing rows would be filled with empty ones after the end mark.
const std::array<LOOKUP, 66> SseTable = {{
    {0x10, 0, 0, 0, "movups", "movss", "Move unaligned parallel scalar"},            // 0
    {0x11, 4, 0, 0, "movups", "movss", ""},                                          // 1
    {0x12, 0, 0, 0, "movlps", "movhlps", ""},                                        // 2
    {0x13, 4, 0, 0, "movlps", "movlps", ""},                                         // 3
    {0x14, 0, 0, 0, "unpcklps", "unpcklps", ""},                                     // 4
    {0x15, 0, 0, 0, "unpckhps", "unpckhps", ""},                                     // 5
    {0x16, 0, 0, 0, "movhps", "movlhps", ""},                                        // 6
    {0x17, 4, 0, 0, "movhps", "movhps", ""},                                         // 7
    {0x18, 1, 0, 0, "prefetchnta", "prefetchnta", "Prefetch non-tagged (uncached) aligned"},  // 8: reg 0
    {0x18, 1, 0, 0, "prefetcht0", "prefetcht0", ""},                                 // 9: reg 1
    {0x18, 1, 0, 0, "prefetcht1", "prefetcht1", ""},                                 // 10: reg 2
    {0x18, 1, 0, 0, "prefetcht2", "prefetcht2", ""},                                 // 11: reg 3
    {0x18, 1, 0, 0, "prefetch??", "prefetch??", ""},                                 // 12: reg 4-7
    {0x28, 0, 0, 0, "movaps", "movaps", ""},                                         // 13
    {0x29, 4, 0, 0, "movaps", "movaps", ""},                                         // 14
    {0x2A, 8, 0, 0, "cvtpi2ps", "cvtsi2ss", "Convert parallel int to parallel scalar"},  // 15
    {0x2B, 4, 0, 0, "movntps", "movntps", ""},                                       // 16
    {0x2C, 9, 0, 0, "cvttps2pi", "cvttss2si", ""},                                   // 17
    {0x2D, 9, 0, 0, "cvtps2pi", "cvtss2si", ""},                                     // 18
    {0x2E, 0, 0, 0, "ucomiss", "ucomiss", ""},                                       // 19
    {0x2F, 0, 0, 0, "comiss", "comiss", ""},                                         // 20
    {0x50, 7, 0, 0, "movmskps", "movmskps", ""},                                     // 21
    {0x51, 0, 0, 0, "sqrtps", "sqrtss", ""},                                         // 22
    {0x52, 0, 0, 0, "rsqrtps", "rsqrtss", ""},                                       // 23
    {0x53, 0, 0, 0, "rcpps", "rcpss", ""},                                           // 24
    {0x54, 0, 0, 0, "andps", "andps", ""},                                           // 25
    {0x55, 0, 0, 0, "andnps", "andnps", ""},                                         // 26
    {0x56, 0, 0, 0, "orps", "orps", ""},                                             // 27
    {0x57, 0, 0, 0, "xorps", "xorps", ""},                                           // 28
    {0x58, 0, 0, 0, "addps", "addss", ""},                                           // 29
    {0x59, 0, 0, 0, "mulps", "mulss", ""},                                           // 30
    {0x5C, 0, 0, 0, "subps", "subss", ""},                                           // 31
    {0x5D, 0, 0, 0, "minps", "minss", ""},                                           // 32
    {0x5E, 0, 0, 0, "divps", "divss", ""},                                           // 33
    {0x5F, 0, 0, 0, "maxps", "maxss", ""},                                           // 34
    {0x70, 14, 0, 0, "pshufw", "pshufw", ""},                                        // 35
    {0xAE, 3, 0, 0, "fxsave", "fxsave", "Fast Extended Save"},                       // 36: reg 0
    {0xAE, 3, 0, 0, "fxrstor", "fxrstor", ""},                                       // 37: reg 1
    {0xAE, 3, 0, 0, "ldmxcsr", "ldmxcsr", "LoaD Multimedia eXtended Control/Status Register"},  // 38: reg 2
    {0xAE, 3, 0, 0, "stmxcsr", "stmxcsr", ""},                                       // 39: reg 3
    {0xAE, 3, 0, 0, "fxsave??", "fxsave??", ""},                                     // 40: reg 4-6
    {0xAE, 3, 0, 0, "sfence", "sfence", ""},                                         // 41: reg 7
    {0xC2, 2, 0, 0, "cmpeqps", "cmpeqss", "Compare Equal parallel scalar"},          // 42: predicate 0
    {0xC2, 2, 0, 0, "cmpltps", "cmpltss", ""},                                       // 43
    {0xC2, 2, 0, 0, "cmpleps", "cmpless", ""},                                       // 44
    {0xC2, 2, 0, 0, "cmpunordps", "cmpunordss", ""},                                 // 45
    {0xC2, 2, 0, 0, "cmpneqps", "cmpneqss", ""},                                     // 46
    {0xC2, 2, 0, 0, "cmpnltps", "cmpnltss", ""},                                     // 47
    {0xC2, 2, 0, 0, "cmpnleps", "cmpnless", ""},                                     // 48
    {0xC2, 2, 0, 0, "cmpordps", "cmpordss", ""},                                     // 49: predicate 7
    {0xC2, 2, 0, 0, "cmp??ps", "cmp??ss", ""},                                       // 50: predicate 8 and above
    {0xC4, 12, 0, 0, "pinsrw", "pinsrw", ""},                                        // 51
    {0xC5, 13, 0, 0, "pextrw", "pextrw", ""},                                        // 52
    {0xC6, 11, 0, 0, "shufps", "shufps", ""},                                        // 53
    {0xD7, 10, 0, 0, "pmovmskb", "pmovmskb", ""},                                    // 54
    {0xDA, 5, 0, 0, "pminub", "pminub", ""},                                         // 55
    {0xDE, 5, 0, 0, "pmaxub", "pmaxub", ""},                                         // 56
    {0xE0, 5, 0, 0, "pavgb", "pavgb", "Average byte parallel int (non sign specific)"},  // 57
    {0xE3, 5, 0, 0, "pavgw", "pavgw", ""},                                           // 58
    {0xE4, 5, 0, 0, "pmulhuw", "pmulhuw", ""},                                       // 59
    {0xE7, 6, 0, 0, "movntq", "movntq", ""},                                         // 60
    {0xEA, 5, 0, 0, "pminsw", "pminsw", ""},                                         // 61
    {0xEE, 5, 0, 0, "pmaxsw", "pmaxsw", ""},                                         // 62
    {0xF6, 5, 0, 0, "psadbw", "psadbw", ""},                                         // 63
    {0xF7, 5, 0, 0, "maskmovq", "maskmovq", ""},                                     // 64
    {0x00, 0, 0, 0, "???", "???", ""},                                               // 65: end of table
}};

// Keyed by the suffix byte that follows the operands of a 3DNow! instruction. The rows are not
// sorted, so a search must go through them in turn. The end mark is -1 because no byte value from
// 0 to 255 can equal it, which leaves its text for unknown suffixes.
const std::array<CODESTR, 20> ThreeDNowTable = {{
    {0xBF, "pavgusb"},        // shown as stored
    {0x9E, "pfaddinst:"},
    {0x9A, "pfsubinst:"},
    {0xAA, "pfsubrinst:"},
    {0xAE, "pfaccinst:"},
    {0x90, "pfcmpgeinst:"},
    {0xA0, "pfcmpgtinst:"},
    {0xB0, "pfcmpeqinst:"},
    {0x94, "pfmininst:"},
    {0xA4, "pfmaxinst:"},
    {0x0D, "pi2fdinst:"},
    {0x1D, "pf2idinst:"},
    {0x96, "pfrcpinst:"},
    {0x97, "pfrsqrtinst:"},
    {0xB4, "pfmulinst:"},
    {0xA6, "pfrcpit1inst:"},
    {0xA7, "pfrsqit1inst:"},
    {0xB6, "pfrcpit2inst:"},
    {0xB7, "pfmulhrwinst:"},
    {-1, "???inst:"},         // end of table
}};

// Indexed by the reg field. This is the base order of x87 arithmetic, which the integer names
// repeat and the tables with st(i) as destination partly swap.
constexpr std::array<Name, 8> FpuD8Names = {"fadd", "fmul", "fcom", "fcomp", "fsub", "fsubr", "fdiv", "fdivr"};
constexpr std::array<Name, 8> FpuD9MemNames = {"fld", "?undef?", "fst", "fstp", "fldenv", "fldcw", "fnstenv", "fnstcw"};
// Indexed by the whole ModRM byte less 0xE0, because these instructions have no operand and use
// all its bits as opcode: 0xEE gives 14, "fldz".
constexpr std::array<Name, 32> FpuD9E0Names = {
    "fchs", "fabs", "?undef?", "?undef?", "ftst", "fxam", "?undef?", "?undef?",           // $E0-$E7
    "fld1", "fldl2t", "fldl2e", "fldpi", "fldlg2", "fldln2", "fldz", "?undef?",           // $E8-$EF
    "f2xm1", "fyl2x", "fptan", "fpatan", "fxtract", "fprem1", "fdecstp", "fincstp",       // $F0-$F7
    "fprem", "fyl2xp1", "fsqrt", "fsincos", "frndint", "fscale", "fsin", "fcos",          // $F8-$FF
};
// Same order as FpuD8Names. In the x87 encoding these names serve the memory forms of both 0xDA
// and 0xDE, which differ only in the width of the integer.
constexpr std::array<Name, 8> FpuIntMemNames = {"fiadd", "fimul", "ficom", "ficomp", "fisub", "fisubr", "fidiv", "fidivr"};
// With st(i) as destination the encoding exchanges the plain and reversed operations, so fsubrp
// comes before fsubp here and fdivrp before fdivp, unlike the order in FpuD8Names.
constexpr std::array<Name, 8> FpuDERegNames = {"faddp", "fmulp", "fcomp", "?undef?", "fsubrp", "fsubp", "fdivrp", "fdivp"};
constexpr std::array<Name, 8> FpuDE1Names = {"fadd", "fmul", "?undef?", "fcompp", "fsubr", "fsubp", "fdivrp", "fdivp"};
// Entries 5 and 7 are not integer operations like their neighbours: in the x87 encoding they load
// and store the 80-bit real format.
constexpr std::array<Name, 8> FpuDBMemNames = {"fild", "?undef?", "fist", "fistp", "?undef?", "fld", "?undef?", "fstp"};
// Only five names, for the ModRM bytes 0xE0 to 0xE4, so the index must be checked against the size
// before use; a three-bit field could run past the end.
constexpr std::array<Name, 5> FpuDBE0Names = {"fneni", "fndisi", "fnclex", "fninit", "fsetpm"};
// The sub and div pairs are reversed against FpuD8Names, because 0xDC with a register writes to
// st(i): reg 4 is fsubr and reg 5 is fsub. Sorting them to match the other table would give wrong
// mnemonics.
constexpr std::array<Name, 8> FpuDCRegNames = {"fadd", "fmul", "fcom", "fcomp", "fsubr", "fsub", "fdivr", "fdiv"};
constexpr std::array<Name, 8> FpuDDMemNames = {"fld", "?undef?", "fst", "fstp", "frstor", "?undef?", "fnsave", "fnstsw"};
constexpr std::array<Name, 8> FpuDDRegNames = {"ffree", "fxch", "fst", "fstp", "fucom", "fucomp", "?undef?", "?undef?"};
// fild and fistp appear twice, for 16-bit integers at 0 and 3 and for 64-bit integers at 5 and 7,
// so the mnemonic alone does not tell the operand's size.
constexpr std::array<Name, 8> FpuDFMemNames = {"fild", "?undef?", "fist", "fistp", "fbld", "fild", "fbstp", "fistp"};
// Entry 4 is the form that stores the status word in ax; in the x87 encoding it is the single
// ModRM byte 0xE0 and takes no st(i) operand.
constexpr std::array<Name, 8> FpuDFRegNames = {"ffree", "fxch", "fst", "fstp", "fnstsw", "?undef?", "?undef?", "?undef?"};

}  // namespace peview::opcodes
