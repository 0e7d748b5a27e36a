#include "editor/string_exchange.h"

namespace editor {

std::string ExchangeLine(std::string_view line, std::string_view delimiter, std::string_view end_text) {
    const size_t d = line.find(delimiter);
    if (delimiter.empty() || d == std::string_view::npos) return std::string(line);
    const size_t after = d + delimiter.size();
    const size_t e = end_text.empty() ? std::string_view::npos : line.find(end_text);
    std::string out;
    out.reserve(line.size());
    if (e == std::string_view::npos) {
        out.append(line.substr(after));
        out.append(delimiter);
        out.append(line.substr(0, d));
    } else if (e >= after) {
        out.append(line.substr(after, e - after));
        out.append(delimiter);
        out.append(line.substr(0, d));
        out.append(line.substr(e));
    } else {
        // The end text starts before the delimiter ends: nothing to exchange.
        out.assign(line);
    }
    return out;
}

std::string StringExchange(const platform::TextModel* memo, std::string& delimiter, std::string& end_text,
                           platform::TextModel& work, platform::Clipboard& clipboard,
                           const std::function<std::optional<ExchangeChoice>(const ExchangeChoice&)>& ask) {
    if (memo == nullptr) return {};
    const std::optional<ExchangeChoice> choice = ask(ExchangeChoice{delimiter, end_text});
    if (!choice) return {};
    delimiter = choice->delimiter;
    end_text = choice->end_text;
    if (delimiter.empty()) return std::string(msg::kNoDelimiter);

    work.Clear();
    memo->CopyToClipboard(clipboard);
    work.PasteFromClipboard(clipboard);
    // The lines are rewritten into one new text, so a long selection costs one pass.
    std::string exchanged;
    exchanged.reserve(static_cast<size_t>(work.Length()));
    const int rows = work.RowCount();
    for (int i = 0; i < rows; ++i) {
        if (i > 0) exchanged.append("\r\n");
        const std::string_view line = work.Line(i);
        if (line.find(delimiter) == std::string_view::npos) {
            exchanged.append(line);
        } else {
            exchanged.append(ExchangeLine(line, delimiter, end_text));
        }
    }
    work.SetText(exchanged);
    work.SelectAll();
    work.CopyToClipboard(clipboard);
    return {};
}

}  // namespace editor
