// The base relocation directory (data directory 5): the text dump of segment tab 6.
#pragma once

#include <cstdint>

#include "pe/host.h"
#include "pe/pe_file.h"

namespace peview {

class TRelocationsPart : public TImage {
public:
    void Attach(const TFileBytes* stream, int32_t pe_offset) {
        TAccess::Attach(stream, pe_offset);
        StopFlag = false;
    }
    // Clears the memo and writes the dump (nothing when the directory is in no section).
    void ShowIn(platform::TextModel* memo, TViewerHost& host = NullHost());
    // Writes the dump; past DumpTextLimit it ends with a line naming the entry it stopped at.
    void Dump(int64_t offset, TViewerHost& host = NullHost());

    bool StopFlag = false;
    platform::TextModel* Memo = nullptr;
};

}  // namespace peview
