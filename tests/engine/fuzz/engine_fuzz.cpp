// Fuzz target: the script engine, run as the Run command runs it through the headless host, twice:
// with its lines compiled and with every line interpreted. The two runs must leave the same Output,
// Trace, status, clipboard and files; any difference aborts.
//
// Input: the start script, a NUL byte, the called script (saved as "sub.txt" beside it, so that
// Call('sub.txt') reaches it), a NUL byte, and the Source text; missing parts are empty. The text
// "<dir>" in either script stands for the scripts' folder, so a script can Save over itself or over
// the script it calls and then run the new text. The host
// holds Escape once the run has spent a budget of sentences (or of run-loop steps), since the
// language has loops that only Escape ends, so every run finishes. Dialogs are cancelled.
//
// A script may Save the Output text under any name; this process replaces files only inside its
// own folder (the rename below refuses every other path, relative ones included), so a fuzzed name
// cannot touch the machine.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "engine/messages.h"

namespace {

constexpr uint64_t kSentenceBudget = 256;  // sentences before Escape is held
constexpr uint64_t kPumpBudget = 64;        // message pumps (64 run-loop steps each) before the same
constexpr const char* kFolderPrefix = "qdx-engine-fuzz-";  // + process id: the scripts' folder
constexpr size_t kMaxBlock = size_t{16} << 20;  // the largest block a run may allocate
bool g_running = false;                         // a run is going on: kMaxBlock applies

// The folder of this process's scripts, named by its process id, in memory where the system has it
// (the two scripts are written for every input). A fuzzer process usually ends by a signal or an
// immediate exit that leaves it behind, so each process first removes the folders of processes
// that are gone.
const std::string& Folder() {
    static const std::string folder = [] {
        for (const char* parent : {"/dev/shm", "/tmp"}) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(kFolderPrefix, 0) != 0) continue;
                const long pid = std::atol(name.c_str() + std::strlen(kFolderPrefix));
                if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                    std::filesystem::remove_all(entry.path(), ec);
            }
            const std::string path = std::string(parent) + "/" + kFolderPrefix + std::to_string(getpid());
            std::filesystem::remove_all(path, ec);
            if (mkdir(path.c_str(), 0700) == 0) return path;
        }
        std::abort();
    }();
    return folder;
}

// An absolute path below the folder; a relative one would be relative to wherever the fuzzer runs.
bool InsideFolder(const char* path) {
    const std::string_view p(path), folder(Folder());
    return p.find("..") == std::string_view::npos && p.size() > folder.size() + 1 &&
           p.substr(0, folder.size()) == folder && p[folder.size()] == '/';
}

