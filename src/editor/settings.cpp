#include "editor/settings.h"

namespace editor {

TRegistory::TRegistory()
    : OpenFileDir("C:\\"), ExecFileDir("C:\\"), PathFileDir("C:\\"), ExecStartMode(true) {}

void TRegistory::Load(platform::RegistryStore& store) {
    platform::Registry reg(store);
    if (!reg.OpenKeyReadOnly(kSettingsKey)) return;
    // Read in the stored order; the first failure ends the load with the values read so far.
    auto read_string = [&reg](const char* name, std::string& field) {
        auto r = reg.ReadString(name);
        if (!r) return false;
        field = r.value;
        return true;
    };
    [&] {
        if (!read_string("OpenFileDir", OpenFileDir)) return;
        if (!read_string("ExecFileDir", ExecFileDir)) return;
        if (!read_string("PathFileDir", PathFileDir)) return;
        auto mode = reg.ReadBool("ExecStartMode");
        if (!mode) return;
        ExecStartMode = mode.value;
        if (!read_string("Delmiter", Delmiter)) return;
        read_string("Endstring", Endstring);
    }();
    reg.CloseKey();
}

void TRegistory::Save(platform::RegistryStore& store) const {
    platform::Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    reg.WriteString("OpenFileDir", OpenFileDir);
    reg.WriteString("ExecFileDir", ExecFileDir);
    reg.WriteString("PathFileDir", PathFileDir);
    reg.WriteBool("ExecStartMode", ExecStartMode);
    reg.WriteString("Delmiter", Delmiter);
    reg.WriteString("Endstring", Endstring);
    reg.CloseKey();
}

}  // namespace editor
