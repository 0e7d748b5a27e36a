// Handing things to the desktop and starting programs, the two kept apart:
//
// - OpenDocument gives a file, folder or web address to the desktop's opener, which shows it with the
//   program the user chose for its type. It never runs the file itself, whatever its execute bit says
//   (on a vfat or ntfs mount every file has it).
// - StartProgram starts a program file directly, with its arguments as a list: no command interpreter
//   sees them, so blanks, quotes and "$" stay what they are. Only commands whose job is to start a
//   program use it (the sibling programs, a run-a-program dialog).
//
// Both return false when the start or the open failed, and callers say so. Nothing waits for what was
// started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    // A native path (file or folder) or an address with a scheme ("https://...", "mailto:...").
    virtual bool OpenDocument(const std::string& native_path_or_address) = 0;
    // A native program path; each argument reaches the program as one argument, byte for byte.
    virtual bool StartProgram(const std::string& native_program, const std::vector<std::string>& args) = 0;
};

// True for an address with a scheme of two or more letters ("https:", "mailto:"); "C:" is a drive.
bool IsWebAddress(std::string_view s);

// Starts a program detached from this one (it outlives it and is never waited for). False, with
// *error set to the system's reason, when the file could not be started.
bool StartDetached(const std::string& native_program, const std::vector<std::string>& args,
                   std::string* error = nullptr);

// Records every request, for tests; answers `succeed`.
class RecordingShell final : public Shell {
public:
    struct Call {
        enum Kind { kOpen, kStart } kind;
        std::string target;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };
    bool OpenDocument(const std::string& target) override {
        calls.push_back(Call{Call::kOpen, target, {}});
        return succeed;
    }
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        calls.push_back(Call{Call::kStart, program, args});
        return succeed;
    }
    std::vector<Call> calls;
    bool succeed = true;
};

// The program's shell; until one is installed (the Qt programs do at start-up) every request fails.
// Passing nullptr restores that.
Shell& CurrentShell();
void SetCurrentShell(Shell* shell);

// The older form for callers that name the file as a script path (code page 932, "\" separators) or
// an address: opens it like OpenDocument (never starts it); parameters are not used.
bool ShellOpen(std::string_view file, std::string_view parameters = {});

}  // namespace platform
