#include "disasm/disasm_listing.h"

#include <algorithm>

#include "disasm/disasm_decoder.h"
#include "platform/format.h"
#include "platform/message_clock.h"

namespace peview {

void TListing::TAddressSet::Clear() {
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    count_ = 0;
    has_empty_ = false;
}

void TListing::TAddressSet::Insert(uint32_t address) {
    if (address == kEmpty) {
        has_empty_ = true;
        return;
    }
    if (2 * (count_ + 1) > slots_.size()) {
        // at most half full, so that a probe for an address not in it ends soon
        std::vector<uint32_t> old(4 * slots_.size(), kEmpty);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        shift_ = 32 - __builtin_ctzll(slots_.size());
        count_ = 0;
        for (uint32_t a : old) {
            if (a != kEmpty) Insert(a);
        }
    }
    size_t i = Slot(address);
    for (; slots_[i] != kEmpty; i = (i + 1) & mask_) {
        if (slots_[i] == address) return;
    }
    slots_[i] = address;
    ++count_;
}

// The user labels as they are now, after messages ran or a thunk's label was added: labels may have
// been added, or replaced (fewer of them, or another last one where the last seen was). Those at or
// after `offset` can still be met and are marked at their places; all go into the targets' set.
// Marks and set entries of labels gone stay: they only cost a lookup that finds nothing.
void TListing::SyncLabels(uint32_t offset) {
    labels_touched_ = false;
    const int32_t count = source_.NameCount(TNameMap::Labels);
    const bool replaced =
        count < seen_labels_ || (seen_labels_ > 0 && source_.NameAddress(TNameMap::Labels, seen_labels_ - 1) != seen_last_);
    for (int32_t i = replaced ? 0 : seen_labels_; i < count; ++i) {
        const uint32_t address = source_.NameAddress(TNameMap::Labels, i);
        targets_.Insert(address);
        const uint32_t at = address - StartAddress;
        if (at >= offset && at < mark_span_) {
            marks_.insert(std::upper_bound(marks_.begin() + static_cast<long>(next_mark_), marks_.end(), at), at);
        }
    }
    seen_labels_ = count;
    seen_last_ = seen_labels_ > 0 ? source_.NameAddress(TNameMap::Labels, seen_labels_ - 1) : 0;
}

void TListing::AddHeaderLines(TMemoWriter& out, int64_t offset) {
    out.Add(TargetName);
    out.Add(platform::Format(" entry Address : %8.8x", source_.EntryAddress()));
    out.Add(platform::Format(" Base of code  : %8.8x", source_.BaseOfCode()));
    out.Add(platform::Format(" ImageBase     : %8.8x", source_.ImageBase()));
    out.Add(platform::Format(" Location      : %8.8x", static_cast<uint32_t>(offset)));
    out.Add(" ");
    out.Add("addr     Hex           :    command");
    out.Add(" ");
}

// With filter mode, a line at a labelled address is preceded by a blank line and "name : ". A user
// label with an empty name does not hide the export name.
void TListing::EmitLabelLine(TMemoWriter& out, uint32_t address) {
    const uint32_t offset = address - StartAddress;
    while (next_mark_ < marks_.size() && marks_[next_mark_] < offset) ++next_mark_;
    if (next_mark_ == marks_.size() || marks_[next_mark_] != offset) return;  // no label here
    if (!source_.FindName(TNameMap::Labels, address, &name_) || name_.empty()) {
        if (!source_.FindName(TNameMap::Exports, address, &name_)) return;
    }
    if (name_.empty()) return;
    out.Add(" ");
    name_ += " : ";
    out.Add(name_);
}

// Marks the map's addresses inside the listing's range.
void TListing::MarkLabels(TNameMap map) {
    for (int32_t i = 0, count = source_.NameCount(map); i < count; ++i) {
        const uint32_t at = source_.NameAddress(map, i) - StartAddress;
        if (at < mark_span_) marks_.push_back(at);
    }
}

namespace {

// One instruction decoded at `position` and its line written at the room's line; returns the
// instruction's length and sets the line's size. (flatten: the decoder's fast path and the line
// writer are taken inline, in one call an instruction instead of two)
[[gnu::flatten]] uint32_t DecodeAndWrite(TDecoder& decoder, TLineFormatter& formatter, TLineRoom& room,
                                         const uint8_t* data, int64_t position, uint32_t address,
                                         DecodedInstruction& ins, size_t& line_size) {
    const uint32_t length = decoder.Decode(static_cast<size_t>(position), address, ins);
    line_size = formatter.Write(room, ins, data + position, address);
    return length;
}

}  // namespace

void TListing::Disassemble(int64_t offset, uint32_t start_address, uint32_t size) {
    const uint64_t generation = ++generation_;
    ++depth_;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } depth_guard{depth_};

