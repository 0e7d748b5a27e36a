// What the model asks of the window while a long dump or listing runs: whether the Escape key is
// held down (the user's stop request) and a chance to process pending window messages. The window
// implements it; tests and tools use the null host or a scripted one.
#pragma once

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

// Appends lines to a pane in batches, so a dump of millions of lines costs one model edit per batch
// instead of one per line. The lines written so far are in the pane after Flush or destruction.
class TMemoWriter {
public:
    explicit TMemoWriter(platform::TextModel* memo) : memo_(memo) {}
    ~TMemoWriter() { Flush(); }
    TMemoWriter(const TMemoWriter&) = delete;
    TMemoWriter& operator=(const TMemoWriter&) = delete;

    void Add(std::string_view line) {
        if (lines_++ > 0) batch_ += "\r\n";
        batch_ += line;
        if (lines_ >= kBatchLines) Flush();
    }
    void Flush() {
        if (lines_ > 0 && memo_) memo_->Add(batch_);
        batch_.clear();
        lines_ = 0;
    }

private:
    static constexpr int kBatchLines = 4096;
    platform::TextModel* memo_;
    std::string batch_;
    int lines_ = 0;
};

}  // namespace peview
