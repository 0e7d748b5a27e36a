#!/usr/bin/env python3
"""Differential check of the disassembly listing against GNU objdump.

Compiles the C sources of this folder with the i686-w64-mingw32 cross compiler at several option
sets, lists every code section with `corvex-dump --listing` and decodes the same bytes with
`objdump -D -b binary -m i386 -M intel`. For every instruction objdump finds, the listing must
start an instruction at the same address with the same length and the same mnemonic (after
mapping the two naming styles onto each other), or the disagreement must be one of the kinds in
RULES: each rule names a class of bytes that a rule of the instruction tables explains and says
exactly what the listing shows for it. Where length and mnemonic agree, the operands must agree too
(size texts aside, numbers compared as values; an import name is checked against the import
directory read here and replaced by the slot address objdump shows), or be exactly what
OPERAND_RULES say. Instructions that follow a length disagreement until the two decoders meet
again are counted apart. Exits 1 on any unexplained disagreement; prints the figures either way.

usage: run.py CORVEX_DUMP WORK_DIR [--verbose]
"""
import collections
import concurrent.futures
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# (source, compiler options): integer code at each optimisation level, x87 and scalar SSE code.
BUILDS = [
    ("textproc.c", ["-O0"]),
    ("textproc.c", ["-O2"]),
    ("numeric.c", ["-O0"]),
    ("numeric.c", ["-O2"]),
    ("numeric.c", ["-O2", "-march=pentium3", "-msse", "-mfpmath=sse"]),
    ("vector.c", ["-O2", "-march=pentium3", "-m3dnow"]),
]

# ---- the two naming styles onto one
JCC = {"jz": "je", "jnz": "jne", "jnb": "jae", "jna": "jbe", "jnl": "jge", "jng": "jle"}
OURS = {
    "pushad": "pusha", "popad": "popa", "pushfd": "pushf", "popfd": "popf", "wait": "fwait",
    "loopnz": "loopne", "loopz": "loope", "jcxz": "jecxz",
}
OBJDUMP = {"repz": "rep", "repe": "rep", "repne": "repnz", "lret": "retf", "retw": "ret", "lretw": "retf",
           "cwtl": "cwde", "cltd": "cdq"}
STRING_OPS = {"movs", "cmps", "stos", "lods", "scas", "ins", "outs"}
PREFIXES = {"rep", "repz", "repe", "repnz", "repne", "lock", "data16", "addr16", "addr32", "cs", "ds", "es",
            "ss", "fs", "gs", "bnd", "notrack"}


def canon_ours(mnemonic, operands):
    m = JCC.get(mnemonic, mnemonic)
    if m.startswith("set") and "j" + m[3:] in JCC:
        m = "set" + JCC["j" + m[3:]][1:]
    m = OURS.get(m, m)
    if mnemonic == "int" and operands == "3":
        return "int3"
    if m.endswith("inst:") and m != "???inst:":  # the 3DNow! names as the table stores them
        m = m[:-5]
    if m[:-1] in STRING_OPS and m[-1] in "bwd":
        m = m[:-1]
    if m in ("rep", "repne") and operands:
        op = operands[:-1] if operands[-1] in "bwd" else operands
        return ("repnz " if m == "repne" else "rep ") + op
    return m


def canon_objdump(text):
    tokens = text.split()
    if not tokens:
        return ""
    words = []
    while tokens and tokens[0] in PREFIXES and len(tokens) > 1:
        t = tokens.pop(0)
        words.append(OBJDUMP.get(t, t))
    m = OBJDUMP.get(tokens[0], tokens[0]) if tokens else ""
    if m[:-1] in STRING_OPS and m[-1] in "bwdl" and m not in STRING_OPS:
        m = m[:-1]
    words = [w for w in words if w in ("rep", "repnz", "lock")]
    return " ".join(words + [m])


