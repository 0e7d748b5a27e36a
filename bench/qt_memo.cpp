// The memo widget over texts of 10 thousand to 1 million rows: a program edit reaching the view, a
// user's keystroke reaching the model and the offset mapping should cost about the same whatever the
// size of the text; only showing a whole new text grows with it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <map>
#include <memory>
#include <string>

#include "platform/qt/qt_memo.h"

namespace {

std::string MakeText(int64_t rows) {
    std::string text;
    text.reserve(static_cast<size_t>(rows) * 48);
    for (int64_t i = 0; i < rows; ++i) {
        text += "line ";
        text += std::to_string(i);
        text += " \x82\xa0\x82\xa2 of a text of some typical width\r\n";
    }
    return text;
}

// One memo per size, kept between benchmarks: setting up a million rows is what we do not measure.
platform::QtMemo& MemoOf(int64_t rows) {
    static std::map<int64_t, std::unique_ptr<platform::QtMemo>> memos;
    auto& m = memos[rows];
    if (!m) {
        m = std::make_unique<platform::QtMemo>();
        m->resize(600, 400);
        // one row far wider than the others, as logs and listings have: typing elsewhere never
        // changes which row is the widest
        m->Model().SetText(MakeText(rows) + std::string(300, 'W'));
        m->Flush();
    }
    return *m;
}

void BM_ProgramPutThenFlush(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int row = memo.Model().RowCount() / 2;
    int i = 0;
    for (auto _ : state) {
        memo.Model().Put(row, "changed " + std::to_string(i++) + std::string(60, 'w'));
        memo.Flush();
    }
}
BENCHMARK(BM_ProgramPutThenFlush)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

void BM_ProgramInsertDeleteThenFlush(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int row = memo.Model().RowCount() / 3;
    for (auto _ : state) {
        memo.Model().Insert(row, "new row");
        memo.Flush();
        memo.Model().Delete(row);
        memo.Flush();
    }
}
BENCHMARK(BM_ProgramInsertDeleteThenFlush)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

void BM_ScatteredEditsOneFlush(benchmark::State& state) {
    // 100 edits spread over the text, then one flush. The new rows are wider than any other: a row
    // that gets narrower than the widest makes the toolkit's layout look through every row for the
    // widest one, which is its cost, not ours.
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int rows = memo.Model().RowCount();
    const std::string wide(64, 'w');
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) memo.Model().Put(static_cast<int>((int64_t(k) * 7919) % (rows - 1)), wide);
        memo.Flush();
    }
}
BENCHMARK(BM_ScatteredEditsOneFlush)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// Into row 5000, narrower than the widest row: when the widest row itself gets narrower, the toolkit's
// layout looks through every row for the new widest one (its cost, in proportion to the text,
// whatever the memo does).
void BM_UserTypesIntoRow(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    memo.Model().SetSelStart(memo.Model().RowOffset(5'000) + 5);
    memo.Flush();
    // a character typed and taken back, so the row keeps its width
    QInputMethodEvent type;
    type.setCommitString(QStringLiteral("x"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    for (auto _ : state) {
        QApplication::sendEvent(&memo, &type);
        QApplication::sendEvent(&memo, &back);
    }
}

BENCHMARK(BM_UserTypesIntoRow)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

void BM_OffsetMappingBothWays(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int64_t length = memo.Model().Length();
    int64_t offset = 0;
    for (auto _ : state) {
        offset = (offset + 7'654'321) % length;
        memo.SetCaret(offset);
        benchmark::DoNotOptimize(memo.OffsetAt(memo.CaretRect().center()));
    }
}
BENCHMARK(BM_OffsetMappingBothWays)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

void BM_ShowWholeNewText(benchmark::State& state) {
    platform::QtMemo memo;
    const std::string text = MakeText(state.range(0));
    for (auto _ : state) {
        memo.Model().SetText(text);
        memo.Flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ShowWholeNewText)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
