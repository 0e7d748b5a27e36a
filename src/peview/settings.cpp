#include "peview/settings.h"

#include <vector>

#include "platform/settings_table.h"

namespace peview {

namespace {

using platform::FieldOf;
using Row = platform::SettingRow<TRegistory>;

// In their stored order.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"MapFile", std::string(), &FieldOf<&TRegistory::MapFile, TRegistory>},                // label file of the file last opened
        {"Dialogfilter", int32_t{0}, &FieldOf<&TRegistory::Dialogfilter, TRegistory>},         // open dialog's filter
        {"LongWord", false, &FieldOf<&TRegistory::LongWord, TRegistory>},                      // section dump in words
        {"FilterMode", true, &FieldOf<&TRegistory::FilterMode, TRegistory>},                   // labelled targets
        {"UpperMode", false, &FieldOf<&TRegistory::UpperMode, TRegistory>},                    // upper-case listing
        {"IasmAddress", int32_t{0}, &FieldOf<&TRegistory::IasmAddress, TRegistory>},           // last listing start
        {"CommentMode", false, &FieldOf<&TRegistory::CommentMode, TRegistory>},                // comments shown
        {"TargetPath", std::string(), &FieldOf<&TRegistory::TargetPath, TRegistory>},          // open dialog's last path
    };
    return rows;
}

}  // namespace

void TRegistory::SetDefault() { platform::SetSettingDefaults(Rows(), *this); }

int TRegistory::Load(platform::RegistryStore& store, std::string* error) {
    platform::Registry reg(store);
    if (!reg.OpenKeyReadOnly(kSettingsKey)) return 1;
    // A missing value ends the reading quietly, a wrong type with the registry error.
    const platform::SettingsReadResult read = platform::ReadSettings(reg, Rows(), *this, /*missingEnds=*/true);
    if (!read.error.empty() && error != nullptr) *error = read.error;
    reg.CloseKey();
    return read.complete ? 0 : 2;
}

void TRegistory::Save(platform::RegistryStore& store) const {
    platform::Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    platform::WriteSettings(reg, Rows(), *this);
    reg.CloseKey();
}

}  // namespace peview
