/*
 * Gives each test an engine joined to a headless host and a folder of its own. Run writes the
 * script there, hands its path to the host, starts the engine as a click would and returns the
 * final status; tests then read the trace and variables.
 */
#include "engine/support/engine_fixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/messages.h"

namespace engine_test {

const std::string kComplete = engine::kMsgComplete;
const std::string kAborted = engine::kMsgAborted;

namespace {
std::atomic<int> counter{0};
}

EngineFixture::EngineFixture() {
    host.SetEngine(&eng);
    // The process id separates programs and the counter separates tests within one.
    dir = ::testing::TempDir() + "engine_fixture_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    // A folder left by an earlier process with the same id would bring in stale files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng.Ctx.RootPath = dir;
}

EngineFixture::~EngineFixture() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir, ec);
}

std::string EngineFixture::WriteFile(const std::string& name, std::string_view text) {
    const std::string path = dir + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

std::string EngineFixture::Run(std::string_view script) {
    host.SetExecScript(WriteFile("start.txt", script));
    eng.RunCmdClick();
    return host.Status();
}

std::vector<std::string> EngineFixture::TraceLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < host.Trace().Count(); ++i) lines.emplace_back(host.Trace().Line(i));
    return lines;
}

}  // namespace engine_test
