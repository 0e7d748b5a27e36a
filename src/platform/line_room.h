// Room to write a line of text in place, for writers that put a line together with fixed-size stores
// (the disassembler's line writer, the panes' batched writers).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace platform {

// Room to write a line in place whose length is not known beforehand: the bytes from `line` to
// `end` are writable. Room(p, n) makes sure of n bytes from p, a place in the line; when they are not
// there, the line's bytes before p may move, and p's new place is returned (`line` and `end` set anew).
class TLineRoom {
public:
    char* line = nullptr;
    char* end = nullptr;
    char* Room(char* p, size_t n) { return static_cast<size_t>(end - p) >= n ? p : Grow(p, n); }

protected:
    ~TLineRoom() = default;
    virtual char* Grow(char* p, size_t n) = 0;
};

// The room of a string that grows by doubling, the line starting at `at`.
class TStringRoom final : public TLineRoom {
public:
    explicit TStringRoom(std::string& text) : text_(text) {}
    // The line starts at offset `at` of the text, with at least n bytes after it.
    char* Start(size_t at, size_t n) {
        if (text_.size() < at + n) text_.resize(std::max(2 * text_.size(), at + n));
        line = text_.data() + at;
        end = text_.data() + text_.size();
        return line;
    }

private:
    char* Grow(char* p, size_t n) override {
        const auto at = static_cast<size_t>(line - text_.data());
        const auto used = static_cast<size_t>(p - text_.data());
        text_.resize(std::max(2 * text_.size(), used + n));
        line = text_.data() + at;
        end = text_.data() + text_.size();
        return text_.data() + used;
    }
    std::string& text_;
};

}  // namespace platform
