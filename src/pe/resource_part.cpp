/*
 * Walks the resource directory tree depth first and writes it as indented text. ShowIn resets the
 * state of the walk and starts at the root. DumpBlock writes one directory and hands each
 * subdirectory it follows to Descend, which either calls DumpBlock again or writes a line saying
 * why it stops. All of them write through out_, which is set only while ShowIn runs, so the
 * private methods that produce text depend on that call.
 */
#include "pe/resource_part.h"

#include <algorithm>

#include "pe/common.h"
#include "platform/cp932.h"
#include "platform/format.h"

namespace peview {

template <class... A>
void TResourcePart::Line(const std::string& prefix, std::string_view fmt, const A&... args) {
    line_.assign(prefix);
    platform::FormatTo(line_, fmt, args...);
    out_->Add(line_);
}

void TResourcePart::ShowIn(platform::TextModel* memo, TViewerHost& host) {
    Memo = memo;
    StopFlag = 0;
    const int32_t offset = RvaToFileOffset(ReadNtHeaders().Directory(2).VirtualAddress);
    if (offset <= 0) return;
    TMemoWriter out(Memo);
    out_ = &out;
    host_ = &host;
    // Left uncleared, the offsets of an earlier run would make this one report its directories as
    // already shown.
    open_.clear();
    dumped_.clear();
    text_limit_ = DumpTextLimit(File().Size());
    stopped_at_ = -1;
    DumpBlock(Kind::Root, offset, offset, "");
    if (stopped_at_ >= 0) out.Add(DumpStoppedLine(stopped_at_, text_limit_));
    // Both point to objects that need not outlive this call; out is a local.
    out_ = nullptr;
    host_ = nullptr;
}

std::string TResourcePart::ReadName(int64_t at) const {
    const TFileBytes& f = File();
    const uint16_t length = f.Word(at);
    std::u16string units(length, u'\0');
    // The characters follow the length word, so character 3 is read at at + 8.
    for (uint16_t i = 0; i < length; ++i) units[i] = static_cast<char16_t>(f.Word(at + 2 + 2 * int64_t{i}));
    return SafeName(platform::cp932::Encode(units));
}

void TResourcePart::Descend(Kind kind, int64_t base, int64_t offset, const std::string& prefix) {
    // This test must precede the one on dumped_: an open directory is in both, and would otherwise
    // be reported as merely shown above.
    if (std::find(open_.begin(), open_.end(), offset) != open_.end()) {
        Line(prefix, "ResourceDirectory -> : %8.8x  *** refers back to an open directory ***", static_cast<uint32_t>(offset));
    } else if (dumped_.contains(offset)) {
        Line(prefix, "ResourceDirectory -> : %8.8x  *** shown above ***", static_cast<uint32_t>(offset));
    } else if (static_cast<int>(open_.size()) >= kMaxLevels) {
        // open_ includes the root, so with eight directories open a ninth is refused.
        Line(prefix, "ResourceDirectory -> : %8.8x  *** more than %d levels ***", static_cast<uint32_t>(offset), kMaxLevels);
    } else {
        DumpBlock(kind, base, offset, prefix);
    }
}

// base stays the root's file offset at every depth, because the offsets in the entries count from
// there; o is this directory's own offset.
void TResourcePart::DumpBlock(Kind kind, int64_t base, int64_t o, const std::string& p) {
    const TFileBytes& f = File();
    open_.push_back(o);
    dumped_.insert(o);
    const uint32_t characteristics = f.Dword(o);
    const uint32_t stamp = f.Dword(o + 4);
    const uint16_t major = f.Word(o + 8), minor = f.Word(o + 10);
    const uint16_t named = f.Word(o + 12), ids = f.Word(o + 14);
    Line(p, "Resource Table :  %8.8x", static_cast<uint32_t>(base));
    Line(p, "  Characteristics      : %8.8x", characteristics);
    Line(p, "  TimeDateStamp        : %8.8x (%s)", stamp, FormatTimeDateStamp(stamp));
    Line(p, "  Version              : %d.%d", major, minor);
    Line(p, "  NumberOfNamedEntries : %8d", named);
    Line(p, "  NumberOfIdEntries    : %8d", ids);
    Line(p, "  --- Entry ---  ");
    const std::string inner = p + "  ";
    // Named entries come first and id entries follow directly, so the position runs on through
    // both passes. With two named entries the ids start at o + 32.
    int64_t at = o + 16;
    for (int loop = 0; loop < 2; ++loop) {
        const bool named_loop = loop == 0;
        const int count = named_loop ? named : ids;
        // Entries past the end of the file end the directory.
        for (int k = 0; k < count && at < f.Size(); ++k, at += 8) {
            if (out_->TextBytes() >= text_limit_) {
                // The first stop is kept, as an enclosing directory may reach this test again on
                // the way out.
                if (stopped_at_ < 0) stopped_at_ = at;
                StopFlag = 1;
                // The break leaves only the inner loop; this value also prevents the pass over the
                // ids.
                loop = 2;
                break;
            }
            const uint32_t name = f.Dword(at);
            const uint32_t data = f.Dword(at + 4);
            if (name & 0x80000000u) {
                // The top bit marks an offset to a string: with base 0x400, 0x80000120 leads to
                // 0x520.
                const int64_t name_at = base + (name & 0x7FFFFFFFu);
                if (f.Word(name_at) < 256) Line(p, "  ID                   : %-50s", ReadName(name_at));
            } else if (named_loop) {
                if (name != 0) Line(p, "  IdNo                 : %8d", name);
            } else if (kind == Kind::Root) {
                if (name != 0) Line(p, "  ID                   : %-50s", ResourceTypeName(name));
            } else {
                Line(p, "  ID                   : %-50u", name);
            }
            if (data & 0x80000000u) {
                const int64_t sub = base + (data & 0x7FFFFFFFu);
                switch (kind) {
                    case Kind::Root:
                        out_->Add(" ");
                        Descend(Kind::Directory, base, sub, inner);
                        break;
                    case Kind::Directory:
                        out_->Add(" ");
                        // An id moves on to the last followed level, while a named entry stays at
                        // Directory and may nest until Descend refuses.
                        Descend(named_loop ? Kind::Directory : Kind::Leaf, base, sub, inner);
                        break;
                    case Kind::Leaf:
                        if (named_loop) {
                            Descend(Kind::Directory, base, sub, inner);
                        } else {  // a fourth level reached through ids is named, not followed
                            out_->Add(" ");
                            Line(p, "  ResourceDirectory -> : %8.8x", static_cast<uint32_t>(sub));
                        }
                        break;
                }
            } else {
                Line(p, "  ResourceInstance     : %8.8x", static_cast<uint32_t>(base + data));
            }
            if (kind != Kind::Leaf) {
                if (StopFlag == 0 && host_->EscapeHeld()) StopFlag = 1;
                // Also catches a stop raised inside a subdirectory, so it passes up through the
                // callers.
                if (StopFlag != 0) {
                    loop = 2;
                    break;
                }
            }
        }
    }
    Line(p, "  -------------  ");
    Line(p, " ");
    // Removes it from the open path only; dumped_ keeps it, so a later reference gets the "shown
    // above" line.
    open_.pop_back();
}

}  // namespace peview
