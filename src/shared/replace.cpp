/*
 * Replaces a search text in the memos of one tab or all of them, asking at each occurrence until
 * the answer is "all". ReplaceInTabs picks the memos and ReplaceInMemo works through one of them,
 * line by line, on code page 932 bytes. The answer is passed by reference through the run, which
 * is how "all" reaches the memos that follow. Before "all", each occurrence is selected, asked
 * about and written back alone; after it, a line is normally rewritten in one go.
 */
#include "shared/replace.h"

#include "platform/cp932.h"
#include "shared/byte_search.h"
#include "shared/memo_helpers.h"

namespace shared {

std::string ReplaceQuestion(std::string_view search) {
    std::string q(search);
    q += " \x82\xf0\x92u\x8a\xb7\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";  // " を置換しますか？"
    return q;
}

void ReplaceInMemo(platform::TextSelection& selection, const ReplaceRequest& request, int& answer,
                   const std::function<int(const std::string& question)>& ask) {
    platform::TextModel& memo = selection.Model();
    if (answer == kAnswerCancel) answer = kAnswerNone;
    const std::string& s = request.search;
    if (s.empty()) return;
    const std::string& r = request.replacement;
    // Positions found in the lowered line are used on the line itself, so lowering must keep every
    // byte in its place.
    const std::string needle = request.case_blind ? AnsiLowerCase(s) : s;
    const std::string question = ReplaceQuestion(s);
    const int slen = static_cast<int>(s.size());
    const int rlen = static_cast<int>(r.size());
    std::string lowered;
    std::string changed;

    // With the answer "all" nothing is asked any more: each line is rewritten once with all its
    // occurrences replaced, and only the last occurrence is selected, where the loop below would have
    // left the selection. A line where a replacement would make a CR LF is left to the loop, which
    // splits it as it goes.
    bool select_last = false;  // the last occurrence replaced was one of a rewritten line
    int last_line = 0;
    int last_column = 0;
    // Returns true when the line is finished, with or without a hit. On false nothing has been
    // written, so the loop below can start the line afresh.
    const auto replace_line = [&](int n) {
        const std::string_view line = memo.Line(n);
        bool any = false;
        int column = 0;
        for (size_t from = 0, walk = 0;;) {
            std::string_view hay = any ? std::string_view(changed) : line;
            if (request.case_blind) {
                AnsiLowerCaseInto(hay, lowered);
                hay = lowered;
            }
            const size_t p = platform::cp932::FindAtCharacter(hay, needle, from, walk);
            if (p == std::string_view::npos) break;
            if (!any) changed.assign(line);
            any = true;
            changed.replace(p, static_cast<size_t>(slen), r);
            column = static_cast<int>(p) + 1;
            // the bytes before a replacement stay, so where it starts still starts a character
            walk = p;
            // The search goes on behind the inserted text, so a replacement that contains the
            // search text cannot loop. Replacing "a" by "aa" in "aXa" hits at 0, goes on from 2 in
            // "aaXa", hits at 3 and ends with "aaXaa" and column 4.
            from = p + static_cast<size_t>(rlen);
        }
        if (!any) return true;
        if (changed.find("\r\n") != std::string::npos) return false;
        memo.Put(n, changed);
        select_last = true;
        last_line = n;
        last_column = column;
        return true;
    };

    const int count = memo.Count();
    for (int n = 0; n < count; ++n) {
        if (answer == kAnswerAll && replace_line(n)) continue;
        size_t from = 0;
        size_t walk = 0;
        for (;;) {
            std::string_view hay = memo.Line(n);
            if (request.case_blind) {
                AnsiLowerCaseInto(hay, lowered);
                hay = lowered;
            }
            const size_t found = platform::cp932::FindAtCharacter(hay, needle, from, walk);
            if (found == std::string_view::npos) break;
            walk = found;
            const int p = static_cast<int>(found) + 1;
            selection.Select(MemoTextOffset(memo, n, p), slen);
            // This occurrence comes after any rewritten line, so its selection is the one to keep.
            select_last = false;
            // Without a callback the question counts as cancelled and nothing is replaced.
            if (answer != kAnswerAll) answer = ask ? ask(question) : kAnswerCancel;
            if (answer == kAnswerCancel) break;
            // Only cancel and skip leave the text alone; any other value of answer goes on to the
            // replacement.
            if (answer == kAnswerSkip) {
                from = found + static_cast<size_t>(slen);
                continue;
            }
            // The parts around the occurrence come from the memo's line, not from the lowered
            // copy, so they keep their case.
            const std::string_view line = memo.Line(n);
            changed.assign(line.substr(0, static_cast<size_t>(p - 1)));
            changed.append(r);
            changed.append(line.substr(static_cast<size_t>(p - 1 + slen)));
            memo.Put(n, changed);
            memo.SetModified(true);
            from = found + static_cast<size_t>(rlen);
        }
        if (answer == kAnswerCancel) break;
    }
    if (select_last) {
        // The offset is worked out only now, after the last rewrite, so it takes in the changed
        // lengths of the lines before.
        selection.Select(MemoTextOffset(memo, last_line, last_column), slen);
        memo.SetModified(true);
    }
}

void ReplaceInTabs(TDocumentTabs& tabs, const ReplaceRequest& request, bool every_tab, int& answer,
                   const std::function<int(const std::string& question)>& ask) {
    if (every_tab) {
        // A cancel ends only the memo it was given in: the loop goes on to the next tab, where
        // ReplaceInMemo clears it and asks again.
        for (int i = 0; i < tabs.Count(); ++i) {
            tabs.SetActive(i);
            if (platform::TextSelection* selection = tabs.Tab(i).Selection())
                ReplaceInMemo(*selection, request, answer, ask);
        }
    } else if (platform::TextSelection* selection = tabs.ActiveSelection()) {
        ReplaceInMemo(*selection, request, answer, ask);
    }
}

}  // namespace shared
