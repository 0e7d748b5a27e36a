// Row edits and offset lookups on texts of 10 thousand to 1 million rows, at the start, middle and end:
// the model keeps its rows in blocks in a balanced tree, so each should grow only with the logarithm of
// the text's size (a few hundred nanoseconds at every size), wherever the row is.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cp932.h"
#include "platform/text_model.h"

namespace {

std::unique_ptr<platform::TextModel> MakeText(int64_t rows) {
    std::string text;
    text.reserve(static_cast<size_t>(rows) * 40);
    for (int64_t i = 0; i < rows; ++i) {
        text += "line ";
        text += std::to_string(i);
        text += " of a text of some typical width\r\n";
    }
    return std::make_unique<platform::TextModel>(text);
}

enum Where { kStart, kMiddle, kEnd };

int RowAt(const platform::TextModel& m, Where where) {
    switch (where) {
        case kStart: return 0;
        case kMiddle: return m.RowCount() / 2;
        case kEnd: return m.RowCount() - 1;
    }
    return 0;
}

// One insert and one delete of a row per iteration, so the text keeps its size.
void BM_InsertDeleteRow(benchmark::State& state) {
    const auto m = MakeText(state.range(0));
    const auto where = static_cast<Where>(state.range(1));
    for (auto _ : state) {
        const int row = RowAt(*m, where);
        m->Insert(row, "an inserted row");
        m->Delete(row);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// Appending a row (a listing or the Output pane growing), on texts of each size.
void BM_AddRow(benchmark::State& state) {
    const auto m = MakeText(state.range(0));
    for (auto _ : state) m->Add("an appended row of a listing, as long as most");
    state.SetItemsProcessed(state.iterations());
}

// A conversion's output, line after line: each line written into the empty row that the break after
// the last one left, in two pieces, then a break after it; the text starts as two empty lines. Per row.
void BM_WriteLinesAndBreak(benchmark::State& state) {
    auto m = std::make_unique<platform::TextModel>("\r\n\r\n");
    const std::string line = "a field,the third field,the second";
    int row = 0;
    for (auto _ : state) {
        m->InsertInRow(row, 0, line);
        m->InsertInRow(row, line.size(), ",more");
        m->SplitRow(row, line.size() + 5);
        if (++row == 1'000'000) {  // a pane of a million lines is emptied and written again
            state.PauseTiming();
            m = std::make_unique<platform::TextModel>("\r\n\r\n");
            row = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Offset to row and back, at offsets spread over the whole text.
void BM_OffsetLookup(benchmark::State& state) {
    const auto m = MakeText(state.range(0));
    const int64_t length = m->Length();
    uint64_t x = 88172645463325252ull;
    int64_t sum = 0;
    for (auto _ : state) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const int row = m->RowFromOffset(static_cast<int64_t>(x % static_cast<uint64_t>(length)));
        sum += m->RowOffset(row);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

// An edit followed by a lookup far from it: the edit brings the tree's totals up to date along one path.
void BM_EditThenLookup(benchmark::State& state) {
    const auto m = MakeText(state.range(0));
    const int64_t length = m->Length();
    int64_t sum = 0;
    for (auto _ : state) {
        m->Put(0, "changed");
        sum += m->RowFromOffset(length - 10);
    }
    benchmark::DoNotOptimize(sum);
}

// The codec that every shown row passes through: 1 MB of mixed ASCII and double-byte text.
std::string MixedText() {
    std::string text;
    while (text.size() < (1 << 20)) text += "abc \x82\xa0\x8a\xbf\xb1 line\r\n";
    return text;
}

void BM_Decode(benchmark::State& state) {
    const std::string text = MixedText();
    for (auto _ : state) benchmark::DoNotOptimize(platform::cp932::Decode(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_Encode(benchmark::State& state) {
    const std::u16string text = platform::cp932::Decode(MixedText());
    for (auto _ : state) benchmark::DoNotOptimize(platform::cp932::Encode(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t rows : {10'000, 100'000, 1'000'000}) {
        for (int where : {kStart, kMiddle, kEnd}) b->Args({rows, where});
    }
}

BENCHMARK(BM_InsertDeleteRow)->Apply(Sizes)->ArgNames({"rows", "at"});
BENCHMARK(BM_AddRow)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("rows");
BENCHMARK(BM_WriteLinesAndBreak);
BENCHMARK(BM_OffsetLookup)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("rows");
BENCHMARK(BM_Decode);
BENCHMARK(BM_Encode);
BENCHMARK(BM_EditThenLookup)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("rows");

}  // namespace
