// Blank and column layout of one line: the work behind SpacePack, Space and Tab.
//
// Pure functions over a line's bytes; the handlers read the arguments, check the cursor line, call
// these and write the line back. Columns count bytes from 1; a blank is 0x20 only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The longest text that a script value may ask a command to build (a line, a row set for the
// clipboard); larger requests are refused with the command's value error.
inline constexpr int64_t kMaxBuiltText = int64_t{256} * 1024 * 1024;

namespace layout {

enum class Outcome { Unchanged, Changed, TooLarge };

// Shortens the blank run that starts at `column` to `keep` blanks when it is longer. A column below
// 1 is read as column 1; `keep` is not negative.
Outcome SpacePack(std::string& line, int32_t column, int32_t keep);

// Sets the k-th blank run of the line to exactly `blanks` blanks (k and blanks at least 1). A leading
// run is run 1; otherwise run k is the one after word k. A run that is a single blank at the very end
// of the line is not counted.
Outcome Space(std::string& line, int32_t k, int32_t blanks);

enum class TabWarning { OverWrite, Concatenation };

// Lays the blank-separated words of `line` out so that word i starts at column stops[i] (strictly
// increasing, 1 to 254); words after the last stop keep the spacing they had. `warn` hears of every
// word that had non-blank text cut away before it, and of every word placed right after a non-blank.
std::string Tab(std::string_view line, const std::vector<int32_t>& stops,
                const std::function<void(TabWarning)>& warn);

}  // namespace layout
}  // namespace engine
