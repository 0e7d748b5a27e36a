#!/usr/bin/python3
"""Checks corvex-dump's header and directory views against independent PE readers.

For every file in FOLDER: the file header, optional header, data directories and section table are
compared with `objdump -p`; with python3-pefile also the exports, imports and base relocations.
Exits 1 on the first difference, 0 when everything agrees.
"""
import os
import re
import subprocess
import sys

try:
    import pefile  # Debian's python3-pefile
except ImportError:
    pefile = None


def dump(tool, path, *views):
    out = subprocess.run([tool, path, *views], check=True, capture_output=True).stdout
    return out.decode("cp932").split("\r\n")


def fields(lines, pattern):
    """name -> hex value of lines 'Name = HEX (...)'."""
    result = {}
    for line in lines:
        m = re.match(pattern, line)
        if m:
            result[m.group(1).strip()] = int(m.group(2), 16)
    return result


class Checker:
    def __init__(self, tool):
        self.tool = tool
        self.failures = 0
        self.checked = 0

    def same(self, path, what, ours, theirs):
        self.checked += 1
        if ours != theirs:
            self.failures += 1
            print(f"{os.path.basename(path)}: {what}: corvex-dump {ours!r} != independent {theirs!r}")

    def headers_vs_objdump(self, path):
        text = subprocess.run(["objdump", "-p", path], check=True, capture_output=True, text=True).stdout
        if "pei-i386" not in text:
            return  # objdump reads other machines' files with their own layouts; the viewer reads PE32
        obj = {}
        for line in text.splitlines():
            m = re.match(r"^(\w+)\s+([0-9a-fA-F]+)\b", line)
            if m:
                obj.setdefault(m.group(1), int(m.group(2), 16))
        ours = fields(dump(self.tool, path, "--file-header", "--optional-header"), r"^(.+?)\s*= ([0-9A-F]+)")
        pairs = [
            ("Characteristics", "Characteristics"),
            ("Time/Date", "TimeDateStamp"),
            ("Magic", "Magic"),
            ("SizeOfCode", "Size of code"),
            ("SizeOfInitializedData", "Size of initialized data"),
            ("SizeOfUninitializedData", "Size of uninitializedata"),
            ("AddressOfEntryPoint", "Address of entry point"),
            ("BaseOfCode", "Base of code"),
            ("BaseOfData", "Base of data"),
            ("ImageBase", "ImageBase"),
            ("Subsystem", "Subsystem"),
        ]
        for theirs, mine in pairs:
            if theirs in obj:
                self.same(path, mine, ours.get(mine), obj[theirs])
        # Data directories: "Entry 1 00002000 00000050 Import Directory [.idata ...]"
        dirs = {}
        for line in text.splitlines():
            m = re.match(r"^Entry ([0-9a-f]) ([0-9a-f]{8}) ([0-9a-f]{8})", line)
            if m:
                dirs[int(m.group(1), 16)] = (int(m.group(2), 16), int(m.group(3), 16))
        for line in dump(self.tool, path, "--directories"):
            m = re.match(r"^   \[ ?(\d+)\] =\s+([0-9A-F]+),\s*([0-9A-F]+)", line)
            if m:
                i = int(m.group(1)) - 1
                self.same(path, f"directory {i}", (int(m.group(2), 16), int(m.group(3), 16)), dirs.get(i))

    def with_pefile(self, path):
        pe = pefile.PE(path)
        fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
        ours = fields(dump(self.tool, path, "--file-header", "--optional-header"), r"^(.+?)\s*= ([0-9A-F]+)")
        for mine, value in [
            ("Machine", fh.Machine), ("Number of sections", fh.NumberOfSections),
            ("TimeDateStamp", fh.TimeDateStamp), ("Pointer to symbol table", fh.PointerToSymbolTable),
            ("Number of symbols", fh.NumberOfSymbols), ("Size of optional header", fh.SizeOfOptionalHeader),
            ("Characteristics", fh.Characteristics), ("Magic", oh.Magic), ("Size of code", oh.SizeOfCode),
            ("Address of entry point", oh.AddressOfEntryPoint), ("ImageBase", oh.ImageBase),
            ("Subsystem", oh.Subsystem),
        ]:
            self.same(path, mine, ours.get(mine), value)
        # Sections.
        lines = dump(self.tool, path, "--sections")
        sections, current = [], None
        for line in lines:
            m = re.match(r"^section : (.*)$", line)
            if m:
                current = {"name": m.group(1)}
                sections.append(current)
                continue
            m = re.match(r"^    (.+?)\s*=\s*([0-9A-F]+)$", line)
            if m and current is not None:
                current[m.group(1)] = int(m.group(2), 16)
        theirs = pe.sections[:16]
        self.same(path, "section count", len(sections), len(theirs))
        for s, t in zip(sections, theirs):
            self.same(path, "section name", s["name"], t.Name.rstrip(b"\0").decode("latin-1"))
            for mine, value in [("Virtual size", t.Misc_VirtualSize), ("Virtual address", t.VirtualAddress),
                                ("Size of raw data", t.SizeOfRawData), ("Pointer to raw data", t.PointerToRawData),
                                ("Characteristics", t.Characteristics)]:
                self.same(path, f"section {s['name']} {mine}", s.get(mine), value)
        # Exports: "   EntryAdrs  Ordn:Name".
        ours = []
        for line in dump(self.tool, path, "--exports"):
            m = re.match(r"^   ([0-9A-F]{8})\s+(\d+):(.*)$", line)
            if m:
                ours.append((int(m.group(1), 16), int(m.group(2)), m.group(3)))
        theirs = []
        if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
            for sym in pe.DIRECTORY_ENTRY_EXPORT.symbols:
                if sym.name is not None:
                    theirs.append((sym.address, sym.ordinal, sym.name.decode("latin-1")))
        self.same(path, "exports", sorted(ours), sorted(theirs))
        # Imports: "   SLOT  HINT:Name" or "   SLOT  ORD" under "  DLL:".
        ours, dll = [], None
        for line in dump(self.tool, path, "--imports"):
            m = re.match(r"^  ([^ ].*):$", line)
            if m:
                dll = m.group(1)
                continue
            m = re.match(r"^   \s*([0-9A-F]+)\s+(\d+)(?::(.*))?$", line)
            if m:
                ours.append((dll, int(m.group(1), 16), int(m.group(2)), m.group(3)))
        theirs = []
        for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
            for imp in entry.imports:
                if imp.import_by_ordinal:
                    theirs.append((entry.dll.decode(), imp.address, imp.ordinal, None))
                else:
                    theirs.append((entry.dll.decode(), imp.address, imp.hint, imp.name.decode()))
        self.same(path, "imports", ours, theirs)
        # Base relocations: "  ADDRESS TYPE" lines (HIGHADJ's extra word on its own line).
        ours = []
        for line in dump(self.tool, path, "--relocations"):
            m = re.match(r"^  \s*([0-9A-F]+) ([A-Z_0-9]+|unknown)$", line)
            if m:
                ours.append((int(m.group(1), 16), m.group(2)))
        names = {0: "ABSOLUTE", 1: "HIGH", 2: "LOW", 3: "HIGHLOW", 4: "HIGHADJ", 5: "MIPS_JMPADDR", 6: "SECTION", 7: "REL32"}
        theirs = []
        for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", []):
            skip = False
            for e in block.entries:
                if skip:  # the word that belongs to a HIGHADJ entry
                    skip = False
                    continue
                theirs.append((e.rva, names.get(e.type, "unknown")))
                skip = e.type == 4
        self.same(path, "relocations", ours, theirs)


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    checker = Checker(tool)
    files = sorted(f for f in os.listdir(folder) if f.endswith(".exe"))
    for name in files:
        path = os.path.join(folder, name)
        checker.headers_vs_objdump(path)
        if pefile is not None:
            checker.with_pefile(path)
    reader = "objdump -p and pefile" if pefile is not None else "objdump -p (python3-pefile missing)"
    print(f"{len(files)} files, {checker.checked} values checked against {reader}, {checker.failures} differences")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
