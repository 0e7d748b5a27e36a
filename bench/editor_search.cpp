// Scrivant over a large document (100 MB, 1.7 million lines of code page 932 text): the search into
// the result pane and the hit list (850,000 hit lines; goal at most 0.5 s, and the pane's text and
// the hit list together at most 1.3 times the result text in memory), the replace loop answering
// "all" (about 1 million occurrences; goal at most 1 s), and writing the document back to its file
// (against cat, sync and mv as a whole process).
// These are the commands' own code on the document's model, as the window runs them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "editor/document_files.h"
#include "editor/search.h"
#include "platform/support/temp_dir.h"
#include "platform/text_model.h"
#include "platform/text_selection.h"
#include "shared/replace.h"

#include "large_document.h"
#include "whole_process.h"

namespace {

const std::string& Document() {
    static const std::string text = bench::LargeDocument();
    return text;
}

// The document written to a file in the folder; its path.
std::string DocumentFile(const test::TempDir& dir) {
    const std::string path = dir.path() + "/document.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(Document().data(), 1, Document().size(), f);
    std::fclose(f);
    return path;
}

// The resident memory of the process.
size_t ResidentBytes() {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%*ld %ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(pages) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// The search for "needle" (args: 0 case-sensitive, finding nothing: the search alone; 1 case-blind)
// and for "Needle" (arg 2), the last two finding the 850,000 hit lines. The memory that the pane's
// text and the hit list take is measured as resident memory at the first search (the result rows
// live in stores of the pane's own, outside the heap, which later searches take again).
void BM_SearchPage(benchmark::State& state) {
    platform::TextModel memo;
    memo.LoadText(std::string(Document()));
    const bool blind = state.range(0) == 1;
    const char* const search = state.range(0) == 2 ? "Needle" : "needle";
    static double ratio = 0;  // of the process's first search with hits
    int hits_found = 0;
    for (auto _ : state) {
        const size_t before = ResidentBytes();
        platform::TextModel results;
        editor::TFindList hits;
        editor::SearchPage(memo, "document.txt", 1, search, blind, results, hits);
        state.PauseTiming();
        // the memory the pane's text and the hit list hold, against the bytes of the result text
        if (ratio == 0 && results.Length() > 0) {
            ratio = static_cast<double>(ResidentBytes() - before) / static_cast<double>(results.Length());
        }
        hits_found = hits.Count();
        state.ResumeTiming();
    }
    state.counters["hit_lines"] = hits_found;
    if (ratio > 0) state.counters["memory/text"] = ratio;
    state.SetBytesProcessed(state.iterations() * memo.Length());
}
BENCHMARK(BM_SearchPage)->DenseRange(0, 2)->ArgName("search")->Unit(benchmark::kMillisecond)->UseRealTime();

// The search for "Needle" (850,000 hit lines, case-sensitive) beside grep -n writing the same lines
// with their numbers into a file, as a whole process, taking turns (goal: at most 1.2 times grep).
// grep runs in the C locale, where code page 932 bytes are text to it, as they are to the editor.
void BM_SearchPageBesideGrep(benchmark::State& state) {
    platform::TextModel memo;
    memo.LoadText(std::string(Document()));
    const test::TempDir dir;
    const std::string source = DocumentFile(dir);
    const std::string peer = "LC_ALL=C grep -n Needle '" + source + "' > '" + dir.path() + "/hits.txt'";
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            platform::TextModel results;
            editor::TFindList hits;
            editor::SearchPage(memo, "document.txt", 1, "Needle", false, results, hits);
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (hits.Count() != bench::kDocumentHitLines) state.SkipWithError("wrong number of hit lines");
        }
        state.PauseTiming();
        const double s = bench_support::WallSeconds(peer);
        state.ResumeTiming();
        if (s < 0) {
            state.SkipWithError("grep failed");
            return;
        }
        theirs += s;
    }
    state.counters["search_s"] = ours / static_cast<double>(state.iterations());
    state.counters["grep_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["search/grep"] = ours / theirs;
}
BENCHMARK(BM_SearchPageBesideGrep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplaceAll(benchmark::State& state) {
    int64_t grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::TextModel memo;
        platform::TextSelection selection(memo);
        memo.LoadText(std::string(Document()));
        const int64_t before = memo.Length();
        state.ResumeTiming();
        int answer = shared::kAnswerAll;
        shared::ReplaceInMemo(selection, {"Needle", "Pins", false}, answer, nullptr);
        grown = before - memo.Length();
    }
    state.counters["replaced"] = static_cast<double>(grown / 2);  // each replacement is two bytes shorter
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save as the editor does it (a temporary file beside the target, synced, renamed over it),
// against the same atomic replacement by the shell's tools as a whole process: cat into a temporary
// file, sync it, mv it over the target.
void BM_WriteMemoLines(benchmark::State& state) {
    platform::TextModel memo;
    memo.LoadText(std::string(Document()));
    const test::TempDir dir;
    const std::string path = dir.path() + "/out.txt";
    const std::string source = DocumentFile(dir);
    const std::string peer = "cat '" + source + "' > '" + dir.path() + "/peer.tmp' && sync '" + dir.path() +
                             "/peer.tmp' && mv '" + dir.path() + "/peer.tmp' '" + dir.path() + "/peer.txt'";
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string error = editor::WriteMemoLines(memo, path);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        const double s = bench_support::WallSeconds(peer);
        state.ResumeTiming();
        if (s < 0) {
            state.SkipWithError("the shell's copy failed");
            return;
        }
        theirs += s;
    }
    state.SetBytesProcessed(state.iterations() * memo.Length());
    state.counters["save_s"] = ours / static_cast<double>(state.iterations());
    state.counters["cat_sync_mv_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["save/cat_sync_mv"] = ours / theirs;
}
BENCHMARK(BM_WriteMemoLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
