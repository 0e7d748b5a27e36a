// Starting a file, program or web address the way the shell's "open" verb does: a program file is
// started (with the parameter text as its one argument), any other file or folder is opened with the
// desktop's program for it, a web address with the browser. Nothing waits for what was started and
// the outcome is never reported, so a failed start shows nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // file: a path as the programs write it ("\" separators, code page 932) or an address.
    // parameters: handed to a started program as one argument, unquoted and unsplit; ignored for
    // files that are opened rather than started. Empty: no argument at all.
    virtual void Open(std::string_view file, std::string_view parameters = {}) = 0;
};

// Records every start, for tests.
class RecordingShell final : public Shell {
public:
    struct Call {
        std::string file;
        std::string parameters;
        bool operator==(const Call&) const = default;
    };
    void Open(std::string_view file, std::string_view parameters = {}) override {
        calls.push_back(Call{std::string(file), std::string(parameters)});
    }
    std::vector<Call> calls;
};

// The program's shell; until one is installed (the Qt programs do at start-up) starts do nothing.
// Passing nullptr restores that.
Shell& CurrentShell();
void SetCurrentShell(Shell* shell);

// CurrentShell().Open(file, parameters).
inline void ShellOpen(std::string_view file, std::string_view parameters = {}) {
    CurrentShell().Open(file, parameters);
}

}  // namespace platform
