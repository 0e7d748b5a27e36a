// The memo widget over texts of 10 thousand to 1 million rows, shown on the screen. Long rows: End,
// Home, a typed character, PageDown and a click on a 5 MB row and a keystroke on a 100 KB row, each
// taking turns with the same action on an ordinary text (10 thousand rows of about 50 bytes) in a
// pane of its own, reported as the median and range of each side. What a user
// waits for is timed to the end of the repaint: a keystroke, a scroll to any row, a page down and a
// selection drag each cost about the same whatever the size of the text. Program edits reaching the
// view and appending a listing to a shown pane are measured against the bare model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/qt_memo.h"
#include "qt_bench_main.h"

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

// Counts the paints of a widget, so a benchmark can wait for the first one.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Lets the window system paint what is due, as the message loop does between two user actions.
void PaintNow(platform::QtMemo& memo) {
    QCoreApplication::processEvents();
    memo.viewport()->repaint();
}

// A memo shown with a text, kept in the slot between benchmarks: setting it up is not measured. The
// window is the application's to delete when it ends (RunQtBenchmarks); the slot only watches it.
platform::QtMemo& ShownMemo(QPointer<platform::QtMemo>& m, const std::function<std::string()>& text) {
    if (!m) {
        m = new platform::QtMemo;
        m->resize(800, 600);
        m->Model().SetText(text());
        m->show();
        m->activateWindow();
        m->setFocus();
        PaintNow(*m);
    }
    return *m;
}

// One shown memo per size.
platform::QtMemo& MemoOf(int64_t rows) {
    static std::map<int64_t, QPointer<platform::QtMemo>> memos;
    return ShownMemo(memos[rows], [rows] { return MakeText(rows) + std::string(300, 'W'); });
}

