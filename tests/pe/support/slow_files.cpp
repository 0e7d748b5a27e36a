#include "pe/support/slow_files.h"

#include <algorithm>

#include "pe/support/pe_builder.h"

namespace petest {

namespace {

constexpr uint32_t kText = 0x1000, kData = 0x2000;
constexpr uint32_t kIdata = kText + 0x10000;  // after 64 KB of code

std::string Code() { return std::string(0x200, '\x90'); }

}  // namespace

SlowImports ShiftedImportTables(uint32_t size, bool shifted_slots) {
    SlowImports r;
    // the descriptors and their terminator, the DLL name, one hint-name entry, then the table
    r.descriptors = size / 60;
    r.table_entries = size / 6;
    const uint32_t names_at = 20 * (r.descriptors + 1);
    const uint32_t table_at = names_at + 0x20;
    Bytes b;
    for (uint32_t i = 0; i < r.descriptors; ++i) {
        const uint32_t table = kIdata + table_at + 4 * i;
        b.U32(table).U32(0).U32(0).U32(kIdata + names_at).U32(shifted_slots ? table : kIdata + table_at);
    }
    b.Zeros(20);
    b.Str("SLOW.dll").To(names_at + 0x10).U16(7).Str("Same").U8(0).To(table_at);
    for (uint32_t i = 0; i < r.table_entries; ++i) b.U32(kIdata + names_at + 0x10);
    b.U32(0);
    PeFile pe;
    r.first_slot = pe.image_base + kIdata + table_at;
    // code that calls through the slots, one after another
    Bytes code;
    for (uint32_t k = 0; code.size() + 6 <= 0x10000; ++k) code.U8(0xFF).U8(0x15).U32(r.first_slot + 4 * (k % r.table_entries));
    code.To(0x10000);
    pe.sections = {Section(".text", kText, 0, code.s, 0x60000020), Section(".idata", kIdata, 0, b.s)};
    pe.SetDirectory(1, kIdata, 20 * (r.descriptors + 1));
    r.bytes = pe.Build();
    return r;
}

std::string OverlappingResourceDirectories(uint32_t size) {
    // The root has one entry, naming the directory at 24; from there each 8-byte entry is a named
    // entry whose directory starts at the following entry. Read as a directory header, two entries
    // give counts of thousands (the low and high halves of the next entry's offset).
    Bytes b;
    b.Zeros(12).U16(0).U16(1).U32(3).U32(0x80000000u | 24);
    const uint32_t entries = (size - 0x400) / 8;
    for (uint32_t j = 0; j < entries; ++j) b.U32(5).U32(0x80000000u | (24 + 8 * (j + 1)));
    PeFile pe;
    pe.sections = {Section(".text", kText, 0, Code(), 0x60000020), Section(".rsrc", kData, 0, b.s)};
    pe.SetDirectory(2, kData, static_cast<uint32_t>(b.size()));
    return pe.Build();
}

std::string ManyExportNames(uint32_t size, uint32_t name_length) {
    const uint32_t names = (size - 0x400) / 6;  // a name entry and an ordinal each
    const uint32_t name_rvas = kData + 0x300, ordinals = name_rvas + 4 * names, function = kData + 0x100;
    Bytes b;
    b.U32(0).U32(0).U16(0).U16(0).U32(kData + 0x40).U32(1).U32(1).U32(names).U32(function).U32(name_rvas).U32(ordinals);
    b.To(0x40).Str("MANY.dll").U8(0);
    b.To(0x100).U32(kText);
    b.To(0x110).Str(std::string(name_length, 'N')).U8(0);
    b.To(0x300);
    for (uint32_t i = 0; i < names; ++i) b.U32(kData + 0x110);
    b.Zeros(2 * size_t{names});
    PeFile pe;
    pe.sections = {Section(".text", kText, 0, Code(), 0x60000020), Section(".edata", kData, 0, b.s)};
    pe.SetDirectory(0, kData, static_cast<uint32_t>(b.size()));
    return pe.Build();
}

std::string NodelessResourceTree(uint32_t size) {
    const uint32_t k = std::min<uint32_t>(65534, (size - 0x400) / 24);
    // root at 0, level 2 at d2, level 3 at d3, then one name of one unit
    const uint32_t d2 = 16 + 8 * (k + 1), d3 = d2 + 16 + 8 * (k + 1), name = d3 + 16 + 8 * k;
    const uint32_t named = 0x80000000u | name;
    Bytes b;
    b.Zeros(12).U16(0).U16(static_cast<uint16_t>(k + 1)).U32(3).U32(0x80000000u | d2);
    for (uint32_t i = 0; i < k; ++i) b.U32(named).U32(0x80000000u | d2);
    b.Zeros(12).U16(0).U16(static_cast<uint16_t>(k + 1)).U32(1).U32(0x80000000u | d3);
    for (uint32_t i = 0; i < k; ++i) b.U32(named).U32(0x80000000u | d3);
    b.Zeros(12).U16(0).U16(static_cast<uint16_t>(k));
    for (uint32_t i = 0; i < k; ++i) b.U32(named).U32(0x80000000u | d3);
    b.U16(1).U16('N');
    PeFile pe;
    pe.sections = {Section(".text", kText, 0, Code(), 0x60000020), Section(".rsrc", kData, 0, b.s)};
    pe.SetDirectory(2, kData, static_cast<uint32_t>(b.size()));
    return pe.Build();
}

SlowImports ImportNamesInOneRun(uint32_t size) {
    SlowImports r;
    r.descriptors = 1;
    r.table_entries = (size - 0x800) / 5;  // a thunk and a byte of the run each
    const uint32_t table_at = 0x40, run_at = table_at + 4 * (r.table_entries + 1);
    Bytes b;
    b.U32(kData + table_at).U32(0).U32(0).U32(kData + 0x30).U32(kData + table_at).Zeros(20);
    b.To(0x30).Str("RUN.dll").U8(0).To(table_at);
    for (uint32_t i = 0; i < r.table_entries; ++i) b.U32(kData + run_at + i);
    b.U32(0).Str(std::string(r.table_entries + 258, 'R')).U8(0);
    PeFile pe;
    r.first_slot = pe.image_base + kData + table_at;
    Bytes code;
    code.U8(0xFF).U8(0x15).U32(r.first_slot).To(0x200);
    pe.sections = {Section(".text", kText, 0, code.s, 0x60000020), Section(".idata", kData, 0, b.s)};
    pe.SetDirectory(1, kData, 40);
    r.bytes = pe.Build();
    return r;
}

std::string LongRelocationBlock(uint32_t size) {
    const uint32_t block = (size - 0x400) & ~3u;
    Bytes b;
    b.U32(0x1000).U32(block);
    for (uint32_t i = 8; i < block; i += 2) b.U16(static_cast<uint16_t>(0x3000 | (i & 0xFFF)));
    PeFile pe;
    pe.sections = {Section(".text", kText, 0, Code(), 0x60000020), Section(".reloc", kData, 0, b.s)};
    pe.SetDirectory(5, kData, block);
    return pe.Build();
}

}  // namespace petest
