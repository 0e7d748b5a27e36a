// The search of one document into the result pane and the hit list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/find_list.h"
#include "platform/text_model.h"

namespace editor {

// The start of a result line: the tab caption left-aligned in 24 bytes (a longer one kept whole) and
// one blank.
std::string ResultLinePrefix(std::string_view caption);

// Finds the leftmost occurrence of `search` in every line of `memo` and, for each line that holds
// one, appends a result line (prefix, line number from 1, "->", the line as it stands) to `results`
// and the hit to `hits`. Case-blind compares the ANSI lower-case forms.
void SearchPage(const platform::TextModel& memo, std::string_view caption, uint64_t page, std::string_view search,
                bool case_blind, platform::TextModel& results, TFindList& hits);

}  // namespace editor
