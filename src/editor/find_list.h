// The hits of the last search: one per result line, in the order of the result pane's lines.
#pragma once

#include <cstdint>
#include <vector>

namespace editor {

struct FindHit {
    uint64_t Page = 0;   // the document tab of the hit, by its id (not owned)
    int32_t Line = 0;    // line index in that document, from 0
    int32_t Column = 0;  // byte position in the line, from 1
    int32_t Length = 0;  // byte length of the search text
};

class TFindList {
public:
    void Clear() { hits_.clear(); }
    int32_t Add(const FindHit& hit) {
        hits_.push_back(hit);
        return static_cast<int32_t>(hits_.size() - 1);
    }
    // A copy of the hit; the caller keeps the index below Count().
    FindHit GetItem(int32_t index) const { return hits_[static_cast<size_t>(index)]; }
    int32_t Count() const { return static_cast<int32_t>(hits_.size()); }

private:
    std::vector<FindHit> hits_;
};

}  // namespace editor
