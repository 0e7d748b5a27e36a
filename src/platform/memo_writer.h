// A writer that appends lines to a pane's text model in batches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_room.h"
#include "platform/text_model.h"

namespace platform {

// Appends lines to a pane in batches, so a dump of millions of lines costs one model edit per batch
// instead of one per line. The lines written so far are in the pane after Flush or destruction. The
// lines are written straight into the room the pane gives for new rows, and the pane takes a batch
// with the lines' lengths, without scanning or copying it.
class TMemoWriter {
public:
    // Where the batches go instead of a pane (a command-line dump writes them out): each batch as the
    // pane's text would hold it, every line ended by CR LF.
    using Sink = std::function<void(std::string_view text)>;

    explicit TMemoWriter(platform::TextModel* memo, Sink sink = {})
        : memo_(sink ? nullptr : memo), sink_(std::move(sink)), room_(*this) {}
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
        char* p = begin_ + used_;
        if (static_cast<size_t>(end_ - p) < max + 2) p = Renew(max + 2);
        if (lines_ > 0) {
            p[0] = '\r';
            p[1] = '\n';
            p += 2;
        }
        room_.line = p;
        return p;
    }
    // A line written in place by a writer that does not know its length beforehand: Place gives the
    // room, whose `line` is the line's first byte; Placed takes the `size` bytes written there as the
    // next line; `may_break` when they may hold a CR LF pair.
    TLineRoom& Place() {
        Begin(0);
        room_.end = end_;
        return room_;
    }
    void Placed(size_t size, bool may_break) {
        if (may_break && !split_ && HasCrLf(std::string_view(room_.line, size))) split_ = true;
        End(size);
    }
    void End(size_t size) {
        used_ = static_cast<size_t>(room_.line + size - begin_);
        lengths_[static_cast<size_t>(lines_)] = static_cast<uint32_t>(size);
        text_ += static_cast<int64_t>(size);
        if (++lines_ >= kBatchLines) Flush();
    }

    [[gnu::noinline]] void Flush() {
        if (lines_ > 0 && sink_) {
            char* p = Begin(0);  // the line break after the batch's last line
            sink_(std::string_view(begin_, static_cast<size_t>(p - begin_)));
        } else if (lines_ > 0 && memo_) {
            const std::string_view text(begin_, used_);
            if (split_) {
                memo_->Add(text);
            } else {
                memo_->AddRows(text, std::span<const uint32_t>(lengths_.get(), static_cast<size_t>(lines_)));
            }
        }
        if (memo_) begin_ = end_ = nullptr;  // the pane's room is asked for anew: the pane may change meanwhile
        total_ += lines_;
        text_ += 2 * int64_t{lines_};
        split_ = false;
        used_ = 0;
        lines_ = 0;
    }
    // Lines added since construction, and their bytes with a line break each.
    int64_t Total() const { return total_ + lines_; }
    int64_t TextBytes() const { return text_ + 2 * int64_t{lines_}; }

private:
    // The room of the batch: the pane's room for new rows, or the writer's own buffer for a sink.
    class Room final : public TLineRoom {
    public:
        explicit Room(TMemoWriter& writer) : writer_(writer) {}

    private:
        char* Grow(char* p, size_t n) override { return writer_.GrowLine(p, n); }
        TMemoWriter& writer_;
    };

    // At least n bytes of room at the batch's end (the pane's lines so far handed over first when the
    // pane's room is used up).
    char* Renew(size_t n) {
        if (sink_) {
            if (batch_.size() < used_ + n) batch_.resize(std::max(2 * batch_.size(), used_ + n));
            begin_ = batch_.data();
            end_ = begin_ + batch_.size();
            return begin_ + used_;
        }
        if (lines_ > 0) Flush();
        if (memo_ == nullptr) {
            batch_.resize(std::max(batch_.size(), n));  // no pane: the lines are dropped
            begin_ = batch_.data();
            end_ = begin_ + batch_.size();
            return begin_;
        }
        const std::span<char> room = memo_->RowRoom(std::max(n, kPaneRoom));
        begin_ = room.data();
        end_ = begin_ + room.size();
        return begin_;
    }
    // The line being written needs n bytes from p: the line moves to a larger room.
    char* GrowLine(char* p, size_t n) {
        const auto written = static_cast<size_t>(p - room_.line);
        const bool broken = lines_ > 0;  // a CR LF before the line
        const std::string partial(room_.line, written);
        used_ = static_cast<size_t>(room_.line - begin_) - (broken ? 2 : 0);
        char* line = Begin(written + n);
        std::memcpy(line, partial.data(), written);
        room_.end = end_;
        return line + written;
    }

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
    static constexpr size_t kPaneRoom = 256 << 10;  // asked of the pane at least, for a batch's lines
    platform::TextModel* memo_;
    Sink sink_;
    std::string batch_;  // the batch's room when it goes to the sink; it keeps its size
    char* begin_ = nullptr;  // the batch's room: its first used_ bytes are the lines so far
    char* end_ = nullptr;
    size_t used_ = 0;
    Room room_;
    // the lengths of the batch's lines: the pane takes them without a scan for breaks
    std::unique_ptr<uint32_t[]> lengths_ = std::make_unique<uint32_t[]>(kBatchLines);
    bool split_ = false;  // a line of the batch holds a CR LF pair: the pane splits the batch itself
    int lines_ = 0;
    int64_t total_ = 0;
    int64_t text_ = 0;
};

}  // namespace platform
