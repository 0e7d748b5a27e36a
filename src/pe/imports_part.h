// The import directory (data directory 1): the text dump of segment tab 2 and the slot-name lookup
// the listing uses for every plain 32-bit memory operand.
//
// FindImportName answers from an index built at the first lookup by one walk over the descriptors
// and thunk tables, in the order and with the stops of a walk made for one address: the first name
// thunk of an address wins, ordinal thunks never give a name, and an entry that lies outside the
// directory's section ends the walk, so no later slot is known.
//
// The walk's cost is bounded by the file's size whatever the file holds. Two walks that reach the
// same thunk with the same slot address go on alike from there, so a walk stops where it meets a run
// an earlier one covered (many descriptors over one table at shifted starts cost one table). Walks
// that cross a table at different slot addresses are not alike; for them the index stops growing
// after kIndexStepsPerDword thunk reads per dword of the file, which no file whose tables lie
// side by side reaches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/host.h"
#include "pe/pe_file.h"

namespace peview {

class TImportsPart : public TImage {
public:
    void Attach(const TFileBytes* stream, int32_t pe_offset);

    // Clears the memo and writes the dump (nothing when the directory is in no section). Past
    // DumpTextLimit the dump ends with a line giving the descriptor or thunk it stopped at.
    void ShowIn(platform::TextModel* memo, TViewerHost& host = NullHost());
    // True and "dllbase.function" when the 32-bit slot at that virtual address imports by name.
    // The first call after Attach builds the index.
    bool FindImportName(uint32_t slot_address, std::string* text) const;

    // Descriptors and thunks read by the index build so far (its whole cost is a multiple of it).
    uint64_t IndexSteps() const { return steps_; }
    // Bytes the index keeps (names are not among them: they stay in the file).
    uint64_t IndexBytes() const { return slots_.capacity() * sizeof(SlotEntry); }
    // The bound of the index build: steps per dword of the file, beyond a fixed allowance.
    static constexpr uint64_t kIndexStepsPerDword = 1;
    static constexpr uint64_t kIndexStepsAllowance = 1 << 16;

    int32_t DirOffset = 0;
    uint32_t DirRva = 0;
    platform::TextModel* Memo = nullptr;
    std::string DllName;
    std::string ErrorText;

    // The DLL name up to its first "." (empty when there is none).
    static std::string BaseName(const std::string& dll);

private:
    void Dump(int32_t dir_offset, uint32_t remaining, uint32_t dir_rva, TMemoWriter& out, TViewerHost& host);
    bool DumpThunks(uint32_t slot, uint32_t remaining, uint32_t table, TMemoWriter& out, TViewerHost& host);
    bool OverTextLimit(const TMemoWriter& out, int64_t at);
    void BuildSlotIndex() const;

    int64_t text_limit_ = 0;
    int64_t stopped_at_ = -1;  // the descriptor or thunk where the text limit ended the dump

    // A slot of the index: where its DLL name and its function name lie in the file. Names are read
    // when asked for, never copied: a table may name a different offset of one long run of bytes
    // with every thunk, and copies would take 256 bytes of memory for each 4 bytes of the file.
    struct SlotEntry {
        uint32_t slot = 0;
        uint32_t dll_at = 0;       // file offset of the DLL name
        uint32_t function_at = 0;  // file offset of the hint-name entry
        bool used = false;
    };
    // The entry of the slot, or the free entry where it belongs.
    SlotEntry& Probe(uint32_t slot) const;
    void Grow() const;

    // The index: open addressing on the slot address, built once per file.
    mutable bool indexed_ = false;
    mutable std::vector<SlotEntry> slots_;
    mutable size_t slot_count_ = 0;
    mutable uint64_t steps_ = 0;
};

}  // namespace peview
