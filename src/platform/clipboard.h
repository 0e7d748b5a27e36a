// The text clipboard. Text is handed over as code page 932 bytes with CR LF line breaks.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;
};

// A clipboard of our own for tests and tools: keeps the bytes exactly as they were set.
class MemoryClipboard final : public Clipboard {
public:
    std::string GetText() const override { return text_; }
    void SetText(std::string_view text) override { text_.assign(text); }

private:
    std::string text_;
};

}  // namespace platform
