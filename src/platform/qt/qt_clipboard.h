// The system clipboard as a platform::Clipboard. The programs' texts have CR LF breaks, the system's
// LF: SetText puts every CR LF there as LF, and GetText reads every break (LF, CR or CR LF) as CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/clipboard.h"

namespace platform {

class QtClipboard final : public Clipboard {
public:
    std::string GetText() const override;
    void SetText(std::string_view text) override;
    void SetNativeText(std::string_view native) override;

    // Every lone CR and every lone LF becomes CR LF; CR LF pairs stay.
    static std::string NormalizeBreaks(std::string_view text);
    // Every CR LF becomes LF; a lone CR or LF stays.
    static std::string SystemBreaks(std::string_view text);
};

}  // namespace platform
