// Scrivant opening a generated 335 MB, 1-million-line code page 932 text, timed as a whole process
// from its start until the document is painted and has taken a key (Ctrl+End, painted again), with
// `wc -l` on the same file in the same run. Reported: the wall-clock ratio Scrivant / wc -l (goal: at
// most 10) and Scrivant's peak resident memory against the file's size (goal: at most 1.3 times the
// file plus 80 MB).
//
// The same for a 50 MB text that is one line (a minified file, a log without breaks), where what
// Scrivant costs is counted over its start with a file of one short line: (Scrivant on the long line
// - Scrivant on the short one) / wc -l, the three taking turns; the medians and ranges of each.
//
// The Scrivant process is this program started again with --scrivant-child FILE: the program's own
// start (apps/main.h) with its real window, and a watcher that ends the process once the key shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "../apps/main.h"
#include "editor/qt/main_form.h"
#include "platform/qt/qt_memo.h"
#include "platform/support/temp_dir.h"
#include "process_run.h"

namespace {

constexpr const char* kChildFlag = "--scrivant-child";

// ---- the Scrivant process

// Watches the paints of the document memos: the first paint of a document with the file's rows gets
// a Ctrl+End; the paint that shows the caret at the end ends the process.
class ReadyWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* memo = qobject_cast<platform::QtMemo*>(static_cast<QWidget*>(watched)->parentWidget());
        if (memo == nullptr || memo->Model().Length() != length_) return false;
        if (!key_sent_) {
            key_sent_ = true;
            QCoreApplication::postEvent(memo, new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier));
        } else if (memo->Caret() == memo->Model().Length()) {
            std::fflush(nullptr);
            _exit(0);  // the user's wait is over; tearing down is not part of it
        }
        return false;
    }

    explicit ReadyWatch(int64_t length) : length_(length) {}

private:
    int64_t length_;  // the document's, in the model's characters: the file's bytes
    bool key_sent_ = false;
};

int64_t child_length = 0;

int ScrivantChild(const char* program, const char* file) {
    struct stat st {};
    if (stat(file, &st) != 0) return 4;
    child_length = st.st_size;
    // The watcher goes onto the application object as soon as the program's start has made it; a
    // start that never shows the document ends after two minutes as a failure instead of hanging.
    qAddPreRoutine([] {
        static ReadyWatch watch(child_length);
        qApp->installEventFilter(&watch);
        QTimer::singleShot(120'000, [] { _exit(3); });
    });
    int argc = 2;
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(file), nullptr};
    RunProgram<editor::TMainForm>(argc, argv, "Scrivant");
    return 2;  // the window closed without the key shown
}

// ---- the benchmark

struct Files {
    test::TempDir dir;
    std::string text;  // the file
    double size = 0;
    std::string one_line;  // 50 MB, no line break
    double one_line_size = 0;
    std::string short_line;  // one short line
};

// Made once; the folder and the file go when the program ends.
const Files& TheFiles() {
    static Files files;
    static const bool made = [](Files& f) {
        f.text = f.dir.path() + "/big.txt";
        // 1 million lines of 333 bytes and CR LF: ASCII, kana and kanji
        const std::string piece = "Scrivant \x82\xa0\x82\xa2\x82\xa4 \x8a\xbf\x8e\x9a abc 0123456789 \x83\x41\x83\x42\x83\x43 ";
        std::string line;
        while (line.size() + piece.size() <= 320) line += piece;
        std::ofstream out(f.text, std::ios::binary);
        for (int i = 0; i < 1'000'000; ++i) {
            std::string row = line + std::to_string(i);
            row.resize(333, '.');
            out << row << "\r\n";
        }
        out.close();
        f.size = 1'000'000.0 * 335;
        f.one_line = f.dir.path() + "/one-line.txt";
        std::ofstream one(f.one_line, std::ios::binary);
        for (int i = 0; i < 1'000'000; ++i) one << line.substr(0, 50);
        one.close();
        f.one_line_size = 50e6;
        f.short_line = f.dir.path() + "/short.txt";
        std::ofstream(f.short_line, std::ios::binary) << line.substr(0, 50);
        // the settings of the started programs go into the temporary folder
        setenv("XDG_CONFIG_HOME", f.dir.path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }(files);
    (void)made;
    return files;
}

std::string Self() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

void BM_ScrivantOpens335MB(benchmark::State& state) {
    const Files& f = TheFiles();
    const std::string self = Self();
    bench::RunProcess({"wc", "-l", f.text});  // the file in the page cache for both
    double scrivant_s = 0, wc_s = 0, peak = 0;
    for (auto _ : state) {
        const bench::ProcessRun wc = bench::RunProcess({"wc", "-l", f.text});
        const bench::ProcessRun run = bench::RunProcess({self, kChildFlag, f.text});
        if (!wc.ok || !run.ok) {
            state.SkipWithError("wc or Scrivant failed");
            return;
        }
        wc_s += wc.seconds;
        scrivant_s += run.seconds;
        peak = std::max(peak, run.peak_bytes);
        state.SetIterationTime(run.seconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["scrivant_s"] = scrivant_s / n;
    state.counters["wc_s"] = wc_s / n;
    state.counters["scrivant/wc"] = scrivant_s / wc_s;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["limit_MB"] = (1.3 * f.size + 80e6) / 1e6;
    state.counters["peak/file"] = peak / f.size;
}
BENCHMARK(BM_ScrivantOpens335MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_ScrivantOpensOneLine50MB(benchmark::State& state) {
    const Files& f = TheFiles();
    const std::string self = Self();
    bench::RunProcess({"wc", "-l", f.one_line});
    std::vector<double> wc_s, empty_s, long_s, ratio;
    double peak = 0;
    for (auto _ : state) {
        const bench::ProcessRun wc = bench::RunProcess({"wc", "-l", f.one_line});
        const bench::ProcessRun empty = bench::RunProcess({self, kChildFlag, f.short_line});
        const bench::ProcessRun run = bench::RunProcess({self, kChildFlag, f.one_line});
        if (!wc.ok || !empty.ok || !run.ok) {
            state.SkipWithError("wc or Scrivant failed");
            return;
        }
        wc_s.push_back(wc.seconds);
        empty_s.push_back(empty.seconds);
        long_s.push_back(run.seconds);
        ratio.push_back((run.seconds - empty.seconds) / wc.seconds);
        peak = std::max(peak, run.peak_bytes);
        state.SetIterationTime(run.seconds);
    }
    const auto report = [&](const std::string& name, const std::vector<double>& v, double scale) {
        state.counters[name] = Median(v) * scale;
        state.counters[name + "_min"] = *std::min_element(v.begin(), v.end()) * scale;
        state.counters[name + "_max"] = *std::max_element(v.begin(), v.end()) * scale;
    };
    report("wc_ms", wc_s, 1000);
    report("start_ms", empty_s, 1000);
    report("scrivant_ms", long_s, 1000);
    report("over_start/wc", ratio, 1);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["limit_MB"] = (1.3 * f.one_line_size + 80e6) / 1e6;
}
BENCHMARK(BM_ScrivantOpensOneLine50MB)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) return ScrivantChild(argv[0], argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