# ---- disagreements the instruction tables explain. Each rule names a class of bytes (by the bytes,
# never by what either side printed) and says exactly what our listing shows for it: the mnemonic,
# the operand text and the length. An instruction of the class listed otherwise is a failure.
def opcode_after_prefixes(b):
    i = 0
    while i < len(b) and b[i] in (0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67):
        i += 1
    return b[i:], b[:i]


def spans(*items):
    """Byte values from single values and (first, last) pairs."""
    out = set()
    for item in items:
        out.update(range(item[0], item[1] + 1) if isinstance(item, tuple) else [item])
    return out


# The second bytes after $0F that have a row in the two-byte map; every other one is "UNDEF".
ROWS_0F = spans(0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0D, 0x0E, 0x0F, (0x10, 0x18), (0x28, 0x2F),
                (0x50, 0x59), (0x5C, 0x5F), 0x70, 0xAE, 0xC2, (0xC4, 0xC6), 0xD7, 0xDA, 0xDE, 0xE0, 0xE3, 0xE4, 0xE7,
                0xEA, 0xEE, 0xF6, 0xF7, 0x20, 0x21, 0x24, 0x22, 0x23, 0x26, (0x30, 0x32), (0x60, 0x6B), (0x74, 0x76),
                (0xD1, 0xD3), 0xD5, 0xD8, 0xD9, (0xDB, 0xDD), 0xDF, 0xE1, 0xE2, 0xE5, 0xE8, 0xE9, (0xEB, 0xED),
                0xEF, (0xF1, 0xF3), 0xF5, (0xF8, 0xFE), 0x6E, 0x6F, 0x7E, 0x7F, (0x71, 0x73), 0x77, (0x80, 0x9F),
                0xA0, 0xA1, 0xA8, 0xA9, 0xA2, 0xA3, 0xAB, 0xB3, 0xBB, 0xA4, 0xAC, 0xA5, 0xAD, 0xA6, 0xB0, 0xA7, 0xB1,
                0xAA, 0xAF, 0xB2, 0xB4, 0xB5, 0xB6, 0xB7, 0xBE, 0xBF, 0xBA, 0xBC, 0xBD, 0xC0, 0xC1, 0xC7,
                (0xC8, 0xCF))
# The second bytes the SSE table has rows for.
SSE_ROWS = spans((0x10, 0x18), (0x28, 0x2F), (0x50, 0x59), (0x5C, 0x5F), 0x70, 0xAE, 0xC2, (0xC4, 0xC6), 0xD7,
                 0xDA, 0xDE, 0xE0, 0xE3, 0xE4, 0xE7, 0xEA, 0xEE, 0xF6, 0xF7)

# The x87 name tables of the register forms.
FPU_DC_REG = ["fadd", "fmul", "fcom", "fcomp", "fsubr", "fsub", "fdivr", "fdiv"]
FPU_DE_REG = ["faddp", "fmulp", "fcomp", "?undef?", "fsubrp", "fsubp", "fdivrp", "fdivp"]
FPU_DE1 = ["fadd", "fmul", "?undef?", "fcompp", "fsubr", "fsubp", "fdivrp", "fdivp"]
FPU_DB_E0 = ["fneni", "fndisi", "fnclex", "fninit", "fsetpm"]
FPU_DF_REG = ["ffree", "fxch", "fst", "fstp", "fnstsw", "?undef?", "?undef?", "?undef?"]

MEMORY = re.compile(r"(?:[ecsdfg]s:)?\[[^\]]+\]$")  # a memory operand without a size text


def modrm_length(rest, address32):
    """Bytes of a ModRM byte with its SIB byte and displacement."""
    modrm = rest[0]
    mod, rm = modrm >> 6, modrm & 7
    if mod == 3:
        return 1
    if not address32:
        return 1 + (2 if (mod == 0 and rm == 6) or mod == 2 else 1 if mod == 1 else 0)
    n = 1
    if rm == 4:
        n += 1
        if mod == 0 and rest[1] & 7 == 5:
            n += 4
    elif mod == 0 and rm == 5:
        n += 4
    return n + (1 if mod == 1 else 4 if mod == 2 else 0)


