#!/usr/bin/python3
"""Checks corvex-dump's header and directory views against independent PE readers.

Usage: check_pe_tools.py CORVEX_DUMP FOLDER [OBJDUMP]

For every .exe file in FOLDER: the file header, optional header and sections, exports, imports and
base relocations are compared with Debian's python3-pefile; for the i386 files also the file header,
optional header and data directories with `objdump -p`. Every value the independent readers hold must
be there on both sides. Exits 1 on any difference, on a missing reader and when nothing was checked.
"""
import calendar
import os
import re
import subprocess
import sys
import time

try:
    import pefile  # Debian's python3-pefile
except ImportError:
    sys.exit("check_pe_tools.py: the pefile module is missing (%s); install python3-pefile" % sys.executable)

OBJDUMP = "objdump"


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
        """The i386 file's headers and directories against objdump -p."""
        text = subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True, text=True,
                              env=dict(os.environ, TZ="UTC", LC_ALL="C")).stdout
        if "file format pei-i386" not in text:
            self.failures += 1
            print(f"{os.path.basename(path)}: {OBJDUMP} -p does not read it as pei-i386")
            return
        obj = {}
        for line in text.splitlines():
            m = re.match(r"^(\w+)\s+(?:0x)?([0-9a-fA-F]+)\b", line)  # "Characteristics 0x102"
            if m:
                obj.setdefault(m.group(1), int(m.group(2), 16))
            m = re.match(r"^Time/Date\t+([A-Z][a-z]{2} .+)$", line)  # the file header's stamp, in UTC here
            if m and "Time/Date" not in obj:
                obj["Time/Date"] = calendar.timegm(time.strptime(m.group(1).strip(), "%a %b %d %H:%M:%S %Y"))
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
            self.same(path, mine, ours.get(mine), obj.get(theirs))
        # Data directories: "Entry 1 00002000 00000050 Import Directory [.idata ...]"
        dirs = {}
        for line in text.splitlines():
            m = re.match(r"^Entry ([0-9a-f]) ([0-9a-f]{8}) ([0-9a-f]{8})", line)
            if m:
                dirs[int(m.group(1), 16)] = (int(m.group(2), 16), int(m.group(3), 16))
        ours_dirs = {}
        for line in dump(self.tool, path, "--directories"):
            m = re.match(r"^   \[ ?(\d+)\] =\s+([0-9A-F]+),\s*([0-9A-F]+)", line)
            if m:
                ours_dirs[int(m.group(1)) - 1] = (int(m.group(2), 16), int(m.group(3), 16))
        # objdump lists all 16 entries; the file holds NumberOfRvaAndSizes of them
        for i in range(min(obj.get("NumberOfRvaAndSizes", 16), 16)):
            self.same(path, f"directory {i}", ours_dirs.get(i), dirs.get(i))
        for i in sorted(set(ours_dirs) - set(range(min(obj.get("NumberOfRvaAndSizes", 16), 16)))):
            self.same(path, f"directory {i} beyond NumberOfRvaAndSizes", ours_dirs[i], None)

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
    global OBJDUMP
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    tool, folder = sys.argv[1], sys.argv[2]
    if len(sys.argv) == 4:
        OBJDUMP = sys.argv[3]
    formats = subprocess.run([OBJDUMP, "-i"], capture_output=True, text=True).stdout
    if "pei-i386" not in formats:
        print(f"{OBJDUMP} does not read the pei-i386 format; install Debian's binutils")
        return 1
    checker = Checker(tool)
    files = sorted(f for f in os.listdir(folder) if f.endswith(".exe"))
    by_objdump = 0
    for name in files:
        path = os.path.join(folder, name)
        checker.with_pefile(path)
        # objdump reads other machines' files with their own layouts; the viewer reads them as PE32
        if pefile.PE(path, fast_load=True).FILE_HEADER.Machine == 0x14C:
            checker.headers_vs_objdump(path)
            by_objdump += 1
    print(f"{len(files)} files ({by_objdump} also through objdump -p), {checker.checked} values checked, "
          f"{checker.failures} differences")
    if not files or not by_objdump:
        print("nothing to check: no .exe file, or none that objdump reads")
        return 1
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
