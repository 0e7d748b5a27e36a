// CorvexPalvero's window on the offscreen platform: open a file whose code section holds 50 MB and
// list it from the entry point into the listing pane (until the pane shows it), beside
// `corvex-dump --listing` writing the same lines as a whole process; and the section's hex dump picked
// in the tree beside `corvex-dump --section 1`. The section size in MB is the
// benchmark's argument; QDX_BENCH_SECTION_MB overrides it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <cstdlib>
#include <fstream>
#include <random>

#include "pe/pe_file.h"
#include "pe/support/pe_builder.h"
#include "peview/qt/main_form.h"
#include "platform/qt/application.h"
#include "platform/qt/qt_memo.h"
#include "platform/registry.h"
#include "platform/support/temp_dir.h"
#include "qt_bench_main.h"

namespace {

int SectionMb() {
    const char* env = std::getenv("QDX_BENCH_SECTION_MB");
    return env && std::atoi(env) > 0 ? std::atoi(env) : 50;
}

// Code that looks like a compiler's: frames, moves, calls, compares and jumps, with some random bytes
// between the functions.
std::string Code(uint32_t size) {
    static const unsigned char kFunction[] = {
        0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x53, 0x56, 0x57, 0x8B, 0x45, 0x08, 0x8B, 0x4D, 0x0C, 0x03, 0xC1,
        0x89, 0x45, 0xFC, 0x83, 0x7D, 0xFC, 0x00, 0x75, 0x05, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x8B, 0x55, 0xFC,
        0x52, 0xFF, 0x15, 0x00, 0x20, 0x40, 0x00, 0x5F, 0x5E, 0x5B, 0x8B, 0xE5, 0x5D, 0xC3,
    };
    std::string code;
    code.reserve(size);
    std::mt19937 rng(7);
    while (code.size() < size) {
        code.append(reinterpret_cast<const char*>(kFunction), sizeof kFunction);
        for (int i = 0; i < 16; ++i) code += static_cast<char>(rng());
    }
    code.resize(size);
    return code;
}

struct BenchFile {
    test::TempDir dir;
    std::string path;
    uint32_t size = 0;
    uint32_t raw = 0;

    BenchFile() {
        size = static_cast<uint32_t>(SectionMb()) << 20;
        path = dir.path() + "/bench.exe";
        petest::PeFile pe;
        pe.sections = {petest::Section(".text", 0x1000, size, Code(size), 0x60000020)};
        const std::string bytes = pe.Build();
        raw = peview::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + pe.pe_offset + 248 + 20);
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

// Runs `work` in a shown window once per iteration, until the pane that `pane` names shows the result,
// and counts the pane's lines and the longest wait of a 5 ms timer meanwhile (an Escape press is seen
// at the next processing of events). The pane is emptied between iterations, untimed.
void TimeInWindow(benchmark::State& state, const std::function<void(peview::TMain&)>& prepare,
                  const std::function<void(peview::TMain&)>& work,
                  const std::function<platform::QtMemo*(peview::TMain&)>& pane) {
    platform::MemoryRegistryStore registry;
    peview::TMain window(registry);
    window.show();
    QApplication::processEvents();
    prepare(window);
    QElapsedTimer since;
    int64_t longest_gap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest_gap = std::max<int64_t>(longest_gap, since.restart()); });
    int lines = 0;
    for (auto _ : state) {
        since.start();
        tick.start();
        work(window);
        pane(window)->Flush();
        QApplication::processEvents();
        tick.stop();
        lines = pane(window)->Model().Count();
        state.PauseTiming();
        pane(window)->Model().Clear();
        pane(window)->Flush();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["longest_event_wait_ms"] = static_cast<double>(longest_gap);
    state.SetBytesProcessed(state.iterations() * int64_t{File().size});
}

// corvex-dump with these arguments after the file, its output thrown away.
void TimeCorvexDump(benchmark::State& state, const std::string& arguments) {
    const std::string command = std::string(QDX_CORVEX_DUMP) + " '" + File().path + "' " + arguments + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("corvex-dump failed");
    state.SetBytesProcessed(state.iterations() * int64_t{File().size});
}

void BM_WindowOpenAndEntryListing(benchmark::State& state) {
    const std::string path = File().path;
    TimeInWindow(
        state, [](peview::TMain&) {},
        [&](peview::TMain& w) {
            w.Controller().OpenPath(path);
            w.Controller().DisassembleEntryPoint();
        },
        [](peview::TMain& w) { return w.AssembleOut; });
}
BENCHMARK(BM_WindowOpenAndEntryListing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CorvexDumpListing(benchmark::State& state) {
    char range[64];
    std::snprintf(range, sizeof range, "%x 401000 %x", File().raw, File().size);
    TimeCorvexDump(state, std::string("--listing ") + range + " --filter");
}
BENCHMARK(BM_CorvexDumpListing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The hex dump of the same section into its tab, picked in the tree as the user does.
void BM_WindowSectionHexDump(benchmark::State& state) {
    const std::string path = File().path;
    TimeInWindow(
        state,
        [&](peview::TMain& w) {
            w.Controller().OpenPath(path);
            w.Controller().TreeMouseUp(peview::TNode::Sections);
        },
        [](peview::TMain& w) { w.Controller().TreeMouseUp(peview::SectionNode(0)); },
        [](peview::TMain& w) { return w.Segm[0]; });
}
BENCHMARK(BM_WindowSectionHexDump)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CorvexDumpSection(benchmark::State& state) { TimeCorvexDump(state, "--section 1"); }
BENCHMARK(BM_CorvexDumpSection)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv, bench_support::Screen::AlwaysOffscreen, "CorvexPalvero"); }