def x87_register_form(op):
    """What the tables give for the $DA, $DB, $DC, $DE and $DF register forms."""
    modrm = op[1]
    reg, i = (modrm >> 3) & 7, modrm & 7
    if op[0] == 0xDA:
        return ("fucompp", "") if modrm == 0xE9 else ("UNDEF", "")
    if op[0] == 0xDB:
        return (FPU_DB_E0[modrm - 0xE0], "") if 0xE0 <= modrm <= 0xE4 else ("UNDEF", "")
    if op[0] == 0xDC:
        return FPU_DC_REG[reg], "st(%d)" % i + ("" if reg in (2, 3) else ",st")
    if op[0] == 0xDE:
        return (FPU_DE1[reg], "") if i == 1 else (FPU_DE_REG[reg], "st(%d),st" % i)
    return ("fnstsw", "ax") if modrm == 0xE0 else (FPU_DF_REG[reg], "st(%d)" % i)


def expect_two_byte_missing(b):
    op, pre = opcode_after_prefixes(b)
    if len(op) >= 2 and op[0] == 0x0F and op[1] not in ROWS_0F:
        return "UNDEF", "", len(pre) + 2


def expect_lock(b):
    if b[0] == 0xF0:
        return "lock", "", 1


def expect_f3_sse(b):
    op, pre = opcode_after_prefixes(b)
    if len(op) >= 4 and op[0] == 0xF3 and op[1] == 0x0F and op[2] not in SSE_ROWS:
        modrm = op[3]
        other = "xmm%d" % (modrm & 7) if modrm >= 0xC0 else MEMORY
        return "???", ("xmm%d" % ((modrm >> 3) & 7), other), len(pre) + 3 + modrm_length(op[3:], 0x67 not in pre)


def expect_repeat(b):
    op, pre = opcode_after_prefixes(b)
    if len(op) >= 2 and op[0] in (0xF2, 0xF3) and not (op[0] == 0xF3 and op[1] == 0x0F):
        swallowed = op[2:3] if op[1] == 0x66 else op[1:2]
        if len(swallowed) == 1 and not 0xA4 <= swallowed[0] <= 0xAF:
            return "repne" if op[0] == 0xF2 else "rep", "", len(pre) + 1 + (op[1] == 0x66) + 1


def expect_cbw(b):
    if b[0] == 0x98:
        return "cbw", "", 1


def expect_nop(b):
    op, pre = opcode_after_prefixes(b)
    if op[:1] == b"\x90" and pre:
        return "nop", "", len(pre) + 1


def expect_wait(b):
    if b[0] == 0x9B:
        return "wait", "", 1


def expect_x87_register_forms(opcodes):
    """The register forms of these x87 opcodes, as the name tables give them."""
    def expect(b):
        op, pre = opcode_after_prefixes(b)
        if len(op) >= 2 and op[0] in opcodes and op[1] >= 0xC0:
            return x87_register_form(op) + (len(pre) + 2,)
    return expect


def expect_sse_move_rows(b):
    op, pre = opcode_after_prefixes(b)
    if len(op) >= 3 and op[0] == 0x0F and op[1] in (0x12, 0x16) and op[2] >= 0xC0:
        return ("movlps" if op[1] == 0x12 else "movhps", "xmm%d,xmm%d" % ((op[2] >> 3) & 7, op[2] & 7),
                len(pre) + 3)


def expect_group_gaps(b):
    op, pre = opcode_after_prefixes(b)
    if len(op) >= 2 and ((op[0] == 0xFE and (op[1] >> 3) & 7 >= 2) or (op[0] == 0xFF and (op[1] >> 3) & 7 == 7)):
        return "UNDEF", "", len(pre) + 2


