// TCodeView: the one loaded file of the viewer together with the object that reads it (the
// disassembler, which owns the label map and the directory readers).
#pragma once

#include <string>

#include "pe/components.h"
#include "peview/disasm_listing.h"
#include "pe/pe_file.h"

namespace peview {

// The disassembler the loaded file owns: the listing's class, which is also the component owner.
using TDisassemblerType = TDisAssemble;

class TCodeView : public TExe {
public:
    // Attaches the disassembler, and with it every directory reader, to the loaded file.
    void Attach() { Disassembler.Attach(&Stream, PeOffset); }

    TDisassemblerType Disassembler;
};

}  // namespace peview
