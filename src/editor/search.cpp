#include "editor/search.h"

#include "platform/format.h"
#include "shared/byte_search.h"

namespace editor {

std::string ResultLinePrefix(std::string_view caption) { return platform::Format("%-24s ", caption); }

void SearchPage(const platform::TextModel& memo, std::string_view caption, uint64_t page, std::string_view search,
                bool case_blind, platform::TextModel& results, TFindList& hits) {
    if (search.empty()) return;
    const std::string key = case_blind ? shared::AnsiLowerCase(search) : std::string(search);
    const std::string prefix = ResultLinePrefix(caption);
    std::string lowered;
    std::string out;
    const int count = memo.Count();
    for (int i = 0; i < count; ++i) {
        const std::string_view line = memo.Line(i);
        std::string_view hay = line;
        if (case_blind) {
            shared::AnsiLowerCaseInto(line, lowered);
            hay = lowered;
        }
        const int p = shared::FindFrom(hay, key, 1);
        if (p == 0) continue;
        out.assign(prefix);
        out += std::to_string(i + 1);
        out += "->";
        out.append(line);
        results.Add(out);
        hits.Add(FindHit{page, i, p, static_cast<int32_t>(search.size())});
    }
}

}  // namespace editor
