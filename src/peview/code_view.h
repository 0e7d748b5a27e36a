// TCodeView: the one loaded file of the viewer together with the object that reads it (the
// disassembler, which owns the label map and the directory readers and lists code over them).
#pragma once

#include <cstdint>
#include <string>

#include "disasm/disasm_listing.h"
#include "pe/components.h"
#include "pe/pe_file.h"

namespace peview {

// The loaded file's component owner and its listing, which reads the labels, the export names and
// the import slots of these components.
class TDisAssemble : public TComponents, private TListingSource, public TListing {
public:
    TDisAssemble() : TListing(static_cast<TListingSource&>(*this)) {}

    // TComponents::Attach, and the summary of the previous file cleared.
    void Attach(const TFileBytes* stream, int32_t pe_offset) {
        TComponents::Attach(stream, pe_offset);
        Summary.clear();
    }

private:
    const TMap& Names(TNameMap map) const { return map == TNameMap::Labels ? Labels : Exports.NameMap(); }

    // TListingSource
    const uint8_t* ListingData() const override { return File().Data(); }
    int64_t ListingSize() const override { return File().Size(); }
    uint32_t EntryAddress() const override { return ReadNtHeaders().AddressOfEntryPoint(); }
    uint32_t BaseOfCode() const override { return ReadNtHeaders().BaseOfCode(); }
    uint32_t ImageBase() const override { return ReadNtHeaders().ImageBase(); }
    int32_t NameCount(TNameMap map) const override { return Names(map).Count(); }
    uint32_t NameAddress(TNameMap map, int32_t i) const override {
        return static_cast<uint32_t>(Names(map).AddressAt(i));
    }
    bool FindName(TNameMap map, uint32_t address, std::string* name) const override {
        return Names(map).Find(static_cast<int32_t>(address), name);
    }
    void AddLabel(uint32_t address, const std::string& name) override { Labels.Add(static_cast<int32_t>(address), name); }
    bool FindImportName(uint32_t slot, std::string* name) override { return Imports.FindImportName(slot, name); }
    void ProcessMessages() override { Host->ProcessMessages(); }
    bool EscapeHeld() override { return Host->EscapeHeld(); }
};

// The disassembler the loaded file owns: the listing's class, which is also the component owner.
using TDisassemblerType = TDisAssemble;

class TCodeView : public TExe {
public:
    // Attaches the disassembler, and with it every directory reader, to the loaded file.
    void Attach() { Disassembler.Attach(&Stream, PeOffset); }

    TDisassemblerType Disassembler;
};

}  // namespace peview
