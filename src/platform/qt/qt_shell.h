// The shell on this desktop: documents and addresses go to the desktop's opener (QDesktopServices,
// which picks the program the user chose for the type), programs are started directly and detached.
#pragma once

#include <QUrl>

#include "platform/shell.h"

namespace platform {

class QtShell final : public Shell {
public:
    bool OpenDocument(const std::string& native_path_or_address) override;
    bool StartProgram(const std::string& native_program, const std::vector<std::string>& args) override;

    // What OpenDocument hands the opener: the address itself, or a file address for an existing file
    // or folder (relative paths from the working folder); empty when there is nothing to open.
    static QUrl DocumentUrl(const std::string& native_path_or_address);
};

}  // namespace platform
