// The resource directory (data directory 2): the text dump of segment tab 3, one block per
// directory, each level indented two blanks deeper.
//
// A file's directories may refer back to themselves; the dump follows at most kMaxLevels levels and
// never a directory it is already inside, writing one line where it stops instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peview/host.h"
#include "peview/pe_file.h"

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

    TMemoWriter* out_ = nullptr;
    TViewerHost* host_ = nullptr;
    std::vector<int64_t> open_;  // the directories being dumped, outermost first
};

}  // namespace peview
