// Scrivant's box editing over large documents: a box as tall as the document is copied, cut and
// pasted, a fixed string goes onto the most lines the dialog allows, and the string exchange runs
// over a long selection. Each costs in proportion to the lines it touches, never to the whole text
// per line.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/box_edit.h"
#include "editor/string_exchange.h"
#include "platform/clipboard.h"
#include "platform/text_model.h"
#include "platform/text_selection.h"

namespace {

// `lines` lines of 64 bytes with double-byte characters.
std::string Document(int lines) {
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 66);
    const std::string line = "key\x82\xa0=value \x83\x41\x83\x42 defghijklmnop;QRSTUV wxyz 0123456789 tail..";
    for (int i = 0; i < lines; ++i) {
        text.append(line, 0, 64);
        text += "\r\n";
    }
    return text;
}

void BM_BoxCopy(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    platform::TextModel memo(Document(lines));
    platform::TextModel work;
    platform::MemoryClipboard clipboard;
    const editor::TBox box{10, 0, 30, lines - 1};
    for (auto _ : state) {
        editor::BoxCopy(memo, box, work, clipboard);
        benchmark::DoNotOptimize(clipboard.GetText().size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_BoxCopy)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_BoxCutThenPaste(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    platform::TextModel memo(Document(lines));
    platform::TextModel work;
    platform::MemoryClipboard clipboard;
    const editor::TBox box{10, 0, 30, lines - 1};
    for (auto _ : state) {
        editor::BoxCut(memo, box, work, clipboard);
        editor::BoxPaste(memo, 10, 0, work, clipboard);  // puts the text back as it was
    }
    state.SetItemsProcessed(state.iterations() * lines * 2);
}
BENCHMARK(BM_BoxCutThenPaste)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Pasting past the end appends every row after the last line.
void BM_BoxPasteAppending(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string rows = Document(lines);
    platform::MemoryClipboard clipboard;
    clipboard.SetText(rows);
    for (auto _ : state) {
        state.PauseTiming();
        platform::TextModel memo(Document(1000));
        platform::TextModel work;
        state.ResumeTiming();
        editor::BoxPaste(memo, 8, 5000, work, clipboard);
        benchmark::DoNotOptimize(memo.Count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_BoxPasteAppending)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

// The most lines the dialog allows, at the end of a large document.
void BM_FixedStringPaste(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    platform::TextModel memo(Document(lines));
    for (auto _ : state) {
        editor::FixedStringPaste(memo, 20, lines - 100, "#", 100);
        benchmark::DoNotOptimize(memo.Length());
    }
}
BENCHMARK(BM_FixedStringPaste)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_StringExchange(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    platform::TextModel memo(Document(lines));
    platform::TextSelection all(memo);
    all.SelectAll();
    platform::TextModel work;
    platform::MemoryClipboard clipboard;
    std::string delimiter = "=";
    std::string end_text = ";";
    auto ask = [](const editor::ExchangeChoice& c) { return std::optional<editor::ExchangeChoice>(c); };
    for (auto _ : state) {
        editor::StringExchange(&all, delimiter, end_text, work, clipboard, ask);
        benchmark::DoNotOptimize(clipboard.GetText().size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_StringExchange)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
