#!/usr/bin/env python3
"""Golden listing of one case through `corvex-dump --listing`.

A case file NAME.case holds the code bytes in hexadecimal ("#" starts a comment) and optional lines:
  options: --filter --upper --comment    listing options
  label: 00401005 name                   a user label (given to corvex-dump as a label file; the
                                         name may be empty)
  export: 00401010 name                  an exported function at that address
Every code line states what it lists after "#": its instructions separated by " | ", each written
as the listing shows it after the bytes column ("mov eax,dword ptr [eax]", upper case in upper-case
mode, the comment column after " ; " when it is on), optionally preceded by the instruction's
address and its bytes, and followed by a free note after " -- ". The runner checks the statements
against the listing as well, so a rewritten golden file cannot drift from them unnoticed.
The runner builds a PE file with the bytes as its code section (RVA 0x1000, the last bytes of the
file, so an instruction cut off by the end of the bytes is cut off by the end of the file), an import
directory whose slots are 00402100 KERNEL32.ExitProcess, 00402104 KERNEL32.GetModuleHandleA and
0040210C USER32.MessageBoxA, and the exports asked for; lists the whole code section and compares
the output with NAME.txt. QDX_UPDATE_GOLDEN=1 rewrites NAME.txt instead.

usage: run.py CORVEX_DUMP NAME.case WORK_DIR
"""
import os
import struct
import subprocess
import sys

IMAGE_BASE = 0x400000


def build_imports():
    d = bytearray(0x200)
    # descriptors: lookup table, stamp, forwarder chain, name, address table
    struct.pack_into("<5I", d, 0x00, 0x2080, 0, 0, 0x20C0, 0x2100)
    struct.pack_into("<5I", d, 0x14, 0x2090, 0, 0, 0x20D0, 0x210C)
    struct.pack_into("<3I", d, 0x80, 0x2140, 0x2150, 0)   # KERNEL32 lookup table
    struct.pack_into("<2I", d, 0x90, 0x2170, 0)           # USER32 lookup table
    d[0xC0:0xC0 + 12] = b"KERNEL32.dll"
    d[0xD0:0xD0 + 10] = b"USER32.dll"
    struct.pack_into("<3I", d, 0x100, 0x2140, 0x2150, 0)  # address tables
    struct.pack_into("<2I", d, 0x10C, 0x2170, 0)
    for at, name in ((0x140, b"ExitProcess"), (0x150, b"GetModuleHandleA"), (0x170, b"MessageBoxA")):
        d[at + 2:at + 2 + len(name)] = name
    return bytes(d)


def build_exports(exports):
    rva = 0x3000
    n = len(exports)
    functions, names, ordinals, strings = 40, 40 + 4 * n, 40 + 8 * n, 40 + 10 * n
    blob = bytearray()
    name_rvas = []
    dll_rva = rva + strings
    blob += b"CASE.dll\0"
    for _, name in exports:
        name_rvas.append(rva + strings + len(blob))
        blob += name.encode("latin-1") + b"\0"
    d = bytearray(struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, dll_rva, 1, n, n, rva + functions, rva + names,
                              rva + ordinals))
    for address, _ in exports:
        d += struct.pack("<I", address - IMAGE_BASE)
    for r in name_rvas:
        d += struct.pack("<I", r)
    for i in range(n):
        d += struct.pack("<H", i)
    d += blob
    return bytes(d.ljust(0x200, b"\0"))


