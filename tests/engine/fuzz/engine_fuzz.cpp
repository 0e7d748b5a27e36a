// Fuzz target: the script engine, run as the Run command runs it through the headless host.
//
// Input: the start script, a NUL byte, the called script (saved as "sub.txt" beside it, so that
// Call('sub.txt') reaches it), a NUL byte, and the Source text; missing parts are empty. The host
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
#include <new>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/headless_host.h"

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
    // The user holds Escape once the budget is spent. A Dispatch whose function runs no sentence
    // loops without executing any, so the pumps (one every 64 steps of the run loop) count too.
    void ProcessMessages() override {
        if (engine_ != nullptr && (engine_->SentenceCount >= kSentenceBudget || ++pumps_ >= kPumpBudget))
            engine_->FormKeyDown(27);
    }

private:
    engine::TScriptEngine*& engine_;
    uint64_t pumps_ = 0;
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view start = NextPart(rest);
    const std::string_view called = NextPart(rest);
    const std::string_view source = rest;
    WriteFile(Folder() + "/start.txt", start);
    WriteFile(Folder() + "/sub.txt", called);

    engine::TScriptEngine* running = nullptr;
    BudgetHost host(running);
    engine::TScriptEngine eng(host);
    eng.SetMessagePeriod(std::chrono::milliseconds(0));
    host.SetEngine(&eng);
    running = &eng;
    host.Source().SetText(source);
    eng.RootPath = Folder();
    host.SetExecScript(Folder() + "/start.txt");
    g_running = true;
    eng.RunCmdClick();
    g_running = false;
    if (eng.Running != 0) std::abort();  // every way out of a run ends it
    return 0;
}
