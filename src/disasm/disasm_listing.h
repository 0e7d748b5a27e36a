// TListing: the listing of a byte range of the loaded file as 32-bit x86 instructions, one pane line
// per instruction, with header lines, label lines, labelled call and jump targets, export and import
// names, comments, upper-case mode and a summary line.
//
// What it reads besides the code bytes (the user labels, the export names, the import slots, the
// header values of its first lines, the window's message pump) it asks of its TListingSource, which
// the viewer implements over the loaded file's directory parts. The decoding itself is TDecoder's,
// the line text TLineFormatter's; this class runs the loop: it appends lines to OutputMemo in
// batches, and on the foundation's message clock it hands them to the pane, lets the window process
// messages and polls the Escape key, so neither costs a full step per instruction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disasm/disasm_format.h"
#include "platform/memo_writer.h"
#include "platform/text_model.h"

namespace peview {

using platform::TMemoWriter;

// The two maps of names a listing shows.
enum class TNameMap { Labels, Exports };

// What the listing reads of the loaded file besides its code bytes.
class TListingSource {
public:
    // The loaded file's bytes: the listing reads nothing outside them.
    virtual const uint8_t* ListingData() const = 0;
    virtual int64_t ListingSize() const = 0;
    // The header values of the listing's first lines.
    virtual uint32_t EntryAddress() const = 0;
    virtual uint32_t BaseOfCode() const = 0;
    virtual uint32_t ImageBase() const = 0;
    // The user labels (in the order they were added) and the export names: their count, the address
    // of entry i, and the name of an address (true when it has an entry, even one with an empty name).
    virtual int32_t NameCount(TNameMap map) const = 0;
    virtual uint32_t NameAddress(TNameMap map, int32_t i) const = 0;
    virtual bool FindName(TNameMap map, uint32_t address, std::string* name) const = 0;
    virtual void AddLabel(uint32_t address, const std::string& name) = 0;
    // The import held by the slot at the address, as "dll.function".
    virtual bool FindImportName(uint32_t slot, std::string* name) = 0;
    // The window: pending messages processed; whether Escape is held.
    virtual void ProcessMessages() = 0;
    virtual bool EscapeHeld() = 0;

protected:
    ~TListingSource() = default;
};

class TListing : private TDisasmSymbols {
public:
    explicit TListing(TListingSource& source) : source_(source) {}
    TListing(const TListing&) = delete;
    TListing& operator=(const TListing&) = delete;

    // Appends the listing of the bytes [offset, offset + size) of the loaded file to OutputMemo, the
    // first byte having the virtual address `start_address`, and sets Summary. The last instruction
    // is listed whole even when it runs past the range; nothing before the start or past the end of
    // the file is read. A listing started while one runs (from a window message the loop processed)
    // takes over: the running one stops where it is and leaves the pane and Summary to the new one.
    void Disassemble(int64_t offset, uint32_t start_address, uint32_t size);

    // The virtual address of a file offset inside the current listing.
    uint32_t PositionToAddress(int64_t position) const {
        return static_cast<uint32_t>(position - StartOffset) + StartAddress;
    }
    // Is a listing running (the window may be processing messages from inside it)?
    bool Running() const { return depth_ > 0; }
    // Does a mnemonic end a block ("ret...", "jmp")?
    static bool IsBlockEnd(const char* mnemonic) {
        return (mnemonic[0] == 'r' && mnemonic[1] == 'e' && mnemonic[2] == 't') ||
               (mnemonic[0] == 'j' && mnemonic[1] == 'm' && mnemonic[2] == 'p');
    }

    bool StopFlag = false;           // set by Escape or by the owner; ends the listing
    int32_t DefaultOperandSize = 1;  // 1 = 32-bit, 0 = 16-bit
    int32_t DefaultAddressSize = 1;
    uint32_t StartAddress = 0;
    bool FilterMode = false;         // label lines, labelled targets, blank line after ret and jmp
    bool UpperMode = false;          // instruction lines in upper case
    bool CommentMode = false;        // comments shown
    int64_t Position = 0;            // current file offset
    int64_t StartOffset = 0;
    std::string Line;                // the last instruction line
    std::string Summary;             // summary line of the last listing
    std::string TargetName = "(unknown)";
    platform::TextModel* OutputMemo = nullptr;  // not owned
    // When set, the listing's text goes here in large pieces instead of into OutputMemo (a
    // command-line dump that writes it out as it comes).
    TMemoWriter::Sink OutputSink;

private:
    // A set of addresses in one open-addressed table: whether a call or jump target has a user label or
    // an export name at all is one probe, and the maps are asked only for the few that have.
    class TAddressSet {
    public:
        void Clear();
        void Insert(uint32_t address);
        bool Contains(uint32_t address) const {
            if (address == kEmpty) return has_empty_;
            for (size_t i = Slot(address);; i = (i + 1) & mask_) {
                if (slots_[i] == address) return true;
                if (slots_[i] == kEmpty) return false;
            }
        }

    private:
        static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // a free slot (the address itself is a flag)
        size_t Slot(uint32_t address) const { return (address * 0x9E3779B1u) >> shift_ & mask_; }
        std::vector<uint32_t> slots_ = std::vector<uint32_t>(2, kEmpty);
        size_t mask_ = 1;
        int shift_ = 31;
        size_t count_ = 0;
        bool has_empty_ = false;
    };
    void SyncLabels(uint32_t offset);

    void AddHeaderLines(TMemoWriter& out, int64_t offset);
    void EmitLabelLine(TMemoWriter& out, uint32_t address);
    void MarkLabels(TNameMap map);

    // TDisasmSymbols: the user labels first, then the export names; import slots.
    bool FindLabel(uint32_t address, std::string* name) override;
    bool FindExportName(uint32_t address, std::string* name) override;
    bool FindImportName(uint32_t slot, std::string* name) override;
    void ImportThunkFound(uint32_t address, const std::string& name) override;

    TListingSource& source_;
    int depth_ = 0;               // listings running, the newest innermost
    uint64_t generation_ = 0;     // counts listings started; a listing ends when a newer one started
    std::string name_;            // scratch for label lookups
    // The addresses of the running listing that have a user label or an export name, as offsets
    // from its start, sorted: the listing walks up the addresses, so a cursor tells in one step
    // whether an instruction's address needs the lookups at all. User labels added meanwhile are
    // marked when the labels change.
    std::vector<uint32_t> marks_;
    size_t next_mark_ = 0;
    uint32_t mark_span_ = 0;
    TAddressSet targets_;         // the addresses of the user labels and export names
    int32_t seen_labels_ = 0;     // user labels marked and in the set so far
    uint32_t seen_last_ = 0;      // the address of the last of them
    bool labels_touched_ = false;  // the labels may have changed since: messages ran
};

}  // namespace peview
