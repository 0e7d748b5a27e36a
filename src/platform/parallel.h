// Work over a large buffer shared among threads: reading a large file, splitting its rows.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// How many pieces a job over `bytes` bytes is worth: one for each `per_piece` bytes, at most one per
// core and at most eight (beyond that the memory bus, not the cores, sets the pace), at least one.
int ParallelPieces(size_t bytes, size_t per_piece);

// Runs job(0) ... job(pieces - 1) at the same time, job(0) on the calling thread, and returns when
// all have ended. A piece whose thread cannot be started runs on the calling thread; an exception
// from a piece is thrown again here once all have ended.
void RunParallel(int pieces, const std::function<void(int)>& job);

}  // namespace platform
