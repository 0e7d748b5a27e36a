// Runs scripts through the engine with the headless host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/headless_host.h"

namespace engine_test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    ~EngineFixture() override;

    // Writes a file into the fixture's folder (LF breaks are kept; scripts accept them).
    std::string WriteFile(const std::string& name, std::string_view text);
    // Runs text as the start script "start.txt" of the fixture's folder; returns the status.
    std::string Run(std::string_view script);
    // The Trace pane's lines.
    std::vector<std::string> TraceLines();
    std::string TraceText() { return host.Trace().Text(); }
    // A numeric variable's value, -999 when it is undefined.
    int32_t Num(const char* name, int32_t index = 0) {
        int32_t v = -999;
        if (!eng.Stores.NumEval.GetVariable(name, index, v)) return -999;
        return v;
    }
    // A string variable's value, "<undefined>" when it is undefined.
    std::string Str(const char* name, int32_t index = 0) {
        std::string v;
        if (!eng.Stores.StrEval.GetValue(name, index, v)) return "<undefined>";
        return v;
    }

    engine::HeadlessHost host;
    engine::TScriptEngine eng{host};
    std::string dir;
};

// Status texts in code page 932.
extern const std::string kComplete;
extern const std::string kAborted;

}  // namespace engine_test
