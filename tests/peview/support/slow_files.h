// Files made to be slow: small PE files whose directories make a reader that follows them naively
// read the same bytes again and again. Each fills about `size` bytes.
#pragma once

#include <cstdint>
#include <string>

namespace petest {

// Import descriptors that all run through one long table of name thunks, each starting one entry
// further in. With `shifted_slots` each descriptor's address table starts one slot further as well
// (the walks meet the same slots at the same thunks); without, all share one first slot.
struct SlowImports {
    std::string bytes;
    uint32_t descriptors = 0;
    uint32_t table_entries = 0;
    uint32_t first_slot = 0;  // the virtual address of the first descriptor's first slot
};
SlowImports ShiftedImportTables(uint32_t size, bool shifted_slots);

// A resource tree whose directories overlap: every entry names the directory that starts at the
// next entry, so each directory is new and yet holds nearly all the entries of the one before.
std::string OverlappingResourceDirectories(uint32_t size);

// An export directory whose name table fills the file, every entry naming the same 255-byte name:
// few bytes of the file for each long line of the dump and entry of the export-name map.
std::string ManyExportNames(uint32_t size);

}  // namespace petest
