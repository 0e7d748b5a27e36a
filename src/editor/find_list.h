// The hits of the last search: one per result line, in the order of the result pane's lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace editor {

struct FindHit {
    uint64_t Page = 0;   // the document tab of the hit, by its id (not owned)
    int32_t Line = 0;    // line index in that document, from 0
    int32_t Column = 0;  // byte position in the line, from 1
    int32_t Length = 0;  // byte length of the search text
};

// A search gives runs of hits of one tab and one search text, so the list keeps eight bytes a hit
// (line and column) and the tab and length once for each run.
class TFindList {
public:
    void Clear() {
        places_.clear();
        places_.shrink_to_fit();
        runs_.clear();
    }
    int32_t Add(const FindHit& hit) {
        if (runs_.empty() || runs_.back().page != hit.Page || runs_.back().length != hit.Length) {
            runs_.push_back(Run{Count(), hit.Length, hit.Page});
        }
        places_.push_back(Place{hit.Line, hit.Column});
        return Count() - 1;
    }
    // A copy of the hit; the caller keeps the index below Count().
    FindHit GetItem(int32_t index) const {
        const auto run = std::upper_bound(runs_.begin(), runs_.end(), index,
                                          [](int32_t i, const Run& r) { return i < r.first; }) - 1;
        const Place& place = places_[static_cast<size_t>(index)];
        return FindHit{run->page, place.line, place.column, run->length};
    }
    int32_t Count() const { return static_cast<int32_t>(places_.size()); }

private:
    struct Place {
        int32_t line;
        int32_t column;
    };
    struct Run {
        int32_t first;  // the index of the run's first hit
        int32_t length;
        uint64_t page;
    };
    std::vector<Place> places_;
    std::vector<Run> runs_;
};

}  // namespace editor