void BM_KeystrokeRepaint(benchmark::State& state) {
    // a character typed into a row in the middle, and taken back, each shown
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int row = memo.Model().RowCount() / 2;
    memo.SetCaret(memo.Model().RowOffset(row) + 5);
    PaintNow(memo);
    QKeyEvent type(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    bool typed = false;
    for (auto _ : state) {
        QApplication::sendEvent(&memo, typed ? &back : &type);
        typed = !typed;
        PaintNow(memo);
    }
    state.SetLabel("per keystroke, repaint included");
}
BENCHMARK(BM_KeystrokeRepaint)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_ScrollToAnyRowRepaint(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int rows = memo.Model().RowCount();
    uint64_t x = 88172645463325252ull;
    for (auto _ : state) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        memo.ScrollToRow(static_cast<int>(x % static_cast<uint64_t>(rows)));
        PaintNow(memo);
    }
}
BENCHMARK(BM_ScrollToAnyRowRepaint)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_PageDownRepaint(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    memo.SetCaret(0);
    QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    const int rows = memo.Model().RowCount();
    for (auto _ : state) {
        QApplication::sendEvent(&memo, &page);
        PaintNow(memo);
        if (memo.TopRow() + 200 > rows) {
            state.PauseTiming();
            memo.SetCaret(0);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PageDownRepaint)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_SelectionDragRepaint(benchmark::State& state) {
    // a press in the middle of the text, then the pointer dragged up and down over the rows in sight
    platform::QtMemo& memo = MemoOf(state.range(0));
    memo.ScrollToRow(memo.Model().RowCount() / 2);
    PaintNow(memo);
    QWidget* vp = memo.viewport();
    const QPoint start(40, vp->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    int step = 0;
    for (auto _ : state) {
        const QPoint at(20 + (step * 37) % 500, 5 + (step * 53) % (vp->height() - 10));
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        PaintNow(memo);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}
BENCHMARK(BM_SelectionDragRepaint)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_ProgramPutThenFlush(benchmark::State& state) {
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int row = memo.Model().RowCount() / 2;
    int i = 0;
    for (auto _ : state) {
        memo.Model().Put(row, "changed " + std::to_string(i++) + std::string(60, 'w'));
        memo.Flush();
    }
}
BENCHMARK(BM_ProgramPutThenFlush)->Arg(10'000)->Arg(1'000'000);

void BM_ProgramInsertDeleteThenFlush(benchmark::State& state) {
    // A row count that changes changes the scroll range, and the toolkit then lays out the scroll
    // bars through a queued call: that call is part of the cost.
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int row = memo.Model().RowCount() / 3;
    for (auto _ : state) {
        memo.Model().Insert(row, "new row");
        memo.Flush();
        memo.Model().Delete(row);
        memo.Flush();
        QCoreApplication::sendPostedEvents(&memo, QEvent::MetaCall);
    }
}
BENCHMARK(BM_ProgramInsertDeleteThenFlush)->Arg(10'000)->Arg(1'000'000);

void BM_ScatteredEditsOneFlush(benchmark::State& state) {
    // 100 edits spread over the text, then one flush and one repaint
    platform::QtMemo& memo = MemoOf(state.range(0));
    const int rows = memo.Model().RowCount();
    const std::string wide(64, 'w');
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) memo.Model().Put(static_cast<int>((int64_t(k) * 7919) % (rows - 1)), wide);
        PaintNow(memo);
    }
}
BENCHMARK(BM_ScatteredEditsOneFlush)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// Appending a million listing lines to a pane that is shown, against appending them to a model that
// no view watches. The counter "ratio" is the pane's time over the bare model's, measured in turn.
void BM_AppendListingLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    std::vector<std::string> listing;
    listing.reserve(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%8.8X  8B4424%2.2X              mov     eax,[esp+%2.2Xh]", 0x401000 + i * 4,
                      i & 0xFF, i & 0xFF);
        listing.emplace_back(line);
    }
    double bare_s = 0, pane_s = 0;
    for (auto _ : state) {
        {
            platform::TextModel model;
            const auto t0 = std::chrono::steady_clock::now();
            for (const std::string& l : listing) model.Add(l);
            bare_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        {
            platform::QtMemo pane;
            pane.resize(800, 600);
            pane.show();
            PaintNow(pane);
            const auto t0 = std::chrono::steady_clock::now();
            for (const std::string& l : listing) pane.Model().Add(l);
            PaintNow(pane);  // the pane shows the new text
            pane_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    state.counters["bare_ms"] = 1000 * bare_s / static_cast<double>(state.iterations());
    state.counters["pane_ms"] = 1000 * pane_s / static_cast<double>(state.iterations());
    state.counters["ratio"] = pane_s / bare_s;
}
BENCHMARK(BM_AppendListingLines)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShowWholeNewText(benchmark::State& state) {
    // What a user waits for when a whole text arrives: the model filled, the memo shown, laid out and
    // painted for the first time.
    const std::string text = MakeText(state.range(0));
    for (auto _ : state) {
        platform::QtMemo memo;
        PaintCounter counter;
        memo.viewport()->installEventFilter(&counter);
        memo.resize(800, 600);
        memo.Model().SetText(text);
        memo.show();
        while (counter.paints == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        memo.viewport()->removeEventFilter(&counter);
        memo.hide();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ShowWholeNewText)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// ---- long rows beside an ordinary text

// The text of a long row: a row of about `bytes` bytes of words, kana and kanji, then 200 ordinary rows.
std::string LongRowText(int64_t bytes) {
    const std::string piece = "words and more \x82\xa0\x82\xa2\x82\xa4 \x8a\xbf\x8e\x9a 0123456789 ";
    std::string text;
    text.reserve(static_cast<size_t>(bytes) + 200 * 60);
    while (static_cast<int64_t>(text.size()) < bytes) text += piece;
    text += "\r\n";
    text += MakeText(200);
    return text;
}

// One shown memo per length of its long row; 0: the ordinary text.
platform::QtMemo& LongRowMemo(int64_t bytes) {
    static std::map<int64_t, QPointer<platform::QtMemo>> memos;
    return ShownMemo(memos[bytes], [bytes] { return bytes > 0 ? LongRowText(bytes) : MakeText(10'000); });
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One action (step 0, 1, 2, ... alternate between its two forms) on the long row and on the ordinary
// text in turns, each shown; ms of each: median, least and most.
void InTurns(benchmark::State& state, int64_t row_bytes, const std::function<void(platform::QtMemo&)>& prepare,
             const std::function<void(platform::QtMemo&, int step)>& act) {
    platform::QtMemo& long_row = LongRowMemo(row_bytes);
    platform::QtMemo& ordinary = LongRowMemo(0);
    prepare(long_row);
    prepare(ordinary);
    PaintNow(long_row);
    PaintNow(ordinary);
    std::vector<double> long_ms, ordinary_ms;
    int step = 0;
    const auto timed = [&](platform::QtMemo& memo) {
        const auto t0 = std::chrono::steady_clock::now();
        act(memo, step);
        PaintNow(memo);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        long_ms.push_back(timed(long_row));
        ordinary_ms.push_back(timed(ordinary));
        ++step;
    }
    state.counters["long_ms"] = Median(long_ms);
    state.counters["long_min"] = *std::min_element(long_ms.begin(), long_ms.end());
    state.counters["long_max"] = *std::max_element(long_ms.begin(), long_ms.end());
    state.counters["ordinary_ms"] = Median(ordinary_ms);
    state.counters["ordinary_min"] = *std::min_element(ordinary_ms.begin(), ordinary_ms.end());
    state.counters["ordinary_max"] = *std::max_element(ordinary_ms.begin(), ordinary_ms.end());
}

void Key(platform::QtMemo& memo, Qt::Key key, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&memo, &e);
}

void MiddleOfFirstRow(platform::QtMemo& memo) {
    memo.SetCaret(static_cast<int64_t>(memo.Model().Line(0).size() / 2));
}

void BM_LongRowEndHome(benchmark::State& state) {
    // End then Home, in turn: the caret's x at the row's end and the view scrolled there and back
    InTurns(state, state.range(0), [](platform::QtMemo& m) { m.SetCaret(0); },
            [](platform::QtMemo& m, int step) { Key(m, step % 2 == 0 ? Qt::Key_End : Qt::Key_Home); });
}
BENCHMARK(BM_LongRowEndHome)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LongRowTyping(benchmark::State& state) {
    // a character typed in the middle of the row, and taken back
    InTurns(state, state.range(0), MiddleOfFirstRow, [](platform::QtMemo& m, int step) {
        if (step % 2 == 0) {
            Key(m, Qt::Key_X, QStringLiteral("x"));
        } else {
            Key(m, Qt::Key_Backspace);
        }
    });
}
BENCHMARK(BM_LongRowTyping)->Arg(100'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LongRowPageDownUp(benchmark::State& state) {
    // from the middle of the row a page down into the rows below it, and a page up back to it
    InTurns(state, state.range(0), MiddleOfFirstRow,
            [](platform::QtMemo& m, int step) { Key(m, step % 2 == 0 ? Qt::Key_PageDown : Qt::Key_PageUp); });
}
BENCHMARK(BM_LongRowPageDownUp)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LongRowClick(benchmark::State& state) {
    // clicks at two places of the row in sight, the view scrolled to the middle of the row
    InTurns(state, state.range(0), MiddleOfFirstRow, [](platform::QtMemo& m, int step) {
        QWidget* vp = m.viewport();
        const QPoint at(step % 2 == 0 ? 100 : 500, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QApplication::sendEvent(vp, &release);
    });
}
BENCHMARK(BM_LongRowClick)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
