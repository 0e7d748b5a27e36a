#include "workbench/settings.h"

#include <vector>

#include "platform/settings_table.h"

namespace workbench {

namespace {

using platform::ElementOf;
using platform::FieldOf;
using Row = platform::SettingRow<TRegistory>;
using T = TRegistory;

// In their stored order. A text stored as an integer would raise in the framework; here the field
// keeps its value and the start-up goes on (a missing text reads as empty). SourceType keeps its value
// when missing or not an integer; the first bad pane size ends the reading, it and the ones after
// keeping theirs.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        const std::string root = "C:\\";
        std::vector<Row> r = {
            {"Source", root, &FieldOf<&T::Source, T>, false},               // source file dialog's folder
            {"SourceType", int32_t{1}, &FieldOf<&T::SourceType, T>, false}, // its filter
            {"Output", root, &FieldOf<&T::Output, T>, false},               // output file dialog's folder
            {"ExecScript", std::string("C:\\*.*"), &FieldOf<&T::ExecScript, T>, false},  // the start script
            {"ScriptDir", root, &FieldOf<&T::ScriptDir, T>, false},         // script dialogs' folder
        };
        for (size_t i = 0; i < 10; ++i)  // the quick-script buttons' hints
            r.push_back({"Hint" + std::to_string(i), std::string(), ElementOf<T, &T::Hint>(i), false});
        for (size_t i = 0; i < 10; ++i)  // and their scripts
            r.push_back({"Quick" + std::to_string(i), root, ElementOf<T, &T::Quick>(i), false});
        r.push_back({"UtilFile", root, &FieldOf<&T::UtilFile, T>, false});                 // run-a-program's program
        r.push_back({"SourceWidth", int32_t{250}, &FieldOf<&T::SourceWidth, T>, true});    // pane sizes
        r.push_back({"OutputWidth", int32_t{250}, &FieldOf<&T::OutputWidth, T>, true});
        r.push_back({"ScriptHeight", int32_t{250}, &FieldOf<&T::ScriptHeight, T>, true});
        return r;
    }();
    return rows;
}

}  // namespace

void TRegistory::SetDefault() { platform::SetSettingDefaults(Rows(), *this); }

void TRegistory::Load(platform::RegistryStore& store) {
    platform::Registry reg(store);
    if (!reg.OpenKeyReadOnly(kSettingsKey)) {
        SetDefault();
        return;
    }
    platform::ReadSettings(reg, Rows(), *this, /*missingEnds=*/false);
    reg.CloseKey();
}

void TRegistory::Save(platform::RegistryStore& store) const {
    platform::Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    platform::WriteSettings(reg, Rows(), *this);
    reg.CloseKey();
}

}  // namespace workbench
