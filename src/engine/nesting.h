// How deep a script expression may nest.
#pragma once

#include <cstdint>

namespace engine {

// Both evaluators, and the compiler of a line's parts, read an expression by recursive descent: every
// parenthesis, index, string function argument and Length( goes one call chain deeper, and each
// level takes stack. An expression nested deeper than this fails where the too deep part begins, as
// an expression that cannot be read there fails, instead of running out of stack (which would take
// the workbench, and the user's unsaved scripts, down with it). Real scripts nest a handful of
// levels. The costliest kind of level, an index in an index, takes about 2.2 KB of stack in a Debug
// build with AddressSanitizer (a string function or a parenthesis about 1.5 KB), so an expression
// at the limit needs about 2.3 MB of the 8 MB that the window's thread has, and far less in a
// release build.
inline constexpr int32_t kMaxNesting = 1000;

// One level deeper for as long as it lives. Every nested expression is read inside one, so a level
// is never left open by a failure.
class NestingLevel {
public:
    explicit NestingLevel(int32_t& depth) : depth_(depth) { ++depth_; }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool TooDeep() const { return depth_ > kMaxNesting; }

private:
    int32_t& depth_;
};

}  // namespace engine
