// quendrix-run loading a generated 101 MB source (1.7 million CR LF lines of code page 932 text) and
// running a one-line script, timed as a whole process with `wc -l` on the same file in the same run.
// Reported: the wall-clock ratio quendrix-run / wc -l (goal: at most 3) and quendrix-run's peak
// resident memory against the file's size (goal: at most 1.3 times the file plus 30 MB).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "process_run.h"
#include "whole_process.h"
#include "platform/support/temp_dir.h"

namespace {

struct Files {
    test::TempDir dir;
    std::string source;
    std::string script;
    double size = 0;
};

const Files& TheFiles() {
    static Files* const files = [] {
        auto* f = new Files;  // kept to the end of the program; its folder goes at exit
        bench_support::RemoveAtExit(f->dir.path());
        f->source = f->dir.path() + "/source.txt";
        f->script = f->dir.path() + "/start.txt";
        std::string text;
        const size_t size = 101u << 20;
        text.reserve(size + 128);
        const std::string plain = "abc \x82\xa0\x82\xa2 defghijklmnop QRSTUV wxyz 0123456789 \x83\x41\x83\x42 ";
        for (int i = 0; text.size() < size; ++i) {
            text += plain;
            text += std::to_string(i);
            text += "\r\n";
        }
        std::ofstream(f->source, std::ios::binary) << text;
        std::ofstream(f->script, std::ios::binary) << "Trace('loaded')\r\n";
        f->size = static_cast<double>(text.size());
        return f;
    }();
    return *files;
}

double quendrixSeconds = 0;
double quendrixPeak = 0;

void BM_QuendrixRunLoad(benchmark::State& state) {
    const Files& f = TheFiles();
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        const bench::ProcessRun run = bench::RunProcess({QUENDRIX_RUN, "--source", f.source, f.script});
        if (!run.ok) state.SkipWithError("quendrix-run failed");
        seconds += run.seconds;
        peak = std::max(peak, run.peak_bytes);
    }
    quendrixSeconds = seconds / static_cast<double>(state.iterations());
    quendrixPeak = peak;
    state.counters["file_MB"] = f.size / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    // the peak against the allowance of 1.3 times the file plus 30 MB: at most 1 meets the goal
    state.counters["peak/allowed"] = peak / (1.3 * f.size + 30e6);
}
BENCHMARK(BM_QuendrixRunLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_WcLines(benchmark::State& state) {
    const Files& f = TheFiles();
    double seconds = 0;
    for (auto _ : state) {
        const bench::ProcessRun run = bench::RunProcess({"wc", "-l", f.source});
        if (!run.ok) state.SkipWithError("wc failed");
        seconds += run.seconds;
    }
    const double wc = seconds / static_cast<double>(state.iterations());
    // How many times longer quendrix-run takes than wc -l over the same file (goal: at most 3).
    if (quendrixSeconds > 0 && wc > 0) state.counters["quendrix/wc"] = quendrixSeconds / wc;
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
