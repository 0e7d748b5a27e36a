// What the model asks of the window while a long dump or listing runs: whether the Escape key is
// held down (the user's stop request) and a chance to process pending window messages. The window
// implements it; tests and tools use the null host or a scripted one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_model.h"

namespace peview {

class TViewerHost {
public:
    virtual ~TViewerHost() = default;
    virtual bool EscapeHeld() { return false; }
    virtual void ProcessMessages() {}
};

// The host used when none is set: Escape is never held, there are no messages.
TViewerHost& NullHost();

// The most text a directory dump writes for a file of `file_size` bytes. A well-formed directory
// gives a few bytes of text for each byte it takes in the file (an import line has its lookup entry,
// its slot and its hint-name entry behind it; a resource line its directory and data entries), so a
// dump that goes past eight times the file reads the same bytes again and again (tables or
// directories that overlap, names shared by many entries) and is ended there with a line saying so.
inline int64_t DumpTextLimit(int64_t file_size) { return 8 * file_size + 65536; }

// Appends lines to a pane in batches, so a dump of millions of lines costs one model edit per batch
// instead of one per line. The lines written so far are in the pane after Flush or destruction. The
// pane takes a batch with the lines' lengths, without scanning it for breaks.
class TMemoWriter {
public:
    // Where the batches go instead of a pane (a command-line dump writes them out): each batch as the
    // pane's text would hold it, every line ended by CR LF.
    using Sink = std::function<void(std::string_view text)>;

    explicit TMemoWriter(platform::TextModel* memo, Sink sink = {}) : memo_(memo), sink_(std::move(sink)) {}
    ~TMemoWriter() { Flush(); }
    TMemoWriter(const TMemoWriter&) = delete;
    TMemoWriter& operator=(const TMemoWriter&) = delete;

    // A line that holds a CR LF pair (a name read from the file may) becomes several lines of the pane,
    // as the model splits it.
    void Add(std::string_view line) {
        if (!split_ && HasCrLf(line)) split_ = true;
        AddUnbroken(line);
    }
    // A line its writer knows to hold no CR LF pair.
    void AddUnbroken(std::string_view line) {
        char* p = Begin(line.size());
        if (!line.empty()) std::memcpy(p, line.data(), line.size());
        End(line.size());
    }
    // A line written in place: Begin gives room for up to `max` bytes, End takes the `size` bytes
    // written there, which hold no CR LF pair, as the next line.
    char* Begin(size_t max) {
        if (batch_.size() < used_ + max + 2) batch_.resize(std::max(2 * batch_.size(), used_ + max + 2));
        char* p = batch_.data() + used_;
        if (lines_ > 0) {
            p[0] = '\r';
            p[1] = '\n';
            p += 2;
        }
        return p;
    }
    // A line written in place by a writer that grows the batch itself (doubling its size, as Begin
    // does): Place gives the batch and the offset of the line's first byte, Placed takes the `size`
    // bytes written there as the next line; `may_break` when they may hold a CR LF pair.
    std::string& Place(size_t* at) {
        *at = static_cast<size_t>(Begin(0) - batch_.data());
        return batch_;
    }
    void Placed(size_t size, bool may_break) {
        if (may_break && !split_ && HasCrLf(std::string_view(batch_).substr(used_ + (lines_ > 0 ? 2 : 0), size))) {
            split_ = true;
        }
        End(size);
    }
    void End(size_t size) {
        used_ += size + (lines_ > 0 ? 2 : 0);
        lengths_.push_back(static_cast<uint32_t>(size));
        ++total_;
        text_ += static_cast<int64_t>(size) + 2;
        if (++lines_ >= kBatchLines) Flush();
    }

    void Flush() {
        if (lines_ > 0 && sink_) {
            char* p = Begin(0);  // the line break after the batch's last line
            sink_(std::string_view(batch_.data(), static_cast<size_t>(p - batch_.data())));
        } else if (lines_ > 0 && memo_) {
            const std::string_view text(batch_.data(), used_);
            if (split_) {
                memo_->Add(text);
            } else {
                memo_->AddRows(text, lengths_);
            }
        }
        lengths_.clear();
        split_ = false;
        used_ = 0;
        lines_ = 0;
    }
    // Lines added since construction, and their bytes with a line break each.
    int64_t Total() const { return total_; }
    int64_t TextBytes() const { return text_; }

private:
    static bool HasCrLf(std::string_view line) {
        const char* const end = line.data() + line.size();
        for (const char* p = line.data(); p < end;) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (lf == nullptr) return false;
            if (lf > line.data() && lf[-1] == '\r') return true;
            p = lf + 1;
        }
        return false;
    }

    static constexpr int kBatchLines = 4096;
    platform::TextModel* memo_;
    Sink sink_;
    std::string batch_;  // its first used_ bytes are the lines of the batch; it keeps its size
    size_t used_ = 0;
    std::vector<uint32_t> lengths_;  // of the batch's lines: the pane takes them without a scan for breaks
    bool split_ = false;  // a line of the batch holds a CR LF pair: the pane splits the batch itself
    int lines_ = 0;
    int64_t total_ = 0;
    int64_t text_ = 0;
};

}  // namespace peview
