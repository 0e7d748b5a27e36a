#include "peview/settings.h"

namespace peview {

void TRegistory::SetDefault() {
    MapFile.clear();
    LongWord = false;
    FilterMode = true;
    UpperMode = false;
    IasmAddress = 0;
    CommentMode = false;
    TargetPath.clear();
    Dialogfilter = 0;
}

int TRegistory::Load(platform::RegistryStore& store, std::string* error) {
    platform::Registry reg(store);
    if (!reg.OpenKeyReadOnly(kSettingsKey)) return 1;
    // Each read: missing ends the reading quietly, a wrong type ends it with the registry error.
    int result = 0;
    auto take = [&](const char* name, auto read, auto& field) {
        if (!reg.ValueExists(name)) {
            result = 2;
            return false;
        }
        auto r = read(name);
        if (!r) {
            result = 2;
            if (error != nullptr) *error = r.message;
            return false;
        }
        field = r.value;
        return true;
    };
    auto str = [&](const char* n) { return reg.ReadString(n); };
    auto num = [&](const char* n) { return reg.ReadInteger(n); };
    auto flag = [&](const char* n) { return reg.ReadBool(n); };
    take("MapFile", str, MapFile) && take("Dialogfilter", num, Dialogfilter) && take("LongWord", flag, LongWord) &&
        take("FilterMode", flag, FilterMode) && take("UpperMode", flag, UpperMode) &&
        take("IasmAddress", num, IasmAddress) && take("CommentMode", flag, CommentMode) &&
        take("TargetPath", str, TargetPath);
    reg.CloseKey();
    return result;
}

void TRegistory::Save(platform::RegistryStore& store) const {
    platform::Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    reg.WriteString("MapFile", MapFile);
    reg.WriteInteger("Dialogfilter", Dialogfilter);
    reg.WriteBool("LongWord", LongWord);
    reg.WriteBool("FilterMode", FilterMode);
    reg.WriteBool("UpperMode", UpperMode);
    reg.WriteInteger("IasmAddress", IasmAddress);
    reg.WriteBool("CommentMode", CommentMode);
    reg.WriteString("TargetPath", TargetPath);
    reg.CloseKey();
}

}  // namespace peview
