// The system clipboard as a platform::Clipboard. Text goes over as code page 932 bytes; text that
// another program put there with LF-only or CR-only line breaks is read with CR LF breaks.
#pragma once

#include <string>
#include <string_view>

#include "platform/clipboard.h"

namespace platform {

class QtClipboard final : public Clipboard {
public:
    std::string GetText() const override;
    void SetText(std::string_view text) override;

    // Every lone CR and every lone LF becomes CR LF; CR LF pairs stay.
    static std::string NormalizeBreaks(std::string_view text);
};

}  // namespace platform
