// TComponents: the owner of the user labels and of one reader per PE directory, all attached to the
// loaded file together; it also makes the section hex dump. The disassembler derives from it.
#pragma once

#include <cstdint>
#include <string>

#include "pe/exports_part.h"
#include "pe/host.h"
#include "pe/imports_part.h"
#include "pe/label_map.h"
#include "pe/pe_file.h"
#include "pe/relocations_part.h"
#include "pe/resource_part.h"

namespace peview {

// Attaches and holds nothing else: general reads of the loaded file.
class TDataPart : public TImage {};

class TComponents : public TImage {
public:
    // Attaches itself and every part, in the order labels' owner, imports (whose slot index waits
    // for the first lookup), exports (which builds the export-name map), resources, relocations,
    // data. The work is bounded by the file's size whatever the file holds.
    void Attach(const TFileBytes* stream, int32_t pe_offset);

    static std::string_view MachineName(uint32_t machine);

    // Appends the header line and one line per 16 bytes of [offset, offset + size) to SegmentMemo;
    // ends at the end of the file at the latest and when the host reports Escape.
    void DumpSection(int64_t offset, int32_t size, uint32_t address);
    // The dump of section i's raw data: its virtual size in bytes from its raw data pointer, at its
    // address in the loaded image.
    void DumpSectionNumber(int i);
    // The hex part and the character part of the 16 bytes at offset (zeros past the end of the file).
    std::string HexDumpLine(int64_t offset) const;

    TMap Labels;
    TExportsPart Exports;
    TImportsPart Imports;
    TResourcePart Resources;
    TRelocationsPart Relocations;
    TDataPart Data;
    bool LongWord = false;
    platform::TextModel* SegmentMemo = nullptr;
    // The window's Escape key and message pump; the null host until the window sets its own.
    TViewerHost* Host = &NullHost();
};

}  // namespace peview
