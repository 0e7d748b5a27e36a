// Scrivant's search and replace-all over a 100 MB, 1.7-million-line document with the panes shown, as
// in the window: the document and the result pane are memos on the screen (offscreen platform), and
// each command is timed to the end of the repaint that follows it. Goals: replace-all of about
// 1 million occurrences at most 1 s; the search with 850,000 hit lines at most 0.5 s.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "editor/search.h"
#include "platform/qt/qt_memo.h"
#include "shared/replace.h"

#include "large_document.h"
#include "qt_bench_main.h"

namespace {

// Lets the window system paint what is due, as the message loop does after a command.
void PaintNow(platform::QtMemo& memo) {
    memo.Flush();
    QCoreApplication::processEvents();
    memo.viewport()->repaint();
}

platform::QtMemo& Shown(platform::QtMemo& memo) {
    memo.resize(800, 600);
    memo.show();
    PaintNow(memo);
    return memo;
}

void BM_ShownSearch(benchmark::State& state) {
    platform::QtMemo document;
    document.Model().LoadText(bench::LargeDocument());
    Shown(document);
    int hits_found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto results = std::make_unique<platform::QtMemo>();
        Shown(*results);
        editor::TFindList hits;
        state.ResumeTiming();
        editor::SearchPage(document.Model(), "document.txt", 1, "Needle", false, results->Model(), hits);
        PaintNow(*results);
        hits_found = hits.Count();
    }
    state.counters["hit_lines"] = hits_found;
}
BENCHMARK(BM_ShownSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShownReplaceAll(benchmark::State& state) {
    const std::string text = bench::LargeDocument();
    int64_t shorter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::QtMemo document;
        document.Model().LoadText(std::string(text));
        Shown(document);
        const int64_t before = document.Model().Length();
        state.ResumeTiming();
        int answer = shared::kAnswerAll;
        shared::ReplaceInMemo(document.Selection(), {"Needle", "Pins", false}, answer, nullptr);
        PaintNow(document);
        shorter = before - document.Model().Length();
    }
    state.counters["replaced"] = static_cast<double>(shorter / 2);  // each replacement is two bytes shorter
}
BENCHMARK(BM_ShownReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
