// The resource directory (data directory 2): the text dump of segment tab 3, one block per
// directory, each level indented two blanks deeper.
//
// A file's directories may refer back to themselves, or many entries may name one directory (so a
// small file would unfold into billions of lines); the dump follows at most kMaxLevels levels, never
// a directory it is already inside and no directory a second time, writing one line where it stops
// instead. A well-formed tree names every directory once and shows in full. Directories that overlap
// (each starting a few entries into the last) are all different and yet repeat the same entries, so
// the dump also ends at DumpTextLimit, with a last line giving the entry it stopped at.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "pe/host.h"
#include "pe/pe_file.h"

namespace peview {

class TResourcePart : public TImage {
public:
    static constexpr int kMaxLevels = 8;

    // Appends the dump (the caller empties the memo first).
    void ShowIn(platform::TextModel* memo, TViewerHost& host = NullHost());

    uint8_t StopFlag = 0;
    platform::TextModel* Memo = nullptr;

private:
    enum class Kind { Root, Directory, Leaf };
    void DumpBlock(Kind kind, int64_t base, int64_t offset, const std::string& prefix);
    // Follows a subdirectory, or writes why it does not.
    void Descend(Kind kind, int64_t base, int64_t offset, const std::string& prefix);
    std::string ReadName(int64_t at) const;
    // Writes `prefix` and the formatted text as the next line, through one reused buffer.
    template <class... A>
    void Line(const std::string& prefix, std::string_view fmt, const A&... args);

    TMemoWriter* out_ = nullptr;
    TViewerHost* host_ = nullptr;
    std::vector<int64_t> open_;  // the directories being dumped, outermost first
    std::unordered_set<int64_t> dumped_;  // every directory dumped so far
    int64_t text_limit_ = 0;
    int64_t stopped_at_ = -1;  // the entry where the text limit ended the dump
    std::string line_;
};

}  // namespace peview
