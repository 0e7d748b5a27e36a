// Scrivant's settings: three dialog folders, whether a new document is created at start-up, and the
// delimiter and end text of the string exchange, kept under the current user's key
// "\Software\Corvane\Scrivant".
#pragma once

#include <string>

#include "platform/registry.h"

namespace editor {

class TRegistory {
public:
    TRegistory();  // the defaults

    // Reads the key without creating it. A missing key keeps every default; a missing string value
    // reads as empty; a value of the wrong type or a missing ExecStartMode ends the load there, the
    // field and the ones after it keeping their defaults. Never fails.
    void Load(platform::RegistryStore& store);
    // Writes every value, creating the key when needed. Writes nothing when the key cannot be opened.
    void Save(platform::RegistryStore& store) const;

    std::string OpenFileDir;
    std::string ExecFileDir;
    std::string PathFileDir;
    bool ExecStartMode;
    std::string Delmiter;
    std::string Endstring;
};

inline constexpr const char* kSettingsKey = "\\Software\\Corvane\\Scrivant";

}  // namespace editor
