#include "editor/settings.h"

#include <vector>

#include "platform/settings_table.h"

namespace editor {

namespace {

using platform::FieldOf;
using Row = platform::SettingRow<TRegistory>;
using T = TRegistory;

// In their stored order; the first bad value ends the reading with the values read so far (a missing
// text reads as empty, a missing ExecStartMode is bad).
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"OpenFileDir", std::string("C:\\"), &FieldOf<&T::OpenFileDir, T>},  // open dialog's folder
        {"ExecFileDir", std::string("C:\\"), &FieldOf<&T::ExecFileDir, T>},  // related execution's folder
        {"PathFileDir", std::string("C:\\"), &FieldOf<&T::PathFileDir, T>},  // path dialog's folder
        {"ExecStartMode", true, &FieldOf<&T::ExecStartMode, T>},             // a new document at start-up
        {"Delmiter", std::string(), &FieldOf<&T::Delmiter, T>},              // string exchange's delimiter
        {"Endstring", std::string(), &FieldOf<&T::Endstring, T>},            // and its end text
    };
    return rows;
}

}  // namespace

TRegistory::TRegistory() { platform::SetSettingDefaults(Rows(), *this); }

void TRegistory::Load(platform::RegistryStore& store) {
    platform::Registry reg(store);
    if (!reg.OpenKeyReadOnly(kSettingsKey)) return;
    platform::ReadSettings(reg, Rows(), *this, /*missingEnds=*/false);
    reg.CloseKey();
}

void TRegistory::Save(platform::RegistryStore& store) const {
    platform::Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    platform::WriteSettings(reg, Rows(), *this);
    reg.CloseKey();
}

}  // namespace editor