def build_pe(code, exports):
    sections = [(".rdata", 0x2000, build_imports(), 0x40000040)]
    if exports:
        sections.append((".edata", 0x3000, build_exports(exports), 0x40000040))
    sections.append((".text", 0x1000, code, 0x60000020))
    headers = bytearray(0x200)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, 0x80)
    pe = 0x80
    headers[pe:pe + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", headers, pe + 4, 0x14C, len(sections), 0, 0, 0, 224, 0x102)
    struct.pack_into("<HBBIIIIIII", headers, pe + 24, 0x10B, 6, 0, len(code), 0x400, 0, 0x1000, 0x1000, 0x2000,
                     IMAGE_BASE)
    struct.pack_into("<II", headers, pe + 56, 0x1000, 0x200)
    struct.pack_into("<I", headers, pe + 80, 0x10000)
    struct.pack_into("<I", headers, pe + 84, 0x200)
    struct.pack_into("<H", headers, pe + 92, 2)
    struct.pack_into("<I", headers, pe + 116, 16)
    if exports:
        struct.pack_into("<II", headers, pe + 120, 0x3000, 0x200)
    struct.pack_into("<II", headers, pe + 128, 0x2000, 0x200)
    raw = 0x200
    body = bytearray()
    for i, (name, rva, data, flags) in enumerate(sections):
        at = pe + 248 + 40 * i
        headers[at:at + 8] = name.encode().ljust(8, b"\0")
        struct.pack_into("<IIII", headers, at + 8, len(data), rva, len(data), raw + len(body))
        struct.pack_into("<I", headers, at + 36, flags)
        body += data
    return bytes(headers) + bytes(body), raw + len(body) - len(code)


def listed_instructions(listing):
    """(address, bytes in hex, text after the bytes column) of every instruction line."""
    result = []
    for line in listing.decode("latin-1").split("\r\n"):
        fields = line[:27].split()
        if len(fields) == 2 and len(fields[0]) == 8 and all(c in "0123456789ABCDEF" for c in fields[0] + fields[1]):
            result.append((int(fields[0], 16), fields[1], " ".join(line[28:].split())))
    return result


def check_statements(case, statements, listing):
    """Each code line's statement against the instructions its bytes were listed as."""
    listed = listed_instructions(listing)
    by_address = {address: (hexbytes, text) for address, hexbytes, text in listed}
    errors = []
    for number, offset, hexbytes, statement in statements:
        where = "%s:%d" % (case, number)
        if not statement:
            errors.append("%s: no statement of what the bytes list as" % where)
            continue
        address = IMAGE_BASE + 0x1000 + offset
        for part in statement.split(" | "):
            part = part.split(" -- ", 1)[0].split()
            if address not in by_address:
                errors.append("%s: no instruction listed at %08X for %r" % (where, address, " ".join(part)))
                break
            got_bytes, got_text = by_address[address]
            if part and part[0].upper().lstrip("0") == ("%X" % address).lstrip("0"):
                part = part[1:]
            if part and part[0].upper() == got_bytes:
                part = part[1:]
            if " ".join(part) != got_text:
                errors.append("%s: %08X states %r, listed %r" % (where, address, " ".join(part), got_text))
            address += len(got_bytes) // 2
        if address != IMAGE_BASE + 0x1000 + offset + len(hexbytes) // 2 and not statement.startswith("???"):
            errors.append("%s: the statement covers %d bytes of %d" % (where, address - IMAGE_BASE - 0x1000 - offset,
                                                                     len(hexbytes) // 2))
    return errors


def main():
    dump, case, work = sys.argv[1], sys.argv[2], sys.argv[3]
    name = os.path.splitext(os.path.basename(case))[0]
    options, labels, exports, hexdigits, statements = [], [], [], [], []
    for number, raw in enumerate(open(case, encoding="latin-1"), 1):
        line, _, statement = raw.partition("#")
        line = line.strip()
        if line and not line.split()[0].endswith(":"):
            statements.append((number, len("".join(hexdigits)) // 2, line.replace(" ", ""), statement.strip()))
        if line.startswith("options:"):
            options += line[8:].split()
        elif line.startswith("label:"):
            fields = line[6:].split(None, 1)  # a label without a name has an empty name
            labels.append((int(fields[0], 16), fields[1] if len(fields) > 1 else ""))
        elif line.startswith("export:"):
            address, export = line[7:].split(None, 1)
            exports.append((int(address, 16), export))
        else:
            hexdigits.append(line.replace(" ", ""))
    code = bytes.fromhex("".join(hexdigits))
    image, text_offset = build_pe(code, exports)
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, "case.exe"), "wb").write(image)
    with open(os.path.join(folder, "case.map"), "wb") as f:
        for address, label in labels:
            f.write((" %08X %s\r\n" % (address, label)).encode("latin-1"))
    out = subprocess.run([dump, "--labels", "case.map", "case.exe", "--listing", "%x" % text_offset,
                          "%x" % (IMAGE_BASE + 0x1000), "%x" % len(code)] + options,
                         cwd=folder, check=True, stdout=subprocess.PIPE).stdout
    golden = os.path.splitext(case)[0] + ".txt"
    errors = check_statements(case, statements, out)
    if errors:
        print("\n".join(errors))
        return 1
    if os.environ.get("QDX_UPDATE_GOLDEN") == "1":
        open(golden, "wb").write(out)
        print("rewrote " + golden)
        return 0
    expected = open(golden, "rb").read()
    if out == expected:
        return 0
    got, want = out.split(b"\r\n"), expected.split(b"\r\n")
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else b"<none>"
        w = want[i] if i < len(want) else b"<none>"
        if g != w:
            print("%s: line %d differs\n  expected: %r\n  actual:   %r" % (golden, i + 1, w, g))
            break
    return 1


if __name__ == "__main__":
    sys.exit(main())
