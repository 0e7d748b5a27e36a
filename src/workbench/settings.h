// Quendrix's lasting settings: the folders of its file dialogs, the start script, the program of the
// run-a-program dialog, the ten quick-script buttons and the three pane sizes, kept under the current
// user's key "\Software\Corvane\Quendrix30".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace workbench {

class TRegistory {
public:
    TRegistory() { SetDefault(); }

    void SetDefault();
    // Reads the key without creating it; never fails. A missing key gives every default. A missing
    // string value empties its field. SourceType keeps its default when missing or not an integer;
    // the first bad pane size ends the reading of the sizes, it and the ones after keeping theirs.
    void Load(platform::RegistryStore& store);
    // Writes every value, creating the key when needed; nothing when the key cannot be opened.
    void Save(platform::RegistryStore& store) const;

    std::string Source;
    int32_t SourceType;
    std::string Output;
    std::string ExecScript;
    std::string ScriptDir;
    std::string UtilFile;
    std::array<std::string, 10> Hint;
    std::array<std::string, 10> Quick;
    int32_t SourceWidth;
    int32_t OutputWidth;
    int32_t ScriptHeight;
};

inline constexpr const char* kSettingsKey = "\\Software\\Corvane\\Quendrix30";

}  // namespace workbench
