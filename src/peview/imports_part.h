// The import directory (data directory 1): the text dump of segment tab 2 and the slot-name lookup
// the listing uses for every plain 32-bit memory operand.
//
// FindImportName answers from an index built at attach by one walk over the descriptors and thunk
// tables, in the order and with the stops of a walk made for one address: the first name thunk of
// an address wins, ordinal thunks never give a name, and an entry that lies outside the directory's
// section ends the walk, so no later slot is known.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "peview/host.h"
#include "peview/pe_file.h"

namespace peview {

class TImportsPart : public TImage {
public:
    void Attach(const TFileBytes* stream, int32_t pe_offset);

    // Clears the memo and writes the dump (nothing when the directory is in no section).
    void ShowIn(platform::TextModel* memo, TViewerHost& host = NullHost());
    // True and "dllbase.function" when the 32-bit slot at that virtual address imports by name.
    bool FindImportName(uint32_t slot_address, std::string* text) const;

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
    void BuildSlotIndex();

    std::unordered_map<uint32_t, std::string> slots_;
};

}  // namespace peview
