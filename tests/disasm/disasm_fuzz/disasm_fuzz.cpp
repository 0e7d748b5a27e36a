// Fuzz target: the decoder and the line formatter alone over arbitrary bytes.
//
// Input: one byte of options (bit 0 upper case, bit 1 filter, bit 2 comments, bits 3-4 the label
// pattern), four bytes of the first instruction's address (little-endian), then the code. The code is
// decoded from its first byte to its end at each of the four operand and address sizes and every
// instruction is formatted; the label, export and import lookups answer for some addresses, with
// names that hold double-byte characters and bytes that look like letters. The decoder's quick path
// for common instructions must agree with its general path: each line is also decoded by the general
// path alone, and both must give the same length and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "disasm/disasm_decoder.h"
#include "disasm/disasm_format.h"

namespace {

class Symbols : public peview::TDisasmSymbols {
public:
    explicit Symbols(unsigned pattern) : mask_((1u << (pattern * 2)) - 1) {}
    bool FindLabel(uint32_t address, std::string* name) override { return Named(address, "label_\x82\x61", name); }
    bool FindExportName(uint32_t address, std::string* name) override { return Named(address >> 1, "Export\x95\x5c", name); }
    bool FindImportName(uint32_t slot, std::string* name) override { return Named(slot >> 2, "KERNEL32.dll.Sleep", name); }
    void ImportThunkFound(uint32_t, const std::string& name) override {
        if (name.empty()) std::abort();  // a thunk is reported only for a named slot
    }

private:
    // Every address whose low bits are zero has a name (pattern 0: every address, 3: one in 64).
    bool Named(uint32_t address, const char* text, std::string* name) const {
        if ((address & mask_) != 0) return false;
        if (name) *name = text;
        return true;
    }
    uint32_t mask_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const uint8_t options = data[0];
    const uint32_t va = data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24;
    const uint8_t* code = data + 5;
    const size_t code_size = size - 5;

    Symbols symbols((options >> 3) & 3);
    peview::TLineFormatter formatter(&symbols);
    formatter.Options.UpperMode = (options & 1) != 0;
    formatter.Options.FilterMode = (options & 2) != 0;
    formatter.Options.CommentMode = (options & 4) != 0;
    peview::DecodedInstruction ins, careful;
    std::string line, careful_line;
    for (int sizes = 0; sizes < 4; ++sizes) {
        peview::TDecoder decoder(code, code_size);
        decoder.DefaultOperandSize = sizes & 1;
        decoder.DefaultAddressSize = sizes >> 1;
        size_t pos = 0;
        while (pos < code_size) {
            const uint32_t address = va + static_cast<uint32_t>(pos);
            decoder.Decode(pos, address, ins);
            // Every instruction moves on, and only a cut-off one may reach the end of the bytes.
            if (ins.length == 0 || ins.length > code_size - pos) std::abort();
            if (ins.truncated && pos + ins.length != code_size) std::abort();
            formatter.FormatLine(ins, code + pos, address, line);
            if (decoder.DecodeCarefully(pos, address, careful) != ins.length) std::abort();
            formatter.FormatLine(careful, code + pos, address, careful_line);
            if (careful_line != line) std::abort();
            pos += ins.length;
        }
    }
    return 0;
}
