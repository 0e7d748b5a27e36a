// Rectangle, range and file commands over large Output texts, in lines per second: each command
// should cost about the same per line whether the text has 10 thousand or 1 million lines.
// - SqCopy of a 10-column rectangle over every line (rows through `work` to the clipboard);
// - SqStrip and SqOverWrite over every line (one line write per line; sizes stay the same);
// - Copy of the whole text as one range;
// - Save of the whole text to a file (a temporary file renamed over the last one).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "whole_process.h"

namespace {

std::string TempDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/bench_box_commands_XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (d == nullptr) std::abort();
        bench_support::RemoveAtExit(d);
        return std::string(d);
    }();
    return dir;
}

std::string MakeText(int64_t lines) {
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 48);
    char line[80];
    for (int64_t i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "line %07lld of a text of some typical width\r\n", static_cast<long long>(i));
        text += line;
    }
    return text;
}

// Runs `command` once per iteration over an Output of state.range(0) lines; the corners are a at
// (0, 3) and b at (last line, 12).
void RunCommand(benchmark::State& state, const std::string& command) {
    const int64_t lines = state.range(0);
    engine::HeadlessHost host;
    engine::TScriptEngine eng(host);
    host.SetEngine(&eng);
    host.Output().SetText(MakeText(lines));
    host.Memory().SetText(std::string("0123456789\r\n"));
    const std::string script = TempDir() + "/script.txt";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << "Line(0,3,a)\r\nLine(" << lines - 1 << ",12,b)\r\n" << command << "\r\n";
    }
    host.SetExecScript(script);
    for (auto _ : state) {
        if (command.rfind("SqOverWrite", 0) == 0) {
            state.PauseTiming();
            host.Memory().SetText(MakeText(lines));  // one clipboard row per Output line
            state.ResumeTiming();
        }
        eng.RunCmdClick();
        if (!host.Trace().Empty()) state.SkipWithError("the command failed");
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_SqCopy(benchmark::State& state) { RunCommand(state, "SqCopy(a,b)"); }
void BM_SqStrip(benchmark::State& state) { RunCommand(state, "SqStrip(a,b)"); }
void BM_SqOverWrite(benchmark::State& state) { RunCommand(state, "SqOverWrite(a)"); }
void BM_CopyRange(benchmark::State& state) { RunCommand(state, "Copy(a,b)"); }
void BM_Save(benchmark::State& state) { RunCommand(state, "Save('" + TempDir() + "/saved.txt')"); }

BENCHMARK(BM_SqCopy)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqStrip)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqOverWrite)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRange)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
