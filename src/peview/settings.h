// CorvexPalvero's settings: the label file of the file last opened, the open dialog's last path and
// filter, the last disassembly start address and four options of the listing and the section dump,
// kept under the current user's key "Software\Corvane\CorvexPalvero5".
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace peview {

class TRegistory {
public:
    TRegistory() { SetDefault(); }

    void SetDefault();
    // Reads the values in their stored order, each only while the ones before it existed:
    // 0 every value read, 1 the key could not be opened, 2 a value was missing (it and the later ones
    // keep their values). A value of the wrong type ends the reading as the framework's registry
    // error: `error` gets its text (for the error box) and the result is 2.
    int Load(platform::RegistryStore& store, std::string* error = nullptr);
    // Writes all eight values, creating the key when needed; nothing when it cannot be opened.
    void Save(platform::RegistryStore& store) const;

    std::string MapFile;
    bool LongWord;
    bool FilterMode;
    bool UpperMode;
    int32_t IasmAddress;
    bool CommentMode;
    std::string TargetPath;
    int32_t Dialogfilter;
};

inline constexpr const char* kSettingsKey = "Software\\Corvane\\CorvexPalvero5";

}  // namespace peview