RULES = [
    ("two-byte opcode without a row (0F 1F nopl/nopw, 0F 0B ud2, 0F 4x cmovcc): \"UNDEF\", 2 bytes",
     expect_two_byte_missing),
    ("$F0 is an opcode: \"lock\", a line of its own", expect_lock),
    ("$F3 $0F takes the next byte as an SSE row (scalar prefix): the end row, \"???\" xmm,xmm/m", expect_f3_sse),
    ("a repeat prefix before a byte that is no string operation swallows that byte: \"rep\" / \"repne\" alone",
     expect_repeat),
    ("$98 is \"cbw\" also with a 32-bit operand size", expect_cbw),
    ("$90 is \"nop\" whatever the prefixes", expect_nop),
    ("$9B is \"wait\", an instruction of its own", expect_wait),
    ("x87 $DC/$DE register forms: exactly the older names and operands of FpuDCRegNames, FpuDE1Names, "
     "FpuDERegNames (objdump swaps the reversed sub/div names)", expect_x87_register_forms((0xDC, 0xDE))),
    ("x87 $DA/$DB/$DF register forms missing from the tables (fcmov, fcomi, fucomi, fcomip, fucomip): "
     "\"UNDEF\", or \"?undef?\" st(i) of FpuDFRegNames", expect_x87_register_forms((0xDA, 0xDB, 0xDF))),
    ("SSE rows $12 and $16 give the register forms movhlps / movlhps only as the Scalar name (with $F3); "
     "without it they read movlps / movhps xmm,xmm", expect_sse_move_rows),
    ("group members without an instruction ($FE /2-7, $FF /7): \"UNDEF\", the ModRM byte consumed",
     expect_group_gaps),
]


def explained(rule, raw, mine):
    """None when the rule's class does not hold the bytes, else whether ours shows what it says."""
    want = rule(raw)
    if want is None:
        return None
    mnemonic, operands, length = want
    if mine.mnemonic != mnemonic or mine.length != length:
        return False
    if isinstance(operands, tuple):
        parts = mine.operands.split(",")
        return len(parts) == len(operands) and all(
            p == o if isinstance(o, str) else bool(o.match(p)) for p, o in zip(parts, operands))
    return mine.operands == operands


# ---- operands: sizes, "*1" scales and objdump's "ds:"/"eiz" spellings dropped, numbers as values
SIZE_WORDS = re.compile(r"\b(?:byte|word|dword|qword|tbyte|fword|xmmword|mmword) ptr ")
TOKEN = re.compile(r"0x[0-9a-f]+|[0-9A-Za-z_.?()]+|[-+][0-9A-Fa-fx]+|[^\s]")
NO_OPERANDS = {"int3", "movs", "cmps", "stos", "lods", "scas", "ins", "outs", "xlat", "fxch", "rep", "repnz", "lock"}
DECIMAL_LAST = {"shufps", "pshufw", "pinsrw", "pextrw"}


def number(text, hex_digits):
    sign = -1 if text[0] == "-" else 1
    body = text.lstrip("+-")
    if body.startswith("0x"):
        return (sign * int(body, 16)) & 0xFFFFFFFF
    if hex_digits:
        return (sign * int(body, 16)) & 0xFFFFFFFF
    return (sign * int(body, 10)) & 0xFFFFFFFF


