#!/usr/bin/env python3
"""Differential check of the disassembly listing against GNU objdump.

Compiles the C sources of this folder with the i686-w64-mingw32 cross compiler at several option
sets, lists every code section with `corvex-dump --listing` and decodes the same bytes with
`objdump -D -b binary -m i386 -M intel`. For every instruction objdump finds, the listing must
start an instruction at the same address with the same length and the same mnemonic (after
mapping the two naming styles onto each other), or the disagreement must be one of the kinds in
RULES, each of which a rule of the instruction tables explains. Where length and mnemonic agree,
the operands must agree too (size texts aside, numbers compared as values), or differ as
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


# ---- disagreements the instruction tables explain: (name, the rule, predicate over (bytes, ours, objdump))
def opcode_after_prefixes(b):
    i = 0
    while i < len(b) and b[i] in (0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67):
        i += 1
    return b[i:], b[:i]


def rule_two_byte_missing(b, ours, theirs):
    op, pre = opcode_after_prefixes(b)
    return len(op) >= 2 and op[0] == 0x0F and ours.mnemonic == "UNDEF" and ours.length == len(pre) + 2


def rule_lock(b, ours, theirs):
    return b[0] == 0xF0 and ours.mnemonic == "lock"


def rule_repeat(b, ours, theirs):
    op, pre = opcode_after_prefixes(b)
    if len(op) < 2 or op[0] not in (0xF2, 0xF3) or ours.mnemonic not in ("rep", "repne") or ours.operands:
        return False
    swallowed = op[2:3] if op[1] == 0x66 else op[1:2]
    return len(swallowed) == 1 and not 0xA4 <= swallowed[0] <= 0xAF and ours.length == len(pre) + 1 + (op[1] == 0x66) + 1


SSE_ROWS = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E,
            0x2F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5C, 0x5D, 0x5E, 0x5F, 0x70,
            0xAE, 0xC2, 0xC4, 0xC5, 0xC6, 0xD7, 0xDA, 0xDE, 0xE0, 0xE3, 0xE4, 0xE7, 0xEA, 0xEE, 0xF6, 0xF7}


def rule_f3_sse(b, ours, theirs):
    op, _ = opcode_after_prefixes(b)
    return len(op) >= 3 and op[0] == 0xF3 and op[1] == 0x0F and op[2] not in SSE_ROWS and ours.mnemonic == "???"


def rule_cbw(b, ours, theirs):
    return b == bytes([0x98]) and ours.mnemonic == "cbw"


def rule_nop(b, ours, theirs):
    op, pre = opcode_after_prefixes(b)
    return op[:1] == b"\x90" and pre and ours.mnemonic == "nop"


def rule_wait(b, ours, theirs):
    return b[0] == 0x9B and ours.mnemonic == "wait"


def rule_x87_old_names(b, ours, theirs):
    op, _ = opcode_after_prefixes(b)
    return len(op) >= 2 and op[0] in (0xDC, 0xDE) and op[1] >= 0xC0 and ours.length == theirs.length


def rule_x87_missing(b, ours, theirs):
    op, _ = opcode_after_prefixes(b)
    return (len(op) >= 2 and op[0] in (0xDA, 0xDB, 0xDF) and op[1] >= 0xC0 and
            ours.mnemonic in ("UNDEF", "?undef?"))


def rule_sse2(b, ours, theirs):
    op, pre = opcode_after_prefixes(b)
    return (0x66 in pre or op[:1] == b"\xF2") and (b"\x0F" in op[:2] or op[:1] == b"\xF2")


def rule_sse_move_rows(b, ours, theirs):
    op, _ = opcode_after_prefixes(b)
    return (len(op) >= 3 and op[0] == 0x0F and op[1] in (0x12, 0x16) and op[2] >= 0xC0 and
            ours.mnemonic in ("movlps", "movhps"))


def rule_bad(b, ours, theirs):
    return theirs.mnemonic in ("(bad)", ".byte")


RULES = [
    ("two-byte opcode without a row (0F 1F nopl/nopw, 0F 0B ud2, 0F 4x cmovcc): \"UNDEF\", 2 bytes",
     rule_two_byte_missing),
    ("$F0 is an opcode: \"lock\" is a line of its own", rule_lock),
    ("$F3 $0F takes the next byte as an SSE row (scalar prefix), the end row \"???\" when missing",
     rule_f3_sse),
    ("a repeat prefix before a byte that is no string operation swallows that byte (\"rep\" line)",
     rule_repeat),
    ("$98 is \"cbw\" also with a 32-bit operand size", rule_cbw),
    ("$90 is \"nop\" whatever the prefixes", rule_nop),
    ("$9B is \"wait\", an instruction of its own", rule_wait),
    ("x87 $DC/$DE register forms take the names of the older style (FpuDCRegNames, FpuDE1Names, "
     "FpuDERegNames); objdump swaps the reversed sub/div names", rule_x87_old_names),
    ("x87 register forms missing from the tables (fcmov, fcomi, fucomi, fcomip, fucomip): \"UNDEF\" or "
     "\"?undef?\"", rule_x87_missing),
    ("SSE2 and later ($66 or $F2 with $0F): outside the tables", rule_sse2),
    ("SSE rows $12 and $16 give the register forms movhlps / movlhps only as the Scalar name (with $F3); "
     "without it they read movlps / movhps", rule_sse_move_rows),
    ("bytes objdump cannot decode either", rule_bad),
]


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


def operands_agree(mine, theirs, raw):
    m = canon_ours(mine.mnemonic, mine.operands)
    if m in NO_OPERANDS or m.split()[0] in NO_OPERANDS or "." in mine.operands:
        return True
    a = canon_operands(mine.operands, True, mine.mnemonic)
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


OPERAND_RULES = [
    ("x87 $DE register forms with i = 1 have no operands (FpuDE1Names)",
     lambda op: len(op) >= 2 and op[0] == 0xDE and op[1] >= 0xC0 and op[1] & 7 == 1),
    ("x87 $D8 register forms always name st and st(i)",
     lambda op: len(op) >= 2 and op[0] == 0xD8 and op[1] >= 0xC0),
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
    total = agreed = following = operands_agreed = 0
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
                if operands_agree(mine, theirs, raw):
                    operands_agreed += 1
                elif any(rule(op) for _, rule in OPERAND_RULES):
                    operand_kinds[next(k for k, rule in OPERAND_RULES if rule(op))] += 1
                else:
                    operand_mismatches.append((exe, theirs.address, raw.hex(" "), mine.mnemonic, mine.operands,
                                               (theirs.mnemonic + " " + theirs.operands).strip()))
                continue
            raw = data[theirs.address - address:theirs.address - address + max(theirs.length, mine.length)]
            for kind, rule in RULES:
                if rule(raw, mine, theirs):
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
    if total == 0:
        print("nothing compared: objdump listed no instruction")
        return 1
    return 1 if unexplained or operand_mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
