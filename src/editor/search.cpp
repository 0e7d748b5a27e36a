#include "editor/search.h"

#include <charconv>

#include "platform/cp932.h"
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
    // The result lines, each with its CR LF, go to the result pane in one piece at the end: adding a
    // million lines one by one would cost a million edits of the pane.
    std::string out;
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
        const int p = static_cast<int>(found) + 1;
        char number[16];
        const auto digits = std::to_chars(number, number + sizeof number, i + 1).ptr;
        out += prefix;
        out.append(number, digits);
        out += "->";
        out += line;
        out += "\r\n";
        hits.Add(FindHit{page, i, p, static_cast<int32_t>(search.size())});
    }
    if (out.empty()) return;
    if (results.RowCount() == 1 && results.Line(0).empty()) {
        // an empty pane takes the text as its storage: the same rows as adding each line
        results.SetText(std::move(out));
        results.SetModified(true);
    } else {
        out.resize(out.size() - 2);  // Add puts the break after the last line itself
        results.Add(out);
    }
}

}  // namespace editor