def canon_operands(text, ours, mnemonic):
    t = SIZE_WORDS.sub("", text.lower() if not ours else text)
    t = t.split(" <", 1)[0]
    if not ours:
        t = re.sub(r"\+?eiz\*\d", "", t)
        t = re.sub(r"\b(ds|es|cs|ss|fs|gs):(0x[0-9a-f]+)", r"\1:[\2]", t)
        t = t.replace("ds:[", "[")
    else:
        t = t.replace("short ", "")
    out = []
    tokens = TOKEN.findall(t)
    for i, tok in enumerate(tokens):
        if ours and re.fullmatch(r"[-+]?[0-9A-F]+", tok):
            decimal = mnemonic in DECIMAL_LAST and i == len(tokens) - 1
            out.append(number(tok, not decimal))
        elif not ours and re.fullmatch(r"[-+]?(0x[0-9a-f]+|[0-9]+)", tok):
            out.append(number(tok, False) if not tok.lstrip("+-").startswith("0x") else number(tok, True))
        elif tok == "*1":
            continue
        else:
            out.append(tok.lower())
    # "[eax+ecx*1]": the scale of one is not written
    cleaned = []
    for tok in out:
        if cleaned and cleaned[-1] == "*" and tok == 1:
            cleaned.pop()
            continue
        cleaned.append(tok)
    # a number after "+" or "-" inside brackets: fold the sign into the value
    folded = []
    for tok in cleaned:
        if isinstance(tok, int) and folded and folded[-1] in ("+", "-") and len(folded) >= 2 and folded[-2] != ",":
            if folded.pop() == "-":
                tok = (-tok) & 0xFFFFFFFF
            folded.append("+")
        folded.append(tok)
    return folded


IMPORT_NAME = re.compile(r"\[([^\[\]]*\.[^\[\]]*)\]")
OBJDUMP_SLOT = re.compile(r"ds:0x([0-9a-f]+)")


