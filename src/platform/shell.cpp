/*
 * Open requests go through one process-wide Shell pointer that falls back to a built-in object
 * refusing everything, so CurrentShell can return a reference without a null check. ShellOpen
 * tells addresses from script paths and converts only the latter. StartDetached does not use that
 * pointer; it launches through a short-lived child. An installed Shell is not owned here, so its
 * owner must keep it alive until another is set.
 */
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp932.h"
#include "platform/paths.h"

extern char** environ;

namespace platform {
namespace {

class NoShell final : public Shell {
public:
    bool OpenDocument(const std::string&) override { return false; }
    bool StartProgram(const std::string&, const std::vector<std::string>&) override { return false; }
};

NoShell no_shell;
Shell* current_shell = &no_shell;

}  // namespace

Shell& CurrentShell() { return *current_shell; }
void SetCurrentShell(Shell* shell) { current_shell = shell != nullptr ? shell : &no_shell; }

bool ShellOpen(std::string_view file, std::string_view) {
    if (file.empty()) return false;
    return CurrentShell().OpenDocument(IsWebAddress(file) ? std::string(file) : ToNativePath(file));
}

bool IsWebAddress(std::string_view s) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    size_t i = 0;
    while (i < s.size() &&
           (letter(s[i]) || (i > 0 && ((s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.'))))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':';
}

bool StartDetached(const std::string& native_program, const std::vector<std::string>& args, std::string* error) {
    // Built before the fork, so the child allocates nothing; the pointers borrow from
    // native_program and args.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(native_program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // A child in between starts the program and ends at once, so the program is nobody's child here
    // and never lingers as a zombie; the child's exit code carries the start's outcome.
    const pid_t middle = ::fork();
    if (middle < 0) {
        if (error != nullptr) *error = SystemErrorText(errno);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        pid_t pid;
        // posix_spawn returns the error number instead of setting errno.
        const int rc = ::posix_spawn(&pid, native_program.c_str(), nullptr, nullptr, argv.data(), environ);
        ::_exit(rc == 0 ? 0 : (rc & 0x7F) | 0x80);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (error != nullptr) {
        // Error 2 leaves the child as 0x82, and the mask gives 2 back; a child ended by a signal
        // has no such code and reports ECHILD.
        const int err = WIFEXITED(status) && (WEXITSTATUS(status) & 0x80) ? WEXITSTATUS(status) & 0x7F : ECHILD;
        *error = SystemErrorText(err);
    }
    return false;
}

}  // namespace platform