void WriteFile(const std::string& path, std::string_view bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class BudgetHost : public engine::HeadlessHost {
public:
    explicit BudgetHost(engine::TScriptEngine*& engine) : engine_(engine) {}
    void ShowFileError(std::string_view message) override { fileError_.assign(message); }
    const std::string& FileError() const { return fileError_; }
    // The user holds Escape once the budget is spent. A Dispatch whose function runs no sentence
    // loops without executing any, so the pumps (one every 64 steps of the run loop) count too.
    void ProcessMessages() override {
        if (engine_ != nullptr && (engine_->Run.SentenceCount >= kSentenceBudget || ++pumps_ >= kPumpBudget))
            engine_->FormKeyDown(27);
    }

private:
    engine::TScriptEngine*& engine_;
    uint64_t pumps_ = 0;
    std::string fileError_;
};

// Splits off the part up to the next NUL byte.
std::string_view NextPart(std::string_view& rest) {
    const size_t end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

}  // namespace

// A script may ask for any amount of memory (a value that grows by itself in a loop), which a run
// must survive. Under the sanitizers a failed allocation ends the process instead of throwing, so
// this process refuses, as a machine without the memory would, every block above kMaxBlock with
// std::bad_alloc while a run is going on (the fuzzer's own tables are larger). Every form of new
// and delete is replaced, over malloc and free, so no block crosses into the sanitizer's own pair.
namespace {
void* Allocate(size_t size, size_t align, bool nothrow) {
    if (size > kMaxBlock && g_running) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                : std::malloc(size);
    if (p == nullptr && !nothrow) throw std::bad_alloc();
    return p;
}
constexpr size_t kPlain = alignof(std::max_align_t);
}  // namespace

void* operator new(size_t n) { return Allocate(n, kPlain, false); }
void* operator new[](size_t n) { return Allocate(n, kPlain, false); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n, kPlain, true); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n, kPlain, true); }
void* operator new(size_t n, std::align_val_t a) { return Allocate(n, static_cast<size_t>(a), false); }
void* operator new[](size_t n, std::align_val_t a) { return Allocate(n, static_cast<size_t>(a), false); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate(n, static_cast<size_t>(a), true); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate(n, static_cast<size_t>(a), true); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

extern "C" int rename(const char* from, const char* to) {
    if (!InsideFolder(to)) {
        errno = EACCES;
        return -1;
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(unreadable)";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// What one run leaves behind.
struct Outcome {
    std::string output, trace, clipboard, status, fileError;
    std::map<std::string, std::string> files;  // the scripts' folder afterwards
    bool operator==(const Outcome&) const = default;
};

// One run of the two scripts over the Source, from a folder that holds only the two scripts (a run
// may rewrite them or save other files there).
Outcome Run(std::string_view start, std::string_view called, std::string_view source, bool compile) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove_all(entry.path(), ec);
    const auto expand = [](std::string_view script) {
        std::string text(script);
        for (size_t at = text.find("<dir>"); at != std::string::npos; at = text.find("<dir>", at + Folder().size()))
            text.replace(at, 5, Folder());
        return text;
    };
    WriteFile(Folder() + "/start.txt", expand(start));
    WriteFile(Folder() + "/sub.txt", expand(called));

    engine::TScriptEngine* running = nullptr;
    BudgetHost host(running);
    engine::TScriptEngine eng(host);
    eng.Settings.CompileLines = compile;
    eng.SetMessagePeriod(std::chrono::milliseconds(0));
    host.SetEngine(&eng);
    running = &eng;
    host.Source().SetText(source);
    eng.Ctx.RootPath = Folder();
    host.SetExecScript(Folder() + "/start.txt");
    g_running = true;
    eng.RunCmdClick();
    g_running = false;
    if (eng.Run.Running != 0) std::abort();  // every way out of a run ends it
    Outcome out{host.Output().Text(), host.Trace().Text(), host.Clipboard().GetText(), host.Status(), host.FileError(), {}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder(), ec)) {
        if (entry.is_regular_file())
            out.files[std::filesystem::relative(entry.path(), Folder()).string()] = ReadFile(entry.path());
    }
    return out;
}

void Report(const char* what, const std::string& compiled, const std::string& interpreted) {
    if (compiled == interpreted) return;
    std::fprintf(stderr, "%s differs\n--- compiled:\n%s\n--- interpreted:\n%s\n", what, compiled.c_str(),
                 interpreted.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view start = NextPart(rest);
    const std::string_view called = NextPart(rest);
    const std::string_view source = rest;
    const Outcome compiled = Run(start, called, source, true);
    const Outcome interpreted = Run(start, called, source, false);
    // Where a block above the limit is asked for depends on how buffers happened to grow, not on the
    // language: a run that ran out of memory is compared with nothing.
    if (compiled.fileError == engine::kMsgOutOfMemory || interpreted.fileError == engine::kMsgOutOfMemory) return 0;
    if (!(compiled == interpreted)) {
        Report("Output", compiled.output, interpreted.output);
        Report("Trace", compiled.trace, interpreted.trace);
        Report("clipboard", compiled.clipboard, interpreted.clipboard);
        Report("status", compiled.status, interpreted.status);
        Report("error box", compiled.fileError, interpreted.fileError);
        if (compiled.files != interpreted.files) std::fprintf(stderr, "the files written differ\n");
        std::abort();
    }
    return 0;
}
