// TCodeView: the one loaded file of the viewer together with the object that reads it (the
// disassembler, which owns the label map and the directory readers).
#pragma once

#include <string>

#include "peview/components.h"
#include "peview/pe_file.h"

namespace peview {

// The disassembler type the loaded file owns. Until the listing lands it is the plain component
// owner; the listing's class derives from TComponents and takes its place here.
using TDisassemblerType = TComponents;

class TCodeView : public TExe {
public:
    // Attaches the disassembler, and with it every directory reader, to the loaded file.
    void Attach() { Disassembler.Attach(&Stream, PeOffset); }

    TDisassemblerType Disassembler;
};

}  // namespace peview
