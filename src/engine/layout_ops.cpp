#include "engine/layout_ops.h"

#include <algorithm>

#include "engine/scan.h"

namespace engine::layout {
namespace {

// Tab keeps this many words of a line; the rest of a longer line follows the last one unchanged.
constexpr size_t kMaxWords = 201;

bool AllBlanks(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

Outcome SpacePack(std::string& line, int32_t column, int32_t keep) {
    const int32_t c = std::max<int32_t>(column, 1);
    if (ByteAt(line, c) != ' ') return Outcome::Unchanged;
    const int32_t run = SkipSpaces(line, c) - c;
    if (keep >= run) return Outcome::Unchanged;
    line.replace(static_cast<size_t>(c - 1), static_cast<size_t>(run), static_cast<size_t>(keep), ' ');
    return Outcome::Changed;
}

Outcome Space(std::string& line, int32_t k, int32_t blanks) {
    const auto n = static_cast<int32_t>(line.size());
    if (n == 0) return Outcome::Unchanged;
    const int32_t lead = line[0] == ' ' ? 1 : 0;
    int32_t pos = 1;
    // Once past the end the position only grows and the answer is "no such run", so a huge k
    // stops there instead of counting on.
    for (int32_t i = 0; i < k - lead && pos < n; ++i) pos = SkipToSpace(line, SkipSpaces(line, pos));
    if (pos >= n || ByteAt(line, pos) != ' ') return Outcome::Unchanged;
    const int32_t run = SkipSpaces(line, pos) - pos;
    if (int64_t{n} - run + blanks > kMaxBuiltText) return Outcome::TooLarge;
    line.replace(static_cast<size_t>(pos - 1), static_cast<size_t>(run), static_cast<size_t>(blanks), ' ');
    return Outcome::Changed;
}

std::string Tab(std::string_view line, const std::vector<int32_t>& stops,
                const std::function<void(TabWarning)>& warn) {
    struct Word {
        int32_t start;  // column of the first byte
        std::string_view text;
    };
    const auto n = static_cast<int32_t>(line.size());
    std::vector<Word> words;
    int32_t pos = 1;
    int32_t tail = 0;  // column after the last kept word when the word limit cut the scan short
    while (true) {
        if (words.size() == kMaxWords) {
            if (SkipSpaces(line, pos) <= n) tail = pos;
            break;
        }
        const int32_t start = SkipSpaces(line, pos);
        if (start > n) break;
        pos = SkipToSpace(line, start);
        words.push_back({start, line.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos - start))});
        if (pos >= n) break;
    }

    std::string result;
    const size_t placed = std::min(words.size(), stops.size());
    for (size_t i = 0; i < placed; ++i) {
        const auto t = static_cast<size_t>(stops[i]);
        if (result.size() > t) {
            // cut back so the word starts at its stop; only a loss of non-blank text is worth a word
            if (!AllBlanks(std::string_view(result).substr(t - 1))) warn(TabWarning::OverWrite);
            result.resize(t - 1);
        } else if (result.size() < t) {
            result.append(t - result.size() - 1, ' ');
        }
        if (!result.empty() && result.back() != ' ') warn(TabWarning::Concatenation);
        result.append(words[i].text);
    }
    if (placed < words.size()) {
        // the words after the last stop follow with the spacing they had
        const Word& prev = words[placed - 1];
        const Word& next = words[placed];
        result.append(static_cast<size_t>(next.start - prev.start) - prev.text.size(), ' ');
        result.append(line.substr(static_cast<size_t>(next.start - 1)));
    } else if (tail > 0) {
        // a line of more words than are kept: the rest follows the last placed word as it stood
        result.append(line.substr(static_cast<size_t>(tail - 1)));
    }
    return result;
}

}  // namespace engine::layout