def import_slots(path):
    """The import slots of a PE file read straight from its import directory: address -> "dllbase.function"."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    image_base = struct.unpack_from("<I", data, pe + 52)[0]
    sections = [struct.unpack_from("<IIII", data, pe + 248 + 40 * i + 8) for i in range(count)]

    def offset(rva):
        for vsize, va, raw_size, raw_ptr in sections:
            if va <= rva < va + max(vsize, raw_size):
                return raw_ptr + rva - va
        raise ValueError("RVA %x in no section" % rva)

    def text(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("latin-1")

    slots = {}
    at = offset(struct.unpack_from("<I", data, pe + 128)[0])
    while True:
        lookup, _, _, name, first = struct.unpack_from("<5I", data, at)
        if name == 0:
            return slots
        dll = text(name)
        base = dll.split(".", 1)[0] if "." in dll else ""
        entry = offset(lookup or first)
        for k in range(1 << 16):
            thunk = struct.unpack_from("<I", data, entry + 4 * k)[0]
            if thunk == 0:
                break
            if not thunk & 0x80000000:
                slots.setdefault(image_base + first + 4 * k, base + "." + text(thunk + 2))
        at += 20


def without_import_names(mine, theirs, slots):
    """Our operands with each import name taken out and the slot address objdump shows put in its place,
    provided the name is the one of that slot; None when a name does not belong to the slot."""
    names = IMPORT_NAME.findall(mine)
    if not names:
        return mine
    shown = OBJDUMP_SLOT.findall(theirs)
    if len(shown) != len(names):
        return None
    for name, address in zip(names, shown):
        if slots.get(int(address, 16)) != name:
            return None
        mine = mine.replace("[%s]" % name, "[%08X]" % int(address, 16), 1)
    return mine


def operands_agree(mine, theirs, raw, slots):
    m = canon_ours(mine.mnemonic, mine.operands)
    if m in NO_OPERANDS or m.split()[0] in NO_OPERANDS:
        return True
    operands = without_import_names(mine.operands, theirs.operands, slots)
    if operands is None:
        return False
    a = canon_operands(operands, True, mine.mnemonic)
    b = canon_operands(theirs.operands, False, m)
    if a == b:
        return True
    op, pre = opcode_after_prefixes(raw)
    if op[:1] in (b"\x84", b"\x85", b"\x86", b"\x87"):  # test / xchg: register first, as DecodeRegRm puts it
        return sorted(map(str, a)) == sorted(map(str, b))
    if len(a) == len(b):
        # an immediate shown at its own width (imm8 of $6B, 16-bit operands) against objdump's extended one
        mask = 0xFF if op[:1] == b"\x6b" else 0xFFFF if 0x66 in pre else 0xFFFFFFFF
        return all(x == y or (isinstance(x, int) and isinstance(y, int) and (x ^ y) & mask == 0)
                   for x, y in zip(a, b))
    return False


# Where length and mnemonic agree but objdump writes the operands otherwise: the class, and exactly
# the operand text of our listing.
def operands_de1(op):
    if len(op) >= 2 and op[0] == 0xDE and op[1] >= 0xC0 and op[1] & 7 == 1:
        return ""


def operands_d8(op):
    if len(op) >= 2 and op[0] == 0xD8 and op[1] >= 0xC0:
        return "st,st(%d)" % (op[1] & 7)


OPERAND_RULES = [
    ("x87 $DE register forms with i = 1 have no operands (FpuDE1Names)", operands_de1),
    ("x87 $D8 register forms always name st and st(i)", operands_d8),
]


class Insn:
    __slots__ = ("address", "length", "mnemonic", "operands", "raw")

    def __init__(self, address, length, mnemonic, operands, raw):
        self.address, self.length, self.mnemonic, self.operands, self.raw = address, length, mnemonic, operands, raw


def code_sections(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    image_base = struct.unpack_from("<I", data, pe + 52)[0]
    for i in range(count):
        at = pe + 248 + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("latin-1")
        vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", data, at + 8)
        flags = struct.unpack_from("<I", data, at + 36)[0]
        if flags & 0x20:
            yield name, raw_ptr, image_base + va, min(vsize, raw_size), data[raw_ptr:raw_ptr + min(vsize, raw_size)]


def ours_listing(dump, exe, offset, address, size):
    out = subprocess.run([dump, exe, "--listing", "%x" % offset, "%x" % address, "%x" % size],
                         check=True, stdout=subprocess.PIPE).stdout.decode("latin-1")
    insns = []
    for line in out.split("\r\n")[8:]:
        if len(line) < 28 or not re.match(r"[0-9A-F]{8} [0-9A-F]+", line):
            continue
        hexbytes = line[9:].split(" ", 1)[0]
        col = max(28, 10 + len(hexbytes))
        mnemonic = line[col:].split(" ", 1)[0]
        operands = line[col + max(7, len(mnemonic)) + 1:]
        raw = bytes.fromhex(hexbytes)
        insns.append(Insn(int(line[:8], 16), len(raw), mnemonic, operands, raw))
    return insns


def objdump_listing(binfile, address):
    out = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i386", "-M", "intel", "--insn-width=16",
                          "--adjust-vma=0x%x" % address, binfile],
                         check=True, stdout=subprocess.PIPE).stdout.decode("latin-1")
    insns = []
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$", line)
        if not m:
            m2 = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*$", line)
            if not m2:
                continue
            m = (m2.group(1), m2.group(2), "")
        else:
            m = m.groups()
        raw = bytes.fromhex(m[1].replace(" ", ""))
        text = m[2].strip()
        words = text.split(None)
        i = 0
        while i + 1 < len(words) and words[i] in PREFIXES:
            i += 1
        operands = text.split(None, i + 1)[i + 1] if len(words) > i + 1 else ""
        insns.append(Insn(int(m[0], 16), len(raw), canon_objdump(text), operands, raw))
    return insns


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    dump, work = sys.argv[1], sys.argv[2]
    verbose = "--verbose" in sys.argv
    os.makedirs(work, exist_ok=True)
    total = agreed = following = operands_agreed = import_named = 0
    operand_mismatches = []
    operand_kinds = collections.Counter()
    kinds = collections.Counter()
    examples = {}
    unexplained = []

    def listings(build):
        source, options = build
        exe = os.path.join(work, "%s%s.exe" % (source[:-2], "".join(options).replace("=", "_")))
        subprocess.run(["i686-w64-mingw32-gcc"] + options + ["-o", exe, os.path.join(HERE, source), "-lm"],
                       check=True)
        result = []
        for name, offset, address, size, data in code_sections(exe):
            binfile = exe + "." + name.strip(".") + ".bin"
            open(binfile, "wb").write(data)
            result.append((exe, address, data, ours_listing(dump, exe, offset, address, size),
                           objdump_listing(binfile, address)))
        return result

    with concurrent.futures.ThreadPoolExecutor(max_workers=len(BUILDS)) as pool:
        sections = [s for r in pool.map(listings, BUILDS) for s in r]
    for exe, address, data, ours_list, theirs_list in sections:
        ours = {i.address: i for i in ours_list}
        imports = import_slots(exe)
        for theirs in theirs_list:
            total += 1
            mine = ours.get(theirs.address)
            if mine is None:
                following += 1
                continue
            if mine.length == theirs.length and canon_ours(mine.mnemonic, mine.operands) == theirs.mnemonic:
                agreed += 1
                raw = data[theirs.address - address:theirs.address - address + theirs.length]
                op = opcode_after_prefixes(raw)[0]
                rule = next(((k, r(op)) for k, r in OPERAND_RULES if r(op) is not None), None)
                if operands_agree(mine, theirs, raw, imports):
                    operands_agreed += 1
                    import_named += bool(IMPORT_NAME.search(mine.operands))
                elif rule and mine.operands == rule[1]:
                    operand_kinds[rule[0]] += 1
                else:
                    operand_mismatches.append((exe, theirs.address, raw.hex(" "), mine.mnemonic, mine.operands,
                                               (theirs.mnemonic + " " + theirs.operands).strip()))
                continue
            raw = data[theirs.address - address:theirs.address - address + max(theirs.length, mine.length)]
            for kind, rule in RULES:
                verdict = explained(rule, raw, mine)
                if verdict is False:
                    unexplained.append((exe, theirs.address, raw.hex(" "), mine.mnemonic, mine.operands,
                                        "%s\" -- against the rule \"%s" % ((theirs.mnemonic + " " + theirs.operands).strip(), kind)))
                    break
                if verdict:
                    kinds[kind] += 1
                    examples.setdefault(kind, (raw.hex(" "), mine.mnemonic, mine.operands,
                                              (theirs.mnemonic + " " + theirs.operands).strip()))
                    break
            else:
                unexplained.append((exe, theirs.address, raw.hex(" "), mine.mnemonic, mine.operands,
                                    (theirs.mnemonic + " " + theirs.operands).strip()))
    print("objdump instructions: %d" % total)
    print("agree on length and mnemonic: %d (%.2f%%)" % (agreed, 100.0 * agreed / max(total, 1)))
    print("  of these, operands agree too: %d" % operands_agreed)
    print("    with import names, compared with the names taken out: %d" % import_named)
    for kind, n in operand_kinds.most_common():
        print("  %6d  operands differ: %s" % (n, kind))
    print("  operands differ unexplained: %d" % len(operand_mismatches))
    for u in operand_mismatches[:40]:
        print("    %s %08X  %s: ours \"%s %s\", objdump \"%s\"" % u)
    print("disagreements explained by the tables: %d" % sum(kinds.values()))
    for kind, n in kinds.most_common():
        ex = examples[kind]
        print("  %6d  %s\n          e.g. %s: ours \"%s %s\", objdump \"%s\"" % (n, kind, ex[0], ex[1], ex[2], ex[3]))
    print("inside a disagreement (no instruction of ours starts there): %d" % following)
    print("unexplained: %d" % len(unexplained))
    for u in unexplained[: (len(unexplained) if verbose else 40)]:
        print("  %s %08X  %s: ours \"%s %s\", objdump \"%s\"" % u)
    if total == 0 or import_named == 0:
        print("nothing compared: objdump listed no instruction" if total == 0 else
              "no operand with an import name was compared")
        return 1
    return 1 if unexplained or operand_mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
