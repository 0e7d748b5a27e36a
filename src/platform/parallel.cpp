#include "platform/parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

int ParallelPieces(size_t bytes, size_t per_piece) {
    constexpr size_t kMostPieces = 8;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp<size_t>(bytes / per_piece, 1, std::min(kMostPieces, cores)));
}

void RunParallel(int pieces, const std::function<void(int)>& job) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(std::max(pieces - 1, 0)));
    for (int i = 1; i < pieces; ++i) {
        try {
            threads.emplace_back(job, i);
        } catch (const std::system_error&) {
            job(i);
        }
    }
    if (pieces > 0) job(0);
    for (std::thread& t : threads) t.join();
}

}  // namespace platform
