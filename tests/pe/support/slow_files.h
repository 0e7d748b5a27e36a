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

// An export directory whose name table fills the file, every entry naming the same name of
// `name_length` bytes: with 255, few bytes of the file for each long line of the dump and entry of
// the export-name map; with 1, the most entries of the map for the file's size.
std::string ManyExportNames(uint32_t size, uint32_t name_length = 255);

// A resource tree of three nodes that reads entries without end: the root's first entry is type 3,
// and every other root entry is a name among the ids (no node of its own), each followed into one
// level-2 directory; that one is an id and then names among the ids, each followed into one level-3
// directory of names among the ids. Each directory holds up to 65535 entries, as many as `size`
// allows: a naive walk reads about the cube of that.
std::string NodelessResourceTree(uint32_t size);

// One DLL whose name thunks each name the next byte of one long run of non-zero bytes: every slot
// is named by a different offset, and each name is the 256 bytes that follow it. The code section
// starts with a call through the first slot.
SlowImports ImportNamesInOneRun(uint32_t size);

// One base relocation block that claims the whole section: a HIGHLOW entry every two bytes.
std::string LongRelocationBlock(uint32_t size);

}  // namespace petest
