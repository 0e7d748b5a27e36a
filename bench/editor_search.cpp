// Scrivant over large documents: the search of one document into the result pane and the hit list,
// the replace loop answering "all", and writing a document back to its file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "editor/document_files.h"
#include "editor/search.h"
#include "platform/support/temp_dir.h"
#include "platform/text_model.h"
#include "shared/replace.h"

namespace {

// `mb` megabytes of 64-byte lines (with double-byte characters); every `every`-th line holds "Needle".
std::string Document(int mb, int every) {
    std::string text;
    const size_t size = static_cast<size_t>(mb) << 20;
    text.reserve(size + 128);
    const std::string plain = "abc \x82\xa0\x82\xa2 defghijklmnop QRSTUV wxyz 0123456789 \x83\x41\x83\x42 tail";
    for (int i = 0; text.size() < size; ++i) {
        std::string line = plain;
        if (i % every == 0) line.replace(5, 6, "Needle");
        line.resize(62, '.');
        text += line;
        text += "\r\n";
    }
    return text;
}

void BM_SearchPage(benchmark::State& state) {
    platform::TextModel memo;
    memo.LoadText(Document(static_cast<int>(state.range(0)), 100));
    const bool blind = state.range(1) != 0;
    for (auto _ : state) {
        platform::TextModel results;
        editor::TFindList hits;
        editor::SearchPage(memo, "document.txt", 1, "needle", blind, results, hits);
        benchmark::DoNotOptimize(hits.Count());
    }
    state.SetBytesProcessed(state.iterations() * memo.Length());
}
BENCHMARK(BM_SearchPage)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
    const std::string text = Document(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        state.PauseTiming();
        platform::TextModel memo;
        memo.LoadText(text);
        state.ResumeTiming();
        int answer = shared::kAnswerAll;
        shared::ReplaceInMemo(memo, {"Needle", "Pin", false}, answer, nullptr);
        benchmark::DoNotOptimize(memo.Length());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAll)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_WriteMemoLines(benchmark::State& state) {
    platform::TextModel memo;
    memo.LoadText(Document(static_cast<int>(state.range(0)), 100));
    const test::TempDir dir;
    const std::string path = dir.path() + "/out.txt";
    for (auto _ : state) {
        benchmark::DoNotOptimize(editor::WriteMemoLines(memo, path));
    }
    state.SetBytesProcessed(state.iterations() * memo.Length());
}
BENCHMARK(BM_WriteMemoLines)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
