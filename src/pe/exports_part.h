// The export directory (data directory 0): the export-name map, the entries served to the
// "ExportEntry" command, and the text dump of segment tab 1.
//
// Attach reads only the directory. The name map is built at its first use (the first listing): a
// file's name table may take half a second and a hundred megabytes to index, which opening the file
// and the header views should not pay for.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pe/host.h"
#include "pe/label_map.h"
#include "pe/pe_file.h"

namespace peview {

struct EXPORT_ENTRY {
    std::string Name;
    uint16_t Ordinal = 0;  // ordinal[i] + Base, kept to 16 bits
    int32_t Address = 0;   // the function RVA
};

// The 40-byte directory.
struct ExportDirectoryData {
    std::array<uint8_t, 40> Raw{};
    uint32_t Characteristics() const { return GetU32(&Raw[0]); }
    uint32_t TimeDateStamp() const { return GetU32(&Raw[4]); }
    uint16_t MajorVersion() const { return GetU16(&Raw[8]); }
    uint16_t MinorVersion() const { return GetU16(&Raw[10]); }
    uint32_t Name() const { return GetU32(&Raw[12]); }
    uint32_t Base() const { return GetU32(&Raw[16]); }
    uint32_t NumberOfFunctions() const { return GetU32(&Raw[20]); }
    uint32_t NumberOfNames() const { return GetU32(&Raw[24]); }
    uint32_t AddressOfFunctions() const { return GetU32(&Raw[28]); }
    uint32_t AddressOfNames() const { return GetU32(&Raw[32]); }
    uint32_t AddressOfNameOrdinals() const { return GetU32(&Raw[36]); }
};

class TExportsPart : public TImage {
public:
    TExportsPart() { Reset(); }

    void Reset();
    // Reads the directory; NameMap() is built afresh at its next use.
    void Attach(const TFileBytes* stream, int32_t pe_offset);
    // The entries GetEntry serves: NumberOfNames, or fewer when the name or ordinal table runs past
    // the end of the file (none when one starts outside it).
    int32_t Count() const;
    EXPORT_ENTRY GetEntry(int32_t i) const;
    // Clears the memo and writes the dump; false when the directory's header is inconsistent.
    bool ShowIn(platform::TextModel* memo, TViewerHost& host = NullHost());
    bool Dump(TViewerHost& host = NullHost());

    int32_t DirectoryIndex = 0;
    int32_t DirOffset = 0;
    uint32_t DirRva = 0;
    uint32_t DirSize = 0;
    ExportDirectoryData ExportDirectory;
    int64_t NamesOffset = 0;
    int64_t FunctionsOffset = 0;
    int64_t OrdinalsOffset = 0;
    platform::TextModel* Memo = nullptr;
    std::string ErrorText;
    // ImageBase + function RVA -> "name.ordinal", built at the first call after Attach.
    const TMap& NameMap() const {
        if (!name_map_built_) BuildNameMap();
        return name_map_;
    }
    bool NameMapBuilt() const { return name_map_built_; }

private:
    // Name-table entry i's pieces: name, ordinal-table value, function RVA.
    std::string NameAt(uint32_t i) const;
    uint16_t OrdinalAt(uint32_t i) const { return File().Word(OrdinalsOffset + 2 * int64_t{i}); }
    uint32_t FunctionAt(uint32_t ord) const { return File().Dword(FunctionsOffset + 4 * int64_t{ord}); }
    void BuildNameMap() const;

    mutable TMap name_map_;
    mutable bool name_map_built_ = false;
};

}  // namespace peview
