#include "platform/parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

int ParallelPieces(size_t bytes, size_t per_piece) {
    constexpr size_t kMostPieces = 8;
    const size_t wanted = bytes / per_piece;
    // A short job (every small text the models take) is one piece without asking the system: the
    // count of cores is read from a file, once per process.
    if (wanted <= 1) return 1;
    static const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp<size_t>(wanted, 1, std::min(kMostPieces, cores)));
}

void RunParallel(int pieces, const std::function<void(int)>& job) {
    // An exception (out of memory) leaves its piece's thread and is thrown again here.
    std::vector<std::exception_ptr> failed(static_cast<size_t>(std::max(pieces, 0)));
    const auto run = [&](int i) {
        try {
            job(i);
        } catch (...) {
            failed[static_cast<size_t>(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(failed.size());
    for (int i = 1; i < pieces; ++i) {
        try {
            threads.emplace_back(run, i);
        } catch (const std::system_error&) {
            run(i);
        }
    }
    if (pieces > 0) run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : failed) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace platform
