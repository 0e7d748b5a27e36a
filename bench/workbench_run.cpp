// The field extraction over 100,000 CSV-like Source lines (about 10 MB): for each line take three
// fields with _GetString, Insert an Output line built from them and move on with _Next. Timed three
// ways in turns, so that all meet the same machine load:
// - in Quendrix's window on the offscreen platform, through the Run command's handler, until the
//   panes have caught up (the window processes its messages on the engine's clock meanwhile);
// - in the engine with the headless host (the same run without a window);
// - quendrix-run over the same files as a whole process (start, read, run, write, exit).
// Counters: each one's mean wall time, the window's as a multiple of the other two. Beside it, how
// soon Escape ends a run that would go on for ever.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "platform/qt/qt_memo.h"
#include "platform/registry.h"
#include "process_run.h"
#include "whole_process.h"
#include "workbench/qt/main_form.h"
#include "qt_bench_main.h"

namespace {

constexpr int kLines = 100000;

const char kScript[] =
    "Clear\r\n"
    "For !_Eof Do {\r\n"
    "_GetString(',',a),_FindSkip(','),_GetString(',',b),_FindSkip(','),_GetString(',',c)\r\n"
    "Insert(a+','+c+','+b),CRLF,_Next\r\n"
    "}\r\n";

struct Job {
    std::string dir;
    std::string source_path;
    std::string script_path;
    std::string source;
};

const Job& TheJob() {
    static const Job job = [] {
        Job j;
        char tmpl[] = "/tmp/bench_workbench_run_XXXXXX";
        const char* dir = mkdtemp(tmpl);
        if (dir == nullptr) std::abort();
        j.dir = dir;
        bench_support::RemoveAtExit(j.dir);
        j.source_path = j.dir + "/source.csv";
        j.script_path = j.dir + "/fields.txt";
        char line[160];
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(line, sizeof line, "%06d,customer %05d,city %02d,%7d.%02d,ordered item %04d,status ok\r\n", i,
                          i % 50000, i % 97, (i * 7919) % 1000000, i % 100, i % 10000);
            j.source += line;
        }
        std::ofstream(j.source_path, std::ios::binary) << j.source;
        std::ofstream(j.script_path, std::ios::binary) << kScript;
        return j;
    }();
    return job;
}

double Seconds(const std::chrono::steady_clock::time_point& t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WindowRunAgainstDriver(benchmark::State& state) {
    const Job& job = TheJob();
    platform::MemoryRegistryStore registry;
    workbench::TMainForm form(registry);
    form.show();
    QCoreApplication::processEvents();
    workbench::TWorkbench& wb = form.Bench();
    wb.SourcePane.LoadText(std::string(job.source));
    wb.Settings.ExecScript = job.script_path;

    engine::HeadlessHost host;
    engine::TScriptEngine headless(host);
    host.SetEngine(&headless);
    host.Source().LoadText(std::string(job.source));
    host.SetExecScript(job.script_path);

    const std::vector<std::string> driver{QDX_QUENDRIX_RUN, "--source", job.source_path, "--write-output",
                                          job.dir + "/driver.out", job.script_path};
    double window_s = 0, headless_s = 0, driver_s = 0;
    for (auto _ : state) {
        wb.Engine.Panes.SourceCursor = wb.Engine.Panes.OutputCursor = engine::TTextPos{0, 1};
        auto t0 = std::chrono::steady_clock::now();
        wb.RunCmdClick();
        form.Output->Flush();
        QCoreApplication::processEvents();
        window_s += Seconds(t0);

        headless.Panes.SourceCursor = headless.Panes.OutputCursor = engine::TTextPos{0, 1};
        t0 = std::chrono::steady_clock::now();
        headless.RunCmdClick();
        headless_s += Seconds(t0);

        const bench::ProcessRun run = bench::RunProcess(driver);
        if (!run.ok) {
            state.SkipWithError("quendrix-run failed");
            return;
        }
        driver_s += run.seconds;
        // One line per Source line, above the two empty lines that Clear leaves.
        if (wb.OutputPane.Count() != kLines + 2 || wb.OutputPane.Count() != host.Output().Count()) {
            state.SkipWithError("unexpected Output");
            return;
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["window_s"] = window_s / n;
    state.counters["headless_s"] = headless_s / n;
    state.counters["quendrix_run_s"] = driver_s / n;
    state.counters["window/headless"] = window_s / headless_s;
    state.counters["window/quendrix_run"] = window_s / driver_s;
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WindowRunAgainstDriver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Escape during a run that would never end: the time from the key to the run's return.
void BM_EscapeDuringARun(benchmark::State& state) {
    const Job& job = TheJob();
    const std::string script = job.dir + "/endless.txt";
    std::ofstream(script, std::ios::binary) << "Num(0,n)\r\nFor !_Eof Do Inc(n)\r\n";  // the cursor never moves on
    platform::MemoryRegistryStore registry;
    workbench::TMainForm form(registry);
    form.show();
    QCoreApplication::processEvents();
    form.Bench().SourcePane.SetText("x");
    form.Bench().Settings.ExecScript = script;
    double latency_s = 0, worst_s = 0;
    int round = 0;
    for (auto _ : state) {
        const int due_ms = 50 + (round++ % 5) * 7;  // due at different points of the window's pump cycle
        // The key is seen when the run next processes messages, so the time counts from when it was due.
        const auto pressed = std::chrono::steady_clock::now() + std::chrono::milliseconds(due_ms);
        QTimer::singleShot(due_ms, &form, [&] {
            // Where a key goes: the window's widget with the focus, else the window.
            QWidget* focus = QApplication::focusWidget();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(focus != nullptr && focus->window() == &form ? focus : &form, &key);
        });
        form.Bench().RunCmdClick();
        const double s = Seconds(pressed);
        latency_s += s;
        worst_s = std::max(worst_s, s);
    }
    state.counters["escape_to_end_ms"] = latency_s / static_cast<double>(state.iterations()) * 1e3;
    state.counters["worst_ms"] = worst_s * 1e3;
}
BENCHMARK(BM_EscapeDuringARun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv, bench_support::Screen::AlwaysOffscreen); }
