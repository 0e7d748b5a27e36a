/*
 * Text is held as lines without their breaks: input is cut at each break, and output puts CR LF
 * after each line. Loading and saving therefore turns a lone CR or LF into CR LF and ends the last
 * line with a break even if the file had none.
 */
#include "platform/string_list.h"

#include "platform/paths.h"

namespace platform {

const std::string& StringList::Strings(int i) const {
    // Static because the caller gets a reference that must outlive this call.
    static const std::string empty;
    return i >= 0 && i < Count() ? lines_[static_cast<size_t>(i)] : empty;
}

bool StringList::Put(int i, std::string_view s) {
    if (i < 0 || i >= Count()) return false;
    lines_[static_cast<size_t>(i)].assign(s);
    return true;
}

bool StringList::Insert(int i, std::string_view s) {
    if (i < 0 || i > Count()) return false;
    lines_.emplace(lines_.begin() + i, s);
    return true;
}

bool StringList::Delete(int i) {
    if (i < 0 || i >= Count()) return false;
    lines_.erase(lines_.begin() + i);
    return true;
}

std::string StringList::Text() const {
    size_t size = 0;
    for (const std::string& line : lines_) size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void StringList::SetText(std::string_view text) {
    // The old lines go first, so text must not point into them.
    lines_.clear();
    const size_t n = text.size();
    size_t start = 0;
    while (start < n) {
        size_t i = start;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        lines_.emplace_back(text.substr(start, i - start));
        if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;  // CR LF is one break
        // For "a" CR LF, i moves from 1 to 2 and start becomes 3, the size, so no empty line
        // follows.
        start = i + 1;
    }
}

bool StringList::LoadFromFile(std::string_view path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    SetText(bytes);
    return true;
}

bool StringList::SaveToFile(std::string_view path) const { return WriteFileBytes(path, Text()); }

}  // namespace platform
