// The string-exchange copy: in every line of a text, the bytes before the first delimiter change
// places with the bytes after it (up to an end text, when one is set); the result goes to the
// clipboard and the document is left as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard.h"
#include "platform/text_model.h"
#include "platform/text_selection.h"

namespace editor {

namespace msg {
inline constexpr std::string_view kNoDelimiter =
    "Error : \x8c\xf0\x8a\xb7\x8b\xe6\x90\xd8\x82\xe8\x95\xb6\x8e\x9a\x82\xaa\x90\xdd\x92\xe8\x82\xb3\x82\xea\x82\xc4"
    "\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "Error : 交換区切り文字が設定されていません。"
}  // namespace msg

// One line exchanged around the first occurrence of `delimiter` (not empty). With no end text, or an
// end text that does not occur in the line, "before D after" becomes "after D before"; with an end
// text E whose first occurrence starts at or after the end of the delimiter, "before D middle E rest"
// becomes "middle D before E rest". A line without the delimiter, or whose first E starts before the
// end of the delimiter, stays as it is.
std::string ExchangeLine(std::string_view line, std::string_view delimiter, std::string_view end_text);

// The delimiter and end text as the exchange dialog hands them back.
struct ExchangeChoice {
    std::string delimiter;
    std::string end_text;
};

// The command on the active memo (null: no tab, nothing happens). `ask` shows the dialog filled with
// the stored delimiter and end text; nothing when it was closed without OK. The answers are stored
// back into `delimiter` and `end_text` (also when empty). With a delimiter, `work` is emptied, the
// memo's selection is copied to the clipboard (no selection leaves the clipboard's earlier text),
// and that text, each of its lines exchanged and its line breaks kept, goes back to the clipboard.
// Returns the message for the status panel: empty, or the error of an empty delimiter.
std::string StringExchange(const platform::TextSelection* memo, std::string& delimiter, std::string& end_text,
                           platform::TextModel& work, platform::Clipboard& clipboard,
                           const std::function<std::optional<ExchangeChoice>(const ExchangeChoice&)>& ask);

}  // namespace editor
