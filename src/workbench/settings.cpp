#include "workbench/settings.h"

namespace workbench {

void TRegistory::SetDefault() {
    Source = "C:\\";
    SourceType = 1;
    Output = "C:\\";
    ExecScript = "C:\\*.*";
    ScriptDir = "C:\\";
    UtilFile = "C:\\";
    Hint.fill(std::string());
    Quick.fill("C:\\");
    SourceWidth = 250;
    OutputWidth = 250;
    ScriptHeight = 250;
}

void TRegistory::Load(platform::RegistryStore& store) {
    platform::Registry reg(store);
    if (!reg.OpenKeyReadOnly(kSettingsKey)) {
        SetDefault();
        return;
    }
    // A string stored as an integer would raise in the framework; here the field keeps its value
    // and the start-up goes on.
    auto read_string = [&reg](const std::string& name, std::string& field) {
        auto r = reg.ReadString(name);
        if (r) field = r.value;
    };
    read_string("Source", Source);
    if (auto r = reg.ReadInteger("SourceType")) SourceType = r.value;
    read_string("Output", Output);
    read_string("ExecScript", ExecScript);
    read_string("ScriptDir", ScriptDir);
    for (int i = 0; i < 10; ++i) read_string("Hint" + std::to_string(i), Hint[static_cast<size_t>(i)]);
    for (int i = 0; i < 10; ++i) read_string("Quick" + std::to_string(i), Quick[static_cast<size_t>(i)]);
    read_string("UtilFile", UtilFile);
    [&] {
        auto w = reg.ReadInteger("SourceWidth");
        if (!w) return;
        SourceWidth = w.value;
        auto o = reg.ReadInteger("OutputWidth");
        if (!o) return;
        OutputWidth = o.value;
        auto h = reg.ReadInteger("ScriptHeight");
        if (!h) return;
        ScriptHeight = h.value;
    }();
    reg.CloseKey();
}

void TRegistory::Save(platform::RegistryStore& store) const {
    platform::Registry reg(store);
    if (!reg.OpenKey(kSettingsKey, true)) return;
    reg.WriteString("Source", Source);
    reg.WriteInteger("SourceType", SourceType);
    reg.WriteString("Output", Output);
    reg.WriteString("ExecScript", ExecScript);
    reg.WriteString("ScriptDir", ScriptDir);
    for (int i = 0; i < 10; ++i) reg.WriteString("Hint" + std::to_string(i), Hint[static_cast<size_t>(i)]);
    for (int i = 0; i < 10; ++i) reg.WriteString("Quick" + std::to_string(i), Quick[static_cast<size_t>(i)]);
    reg.WriteString("UtilFile", UtilFile);
    reg.WriteInteger("SourceWidth", SourceWidth);
    reg.WriteInteger("OutputWidth", OutputWidth);
    reg.WriteInteger("ScriptHeight", ScriptHeight);
    reg.CloseKey();
}

}  // namespace workbench
