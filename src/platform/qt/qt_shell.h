// The shell's "open" verb on this desktop: a program file is started detached with the parameter text
// as its one argument (no command interpreter sees it, so blanks and quotes stay in the argument); an
// existing file or folder is opened with the desktop's program for its type; an address with a scheme
// ("https://...", "mailto:...") goes to the desktop's handler. Anything else starts nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/shell.h"

namespace platform {

class QtShell final : public Shell {
public:
    void Open(std::string_view file, std::string_view parameters = {}) override;

    // What Open decides to do, apart from doing it (for tests).
    struct Action {
        enum Kind { kNothing, kStart, kOpenUrl } kind = kNothing;
        QString target;  // program path or URL
        QStringList arguments;
    };
    static Action Decide(std::string_view file, std::string_view parameters);
};

}  // namespace platform
