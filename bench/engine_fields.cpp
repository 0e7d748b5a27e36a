// Whole script runs over large texts, in lines per second:
// - field extraction: for each of 100,000 CSV-like Source lines (about 10 MB) take three fields with
//   _GetString, build an Output line from them, Insert it and move on with _Next;
// - the same job done by gawk over the same file, timed beside it for comparison;
// - FindLine over a 100,000-line Output, walking from one marked line to the next;
// - the field extraction over 1,000,000 lines (101 MB) as whole processes: quendrix-run, gawk and
//   mawk in turns, with the load alone (a one-line script) beside them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "whole_process.h"

namespace {

constexpr int kLines = 100000;

// One CSV-like line of about 100 bytes (101 with its break).
void SourceLine(char (&line)[160], int i) {
    std::snprintf(line, sizeof line,
                  "%06d,customer %05d,city %02d,2026-12-%02d,%7d.%02d,ordered item number %04d,"
                  "status ok,remarks none\r\n",
                  i, i % 50000, i % 97, 1 + i % 28, (i * 7919) % 1000000, i % 100, i % 10000);
}

const char kFieldScript[] =
    "Clear\r\n"
    "For !_Eof Do {\r\n"
    "_GetString(',',a),_FindSkip(','),_GetString(',',b),_FindSkip(','),_GetString(',',c)\r\n"
    "Insert(a+','+c+','+b),CRLF,_Next\r\n"
    "}\r\n";

struct Files {
    std::string dir;
    std::string source;       // the CSV-like text
    std::string fieldScript;  // the field-extraction script
    std::string findScript;   // the FindLine script
    std::string sourceText;
    std::string markedText;  // the Output for FindLine: every hundredth line marked
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const Files& TheFiles() {
    static const Files files = [] {
        Files f;
        char tmpl[] = "/tmp/bench_engine_fields_XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (dir == nullptr) std::abort();
        bench_support::RemoveAtExit(dir);
        f.dir = dir;
        f.source = f.dir + "/source.csv";
        f.fieldScript = f.dir + "/fields.txt";
        f.findScript = f.dir + "/findline.txt";
        f.sourceText.reserve(static_cast<size_t>(kLines) * 104);
        f.markedText.reserve(static_cast<size_t>(kLines) * 48);
        char line[160];
        for (int i = 0; i < kLines; ++i) {
            SourceLine(line, i);
            f.sourceText += line;
            std::snprintf(line, sizeof line, "%s line %06d of the output text\r\n",
                          i % 100 == 50 ? "MARK" : "text", i);
            f.markedText += line;
        }
        WriteFile(f.source, f.sourceText);
        WriteFile(f.fieldScript, kFieldScript);
        WriteFile(f.findScript,
                  "Num(0,n),Line(0,1,p)\r\n"
                  "For FindLine(p,r,'MARK') Do NextLine(r,p),Inc(n)\r\n");
        return f;
    }();
    return files;
}

double engineCpuMsPerRun = 0;

// Processor time of this process (who = RUSAGE_SELF) or of its finished children, in ms.
double CpuMs(int who) {
    rusage use{};
    getrusage(who, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

void BM_FieldExtraction(benchmark::State& state) {
    const Files& f = TheFiles();
    engine::HeadlessHost host;
    engine::TScriptEngine eng(host);
    host.SetEngine(&eng);
    host.Source().SetText(f.sourceText);
    host.SetExecScript(f.fieldScript);
    eng.Ctx.RootPath = f.dir;
    double cpu = 0;
    for (auto _ : state) {
        eng.Panes.SourceCursor = engine::TTextPos{0, 1};
        eng.Panes.OutputCursor = engine::TTextPos{0, 1};
        const double c0 = CpuMs(RUSAGE_SELF);
        eng.RunCmdClick();
        cpu += CpuMs(RUSAGE_SELF) - c0;
        // One line per Source line, above the two empty lines that Clear leaves.
        if (host.Output().Count() != kLines + 2) state.SkipWithError("unexpected Output");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    engineCpuMsPerRun = cpu / static_cast<double>(state.iterations());
    state.counters["engine_cpu_ms"] = engineCpuMsPerRun;
}
BENCHMARK(BM_FieldExtraction)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldExtractionGawk(benchmark::State& state) {
    const Files& f = TheFiles();
    // The paths are our own temporary folder's; nothing here comes from outside.
    const std::string command = "gawk -F, '{ print $1 \",\" $3 \",\" $2 }' " + f.source + " > " + f.dir + "/gawk.out";
    // gawk's own processor time (with the shell that starts it), comparable with the engine's on a
    // busy machine.
    const double before = CpuMs(RUSAGE_CHILDREN);
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("gawk failed");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    const double gawkCpuMs = (CpuMs(RUSAGE_CHILDREN) - before) / static_cast<double>(state.iterations());
    state.counters["gawk_cpu_ms"] = gawkCpuMs;
    // How many times the engine's processor time gawk's is, for the same job.
    if (engineCpuMsPerRun > 0 && gawkCpuMs > 0) state.counters["engine/gawk_cpu"] = engineCpuMsPerRun / gawkCpuMs;
}
BENCHMARK(BM_FieldExtractionGawk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindLine(benchmark::State& state) {
    const Files& f = TheFiles();
    engine::HeadlessHost host;
    engine::TScriptEngine eng(host);
    host.SetEngine(&eng);
    host.Output().SetText(f.markedText);
    host.SetExecScript(f.findScript);
    eng.Ctx.RootPath = f.dir;
    for (auto _ : state) {
        eng.RunCmdClick();
        int32_t found = 0;
        eng.Stores.NumEval.GetVariable("n", 0, found);
        if (found != kLines / 100) state.SkipWithError("unexpected count");
    }
    // Every line of the Output is scanned once per run.
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FindLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The field extraction over a million lines as whole processes, each writing its output into the
// temporary folder: quendrix-run (the script above), gawk and mawk with -F, '{print $1,$3,$2}', and
// quendrix-run with a one-line script, which only loads the source and writes the output.
void BM_FieldsWholeProcess(benchmark::State& state) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/bench_engine_fields_1m_XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (d == nullptr) std::abort();
        bench_support::RemoveAtExit(d);
        std::string text;
        text.reserve(101u * 1000000u);
        char line[160];
        for (int i = 0; i < 1000000; ++i) {
            SourceLine(line, i);
            text += line;
        }
        WriteFile(std::string(d) + "/source.csv", text);
        WriteFile(std::string(d) + "/fields.txt", kFieldScript);
        WriteFile(std::string(d) + "/load.txt", "Clear\r\n");
        return std::string(d);
    }();
    // The paths are our own temporary folder's; nothing here comes from outside.
    const std::string source = dir + "/source.csv";
    const std::string run = std::string(QDX_QUENDRIX_RUN) + " --source " + source + " --write-output " + dir + "/";
    const std::string awk = " -F, '{print $1,$3,$2}' " + source + " > " + dir + "/";
    bench_support::RunInTurns(state, {
        {"quendrix", run + "quendrix.out " + dir + "/fields.txt > /dev/null"},
        {"gawk", "gawk" + awk + "gawk.out"},
        {"mawk", "mawk" + awk + "mawk.out"},
        {"load", run + "load.out " + dir + "/load.txt > /dev/null", false},
    });
}
BENCHMARK(BM_FieldsWholeProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
