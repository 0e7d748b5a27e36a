// The golden check the dumps' and the viewer's golden tests share.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "pe/support/fixtures.h"

namespace petest {

// The lines of a rendered text's part "### VIEW" (or "### status").
std::vector<std::string> PartLines(const std::string& text, const std::string& view);

// Checks `actual`, what a test rendered of fixture f under "### VIEW" parts, first against f's
// statements about `views` (a statement about another view is another test's), so a golden file
// rewritten from a faulty dump fails; then against the golden file `path`, which
// QDX_UPDATE_GOLDEN=1 rewrites from `actual` instead.
void ExpectGolden(const Fixture& f, const std::string& actual, const std::set<std::string>& views,
                  const std::string& path);

}  // namespace petest
