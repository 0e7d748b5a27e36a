#include "editor/string_exchange.h"

namespace editor {

namespace {

// Appends the exchanged line to `out` (see ExchangeLine).
void AppendExchanged(std::string& out, std::string_view line, std::string_view delimiter, std::string_view end_text) {
    const size_t d = line.find(delimiter);
    if (delimiter.empty() || d == std::string_view::npos) {
        out.append(line);
        return;
    }
    const size_t after = d + delimiter.size();
    const size_t e = end_text.empty() ? std::string_view::npos : line.find(end_text);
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
        out.append(line);
    }
}

}  // namespace

std::string ExchangeLine(std::string_view line, std::string_view delimiter, std::string_view end_text) {
    std::string out;
    out.reserve(line.size());
    AppendExchanged(out, line, delimiter, end_text);
    return out;
}

std::string StringExchange(const platform::TextSelection* memo, std::string& delimiter, std::string& end_text,
                           platform::TextModel& work, platform::Clipboard& clipboard,
                           const std::function<std::optional<ExchangeChoice>(const ExchangeChoice&)>& ask) {
    if (memo == nullptr) return {};
    const std::optional<ExchangeChoice> choice = ask(ExchangeChoice{delimiter, end_text});
    if (!choice) return {};
    delimiter = choice->delimiter;
    end_text = choice->end_text;
    if (delimiter.empty()) return std::string(msg::kNoDelimiter);

    // The selection goes to the clipboard (none leaves the clipboard's earlier text there), and the
    // clipboard's lines are exchanged into one new text in a single pass. The scratch memo is
    // emptied; nothing reads it afterwards.
    work.Clear();
    memo->CopyToClipboard(clipboard);
    const std::string text = clipboard.GetText();
    if (text.empty()) return {};
    std::string exchanged;
    exchanged.reserve(text.size());
    const std::string_view all(text);
    for (size_t pos = 0;;) {
        const size_t brk = all.find("\r\n", pos);
        const std::string_view line = all.substr(pos, brk == std::string_view::npos ? std::string_view::npos : brk - pos);
        AppendExchanged(exchanged, line, delimiter, end_text);
        if (brk == std::string_view::npos) break;
        exchanged.append("\r\n");
        pos = brk + 2;
    }
    clipboard.SetText(exchanged);
    return {};
}

}  // namespace editor
