// The text of a decoded instruction: operand texts, the listing line and upper-case mode.
//
// Line layout: the address and the instruction's bytes left-aligned in 27 columns, a blank, the
// mnemonic left-aligned in 7, a blank and the operands ("op1,op2"); with a comment the line is
// padded to 50 columns and followed by " ;" and the comment. Hexadecimal digits are upper case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "disasm/disasm_decoder.h"
#include "platform/line_room.h"

namespace peview {

using platform::TLineRoom;
using platform::TStringRoom;

// The names the listing shows for addresses; the listing implements it over the label maps and the
// import directory.
class TDisasmSymbols {
public:
    virtual ~TDisasmSymbols() = default;
    // User labels: true when the address has an entry, even one with an empty name.
    virtual bool FindLabel(uint32_t address, std::string* name) = 0;
    // Export names: true when the address has an entry.
    virtual bool FindExportName(uint32_t address, std::string* name) = 0;
    // The import held by the slot at the address, as "dll.function".
    virtual bool FindImportName(uint32_t slot, std::string* name) = 0;
    // An indirect jmp at `address` goes through the slot of import `name`.
    virtual void ImportThunkFound(uint32_t address, const std::string& name) = 0;
};

struct TFormatOptions {
    bool FilterMode = false;   // labelled call and jump targets
    bool CommentMode = false;  // comments shown
    bool UpperMode = false;    // instruction lines in upper case
};

class TLineFormatter {
public:
    explicit TLineFormatter(TDisasmSymbols* symbols = nullptr) : symbols_(symbols) {}
    TLineFormatter(const TLineFormatter&) = delete;  // (its room writes into its own buffer)
    TLineFormatter& operator=(const TLineFormatter&) = delete;

    TFormatOptions Options;

    // The bytes that may be read from: an instruction's bytes are read sixteen at a time when they lie
    // that far before `end` (the end of the loaded file), else copied out first.
    void SetReadableEnd(const uint8_t* end) { sixteen_readable_until_ = end ? reinterpret_cast<uintptr_t>(end) - 16 : 0; }

    // The listing line of `ins`, whose bytes start at `bytes` and whose first byte has the virtual
    // address `va`, in the formatter's kept buffer (valid until the next call). Runs the import-thunk
    // callback when the instruction is one.
    // (inline, as Write: disasm_format_fast.h)
    inline std::string_view Format(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va);
    // The same line written at room.line; returns its size.
    inline size_t Write(TLineRoom& room, const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va);
    // Whether the last line holds a name (label, export, import), the only part of it not written
    // from the formatter's own tables, which may hold any bytes.
    bool NameWritten() const { return name_written_; }
    // The same line copied into `line`.
    void FormatLine(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va, std::string& line);

    // The operand texts alone (Operand1 and Operand2 joined by ",").
    void FormatOperands(const DecodedInstruction& ins, uint32_t va, std::string& out);

private:
    size_t WriteLine(TLineRoom& room, char* line, const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va);
    char* WriteHead(char* p, const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va) const;
    // (room: where the line is written, which a name makes room in; own: the follow:: flags of the
    // operands written by WriteOwn)
    char* WriteOperands(TLineRoom& room, const DecodedInstruction& ins, uint32_t va, char* p);
    char* WriteOperand(TLineRoom& room, uint32_t own, const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                       char* p);
    [[gnu::noinline]] char* WriteOwn(TLineRoom& room, const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                                     char* p);
    [[gnu::noinline]] char* WriteModRm16(const DisOperand& op, char* p);
    [[gnu::noinline]] char* WriteDisp32(TLineRoom& room, const DecodedInstruction& ins, const DisOperand& op,
                                        uint32_t va, char* p);
    [[gnu::noinline]] char* WriteNearTarget(TLineRoom& room, const DisOperand& op, char* p);

    TDisasmSymbols* symbols_;
    std::string name_;    // scratch for lookups
    bool name_written_ = false;
    uintptr_t sixteen_readable_until_ = 0;  // the last address sixteen bytes may be read from; 0 for none
    std::string buffer_;    // Format's line; keeps its size from line to line
    TStringRoom buffer_room_{buffer_};
};

// Appends value as upper-case hexadecimal with at least `digits` digits (zero-padded).
void AppendHex(std::string& out, uint32_t value, int digits);

// Upper case, letters a-z only; the byte after a code page 932 lead byte is left as it is, so
// double-byte characters in label and import names stay intact.
void ApplyCase(std::string& line);
void ApplyCase(char* text, size_t n);

}  // namespace peview

#include "disasm/disasm_format_fast.h"
