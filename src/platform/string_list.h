// A list of byte-string lines, as the framework's string list keeps them (scripts read for a run,
// search buffers, dump lines).
//
// SetText and LoadFromFile split at CR LF, at a lone CR and at a lone LF; a break at the very end does
// not start a further line, so "a" CR LF holds one line and the empty text none. Every other byte,
// NUL included, is a byte of its line. Text and SaveToFile write each line followed by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class StringList {
public:
    StringList() = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    // Line i; the empty text for an index outside the list.
    const std::string& Strings(int i) const;
    const std::string& operator[](int i) const { return Strings(i); }
    // Replaces line i; false (and no change) for an index outside the list.
    bool Put(int i, std::string_view s);

    void Add(std::string_view s) { lines_.emplace_back(s); }
    // A new line before line i; i == Count() appends. False for other indexes.
    bool Insert(int i, std::string_view s);
    // Removes line i; false for an index outside the list.
    bool Delete(int i);
    void Clear() { lines_.clear(); }

    std::string Text() const;
    void SetText(std::string_view text);

    // The file's bytes as SetText takes them; false (list unchanged) when it cannot be read.
    // Paths may use "\" as a folder separator (see platform/paths.h).
    bool LoadFromFile(std::string_view path);
    // Writes Text(), replacing the file; false when it cannot be written.
    bool SaveToFile(std::string_view path) const;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace platform
