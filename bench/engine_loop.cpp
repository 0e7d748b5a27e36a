// The interpreter's own speed: a For loop of one million passes whose body evaluates numeric and
// string expressions and updates variables (Inc, Num, String), run through the engine with the
// headless host and reported in sentences and commands per second; the same loop written for gawk
// is timed beside it, and its benchmark reports the ratio engine time / gawk time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "whole_process.h"

namespace {

constexpr int kPasses = 1000000;

const char kScript[] =
    "Num(0,i),Num(0,sum),String('',s)\r\n"
    "For Status(i<1000000) Do Inc(i),Num((sum+i*3)-(sum+i*3)/1000*1000,sum),String(Right(s+'ab',4),s)\r\n";

const char kAwk[] =
    "BEGIN { i = 0; sum = 0; s = \"\";\n"
    "  while (i < 1000000) { i++; sum = (sum + i * 3) % 1000; t = s \"ab\"; s = substr(t, length(t) - 3) }\n"
    "  print sum, s }\n";

struct Files {
    std::string dir;
    std::string script;
    std::string awk;
};

const Files& TheFiles() {
    static const Files files = [] {
        Files f;
        char tmpl[] = "/tmp/bench_engine_loop_XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (dir == nullptr) std::abort();
        bench_support::RemoveAtExit(dir);
        f.dir = dir;
        f.script = f.dir + "/loop.txt";
        f.awk = f.dir + "/loop.awk";
        std::ofstream(f.script, std::ios::binary) << kScript;
        std::ofstream(f.awk, std::ios::binary) << kAwk;
        return f;
    }();
    return files;
}

double engineSecondsPerRun = 0;
double engineCpuSecondsPerRun = 0;

// Processor time of this process (who = RUSAGE_SELF) or of its finished children, in seconds: on
// a busy machine these compare better than wall-clock times.
double CpuSeconds(int who) {
    rusage use{};
    getrusage(who, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void BM_ForLoop(benchmark::State& state) {
    const Files& f = TheFiles();
    engine::HeadlessHost host;
    engine::TScriptEngine eng(host);
    host.SetEngine(&eng);
    host.SetExecScript(f.script);
    eng.Ctx.RootPath = f.dir;
    uint64_t sentences = 0;
    uint64_t commands = 0;
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds(RUSAGE_SELF);
        eng.RunCmdClick();
        cpu += CpuSeconds(RUSAGE_SELF) - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        int32_t i = 0;
        int32_t sum = 0;
        eng.Stores.NumEval.GetVariable("i", 0, i);
        eng.Stores.NumEval.GetVariable("sum", 0, sum);
        if (i != kPasses || eng.Run.RunState >= 4) state.SkipWithError("the loop did not run to its end");
        sentences += eng.Run.SentenceCount;
        commands += eng.Run.CommandCount;
    }
    engineSecondsPerRun = seconds / static_cast<double>(state.iterations());
    engineCpuSecondsPerRun = cpu / static_cast<double>(state.iterations());
    state.counters["engine_cpu_ms"] = engineCpuSecondsPerRun * 1e3;
    state.counters["sentences"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
    state.counters["passes"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPasses,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ForLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ForLoopGawk(benchmark::State& state) {
    const Files& f = TheFiles();
    // The path is our own temporary folder's; nothing here comes from outside.
    const std::string command = "gawk -f " + f.awk + " > " + f.dir + "/gawk.out";
    double seconds = 0;
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("gawk failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double gawkSecondsPerRun = seconds / static_cast<double>(state.iterations());
    const double gawkCpuSecondsPerRun = (CpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["gawk_cpu_ms"] = gawkCpuSecondsPerRun * 1e3;
    state.counters["passes"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPasses,
                                                  benchmark::Counter::kIsRate);
    // How many times longer the engine takes than gawk for the same loop.
    if (engineSecondsPerRun > 0 && gawkSecondsPerRun > 0) {
        state.counters["engine/gawk"] = engineSecondsPerRun / gawkSecondsPerRun;
    }
    // The same from processor times (the shell that starts gawk counts with it).
    if (engineCpuSecondsPerRun > 0 && gawkCpuSecondsPerRun > 0) {
        state.counters["engine/gawk_cpu"] = engineCpuSecondsPerRun / gawkCpuSecondsPerRun;
    }
}
BENCHMARK(BM_ForLoopGawk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loop as whole processes: quendrix-run against gawk and mawk running the awk program above.
void BM_ForLoopWholeProcess(benchmark::State& state) {
    const Files& f = TheFiles();
    // The paths are our own temporary folder's; nothing here comes from outside.
    bench_support::RunInTurns(state, {
        {"quendrix", std::string(QDX_QUENDRIX_RUN) + " " + f.script + " > /dev/null"},
        {"gawk", "gawk -f " + f.awk + " > " + f.dir + "/gawk.out"},
        {"mawk", "mawk -f " + f.awk + " > " + f.dir + "/mawk.out"},
    });
}
BENCHMARK(BM_ForLoopWholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Many variables: every pass creates a numeric and a string element of its own, so the stores grow
// to 200,000 variables; lookups must stay as cheap as with a handful.
void BM_ManyVariables(benchmark::State& state) {
    const Files& f = TheFiles();
    const std::string script = f.dir + "/many.txt";
    std::ofstream(script, std::ios::binary)
        << "Num(0,i)\r\nFor Status(i<100000) Do Inc(i),Num(i*2,v[i]),String('x',s[i]),Num(v[i]+v[i/2+1],w)\r\n";
    engine::HeadlessHost host;
    engine::TScriptEngine eng(host);
    host.SetEngine(&eng);
    host.SetExecScript(script);
    eng.Ctx.RootPath = f.dir;
    for (auto _ : state) {
        eng.RunCmdClick();
        if (eng.Run.RunState >= 4) state.SkipWithError("the loop failed");
    }
    state.counters["passes"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100000,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ManyVariables)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
