// The interactive replace loop over one memo, shared by the workbench and the editor.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text_selection.h"
#include "shared/document_tabs.h"

namespace shared {

// Answers of the replace confirmation (the main window's ReplaceAnswer).
enum ReplaceAnswers : int {
    kAnswerNone = 0,     // no answer yet
    kAnswerReplace = 1,  // replace this occurrence
    kAnswerCancel = 2,   // stop this memo
    kAnswerSkip = 5,     // leave this occurrence
    kAnswerAll = 8,      // replace this and every further one without asking
};

// The question shown for each occurrence: the search text followed by " を置換しますか？".
std::string ReplaceQuestion(std::string_view search);

struct ReplaceRequest {
    std::string search;       // the text to replace; nothing happens when it is empty
    std::string replacement;  // its replacement
    bool case_blind = false;  // compare the ANSI lower-case forms
};

// Walks the selection's memo line by line. Each occurrence is selected, then, unless the answer is already
// "all", `ask` is called with the question and its result becomes the answer. Replacing continues
// behind the inserted replacement; skipping behind the occurrence; cancel ends this memo. A cancel
// left from the memo before is cleared first; "all" carries over. The line count is taken once.
void ReplaceInMemo(platform::TextSelection& selection, const ReplaceRequest& request, int& answer,
                   const std::function<int(const std::string& question)>& ask);

// A replace command's run over the active tab's memo or, with every_tab, over every tab in tab order,
// each becoming the active tab while its memo is processed (the last stays active). Tabs without
// memo are passed over.
void ReplaceInTabs(TDocumentTabs& tabs, const ReplaceRequest& request, bool every_tab, int& answer,
                   const std::function<int(const std::string& question)>& ask);

}  // namespace shared
