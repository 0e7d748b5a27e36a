// The text clipboard. Text is handed over as code page 932 bytes with CR LF line breaks.
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(std::string_view text) = 0;
    // A file's path or name as the system spells it: other programs get its own characters.
    virtual void SetNativeText(std::string_view native) = 0;
};

// A clipboard of our own for tests and tools: keeps the bytes exactly as they were set.
class MemoryClipboard final : public Clipboard {
public:
    std::string GetText() const override { return text_; }
    void SetText(std::string_view text) override {
        text_.assign(text);
        native_.clear();
    }
    // Read back as the system clipboard would give it; Native() keeps the bytes that were set.
    void SetNativeText(std::string_view native) override {
        text_ = DisplayPath(native);
        native_.assign(native);
    }
    const std::string& Native() const { return native_; }

private:
    std::string text_;
    std::string native_;  // the last SetNativeText's bytes, until a SetText
};

}  // namespace platform
