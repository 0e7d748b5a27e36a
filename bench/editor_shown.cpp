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

namespace {

// 1.7 million lines of 60 bytes and a CR LF with double-byte characters; every second line holds
// "Needle", every tenth twice: 850,000 hit lines and 1,020,000 occurrences.
std::string Document() {
    std::string t;
    t.reserve(1'700'000u * 62);
    const std::string plain = "abc \x82\xa0\x82\xa2 defghijklmnop QRSTUV wxyz 0123456789 \x83\x41\x83\x42 tail";
    for (int i = 0; i < 1'700'000; ++i) {
        std::string line = plain;
        if (i % 2 == 0) line.replace(9, 6, "Needle");
        if (i % 10 == 0) line.replace(23, 6, "Needle");
        line.resize(60, '.');
        t += line;
        t += "\r\n";
    }
    return t;
}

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
    document.Model().LoadText(Document());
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
    const std::string text = Document();
    int64_t shorter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::QtMemo document;
        document.Model().LoadText(std::string(text));
        Shown(document);
        const int64_t before = document.Model().Length();
        state.ResumeTiming();
        int answer = shared::kAnswerAll;
        shared::ReplaceInMemo(document.Model(), {"Needle", "Pins", false}, answer, nullptr);
        PaintNow(document);
        shorter = before - document.Model().Length();
    }
    state.counters["replaced"] = static_cast<double>(shorter / 2);  // each replacement is two bytes shorter
}
BENCHMARK(BM_ShownReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
