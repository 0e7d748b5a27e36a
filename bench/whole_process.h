// Whole processes timed side by side: the engine's driver against awk on the same job, each started
// through the shell, taking turns within one benchmark so that both meet the same machine load.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_support {

// The wall time of one command in seconds, or -1 when it failed.
inline double WallSeconds(const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Contender {
    std::string name;     // counter name: "<name>_s" and, for a peer, "first/<name>"
    std::string command;  // the whole job, output redirected into the temporary folder
    bool peer = true;     // false: timed for reference only, no ratio
};

// Runs the contenders in turn at every iteration and reports each one's mean wall time and the
// first one's time as a multiple of each other's.
inline void RunInTurns(benchmark::State& state, const std::vector<Contender>& contenders) {
    std::vector<double> total(contenders.size(), 0);
    for (auto _ : state) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            const double s = WallSeconds(contenders[i].command);
            if (s < 0) {
                state.SkipWithError((contenders[i].name + " failed").c_str());
                return;
            }
            total[i] += s;
        }
    }
    const auto n = static_cast<double>(state.iterations());
    for (size_t i = 0; i < contenders.size(); ++i) {
        state.counters[contenders[i].name + "_s"] = total[i] / n;
        if (i > 0 && contenders[i].peer && total[i] > 0) state.counters[contenders[0].name + "/" + contenders[i].name] = total[0] / total[i];
    }
}

// Removes a temporary folder when the program ends.
inline void RemoveAtExit(const std::string& dir) {
    static std::vector<std::string> dirs;
    if (dirs.empty()) {
        std::atexit([] {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        });
    }
    dirs.push_back(dir);
}

}  // namespace bench_support