    StartAddress = start_address;
    StartOffset = offset;
    Position = offset;
    StopFlag = false;
    // The end is offset + size in 32 bits: a size read from a negative number ends the range before
    // its start, so nothing but the header is listed (not everything up to the end of the file).
    const int64_t end = static_cast<uint32_t>(static_cast<uint32_t>(offset) + size);

    TMemoWriter out(OutputMemo, OutputSink);
    AddHeaderLines(out, offset);

    marks_.clear();
    next_mark_ = 0;
    mark_span_ = FilterMode ? size : 0;
    MarkLabels(TNameMap::Labels);
    MarkLabels(TNameMap::Exports);
    std::sort(marks_.begin(), marks_.end());
    targets_.Clear();
    for (const TNameMap map : {TNameMap::Labels, TNameMap::Exports}) {
        for (int32_t i = 0, count = source_.NameCount(map); i < count; ++i) targets_.Insert(source_.NameAddress(map, i));
    }
    seen_labels_ = source_.NameCount(TNameMap::Labels);
    seen_last_ = seen_labels_ > 0 ? source_.NameAddress(TNameMap::Labels, seen_labels_ - 1) : 0;
    labels_touched_ = false;

    TLineFormatter formatter(this);
    formatter.Options.FilterMode = FilterMode;
    formatter.Options.CommentMode = CommentMode;
    formatter.Options.UpperMode = UpperMode;

    const uint8_t* data = source_.ListingData();
    const int64_t file_size = source_.ListingSize();
    formatter.SetReadableEnd(data + file_size);
    TDecoder decoder(data, static_cast<size_t>(file_size));
    decoder.DefaultOperandSize = DefaultOperandSize;
    decoder.DefaultAddressSize = DefaultAddressSize;

    // Every few milliseconds: show what was listed, let the window work, and look at Escape.
    bool superseded = false;
    platform::MessageClock clock([&] {
        out.Flush();
        source_.ProcessMessages();
        labels_touched_ = true;
        if (generation_ != generation) {
            superseded = true;
            return;
        }
        if (source_.EscapeHeld()) StopFlag = true;
        // A file opened meanwhile replaces the bytes under the listing.
        if (source_.ListingData() != data || source_.ListingSize() != file_size) StopFlag = true;
    });

    DecodedInstruction ins;
    bool listed = false;  // an instruction was listed: `ins` is the last one
    bool first = true;
    while (Position >= 0 && Position < end && Position < file_size) {
        if (first) {
            clock.Pump();
            first = false;
        } else {
            clock.Tick();
        }
        if (superseded) return;  // the newer listing owns the pane and the summary
        if (StopFlag) break;
        const uint32_t address = PositionToAddress(Position);
        if (FilterMode) {
            const uint32_t offset = address - StartAddress;
            if (labels_touched_) SyncLabels(offset);
            if (next_mark_ < marks_.size() && marks_[next_mark_] <= offset) EmitLabelLine(out, address);
        }
        size_t line_size = 0;
        const uint32_t length = DecodeAndWrite(decoder, formatter, out.Place(), data, Position, address, ins, line_size);
        out.Placed(line_size, formatter.NameWritten());
        listed = true;
        Position += length;
        if (FilterMode && IsBlockEnd(ins.mnemonic)) out.AddUnbroken(" ");
    }
    out.Flush();
    // The lines went straight into the pane's batches: the last one is formatted again for Line (the
    // same text, as its import thunk label, if any, is already set).
    if (listed) {
        const int64_t at = Position - ins.length;
        Line.assign(formatter.Format(ins, data + at, PositionToAddress(at)));
    } else {
        Line.clear();
    }
    Summary = platform::Format("disasm start %x size %x asmsize %x", start_address, size,
                               static_cast<uint64_t>(Position - StartOffset));
}

// The targets' set answers first; the maps are asked for the addresses in it.
bool TListing::FindLabel(uint32_t address, std::string* name) {
    if (labels_touched_) SyncLabels(static_cast<uint32_t>(Position - StartOffset));
    return targets_.Contains(address) && source_.FindName(TNameMap::Labels, address, name);
}

bool TListing::FindExportName(uint32_t address, std::string* name) {
    return targets_.Contains(address) && source_.FindName(TNameMap::Exports, address, name);
}

bool TListing::FindImportName(uint32_t slot, std::string* name) {
    return source_.FindImportName(slot, name);
}

// An indirect jmp through an import slot is the import's thunk: it gets the import's name as a user
// label, once.
void TListing::ImportThunkFound(uint32_t address, const std::string& name) {
    if (source_.FindName(TNameMap::Labels, address, &name_)) return;
    source_.AddLabel(address, name);
    // The label is inside the instruction being listed, so no label line of this listing is at it:
    // it needs no mark, only its place in the targets' set.
    targets_.Insert(address);
    if (!labels_touched_ && seen_labels_ + 1 == source_.NameCount(TNameMap::Labels)) {
        ++seen_labels_;
        seen_last_ = address;
    } else {
        labels_touched_ = true;
    }
}

}  // namespace peview
