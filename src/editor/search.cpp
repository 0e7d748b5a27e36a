#include "editor/search.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <vector>

#include "platform/cp932.h"
#include "platform/format.h"
#include "shared/byte_search.h"

namespace editor {

std::string ResultLinePrefix(std::string_view caption) { return platform::Format("%-24s ", caption); }

namespace {

// Writes result lines straight into room that the result pane hands out and gives them to it as rows
// in batches: each byte is written once, never scanned for line breaks again, and into the pane's
// stores, which it keeps from earlier texts instead of fresh memory that the system must clear first.
class ResultRows {
public:
    explicit ResultRows(platform::TextModel& pane) : pane_(pane) {}
    ~ResultRows() { Flush(); }

    // Room for a row of at most n bytes (and the break before it).
    char* Begin(size_t n) {
        if (room_.size() - used_ < n + 2) {
            Flush();
            room_ = pane_.RowRoom(std::max(n + 2, kRoom));
        }
        char* p = room_.data() + used_;
        if (!lengths_.empty()) {
            *p++ = '\r';
            *p++ = '\n';
        }
        return p;
    }
    // The row begun last ends at `end`.
    void End(const char* end) {
        const char* const begin = room_.data() + used_ + (lengths_.empty() ? 0 : 2);
        lengths_.push_back(static_cast<uint32_t>(end - begin));
        used_ = static_cast<size_t>(end - room_.data());
    }

private:
    void Flush() {
        if (!lengths_.empty()) pane_.AddRows(std::string_view(room_.data(), used_), lengths_);
        lengths_.clear();
        room_ = {};
        used_ = 0;
    }

    static constexpr size_t kRoom = 8 << 20;
    platform::TextModel& pane_;
    std::span<char> room_;
    size_t used_ = 0;
    std::vector<uint32_t> lengths_;
};

}  // namespace

void SearchPage(const platform::TextModel& memo, std::string_view caption, uint64_t page, std::string_view search,
                bool case_blind, platform::TextModel& results, TFindList& hits) {
    if (search.empty()) return;
    const std::string key = case_blind ? shared::AnsiLowerCase(search) : std::string(search);
    const std::string prefix = ResultLinePrefix(caption);
    std::string lowered;
    ResultRows out(results);
    const int count = memo.Count();
    for (int i = 0; i < count; ++i) {
        const std::string_view line = memo.Line(i);
        std::string_view hay = line;
        if (case_blind) {
            shared::AnsiLowerCaseInto(line, lowered);
            hay = lowered;
        }
        const size_t found = platform::cp932::FindAtCharacter(hay, key, 0);
        if (found == std::string_view::npos) continue;
        char* p = out.Begin(prefix.size() + 10 + 2 + line.size());
        p = std::copy(prefix.begin(), prefix.end(), p);
        p = std::to_chars(p, p + 10, i + 1).ptr;
        *p++ = '-';
        *p++ = '>';
        out.End(std::copy(line.begin(), line.end(), p));
        hits.Add(FindHit{page, i, static_cast<int>(found) + 1, static_cast<int32_t>(search.size())});
    }
}

}  // namespace editor
