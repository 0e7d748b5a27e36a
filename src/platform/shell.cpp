#include "platform/shell.h"

namespace platform {
namespace {

class NoShell final : public Shell {
public:
    void Open(std::string_view, std::string_view) override {}
};

NoShell no_shell;
Shell* current_shell = &no_shell;

}  // namespace

Shell& CurrentShell() { return *current_shell; }
void SetCurrentShell(Shell* shell) { current_shell = shell != nullptr ? shell : &no_shell; }

}  // namespace platform
