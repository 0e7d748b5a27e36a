// What the model asks of the window while a long dump or listing runs: whether the Escape key is
// held down (the user's stop request) and a chance to process pending window messages. The window
// implements it; tests and tools use the null host or a scripted one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memo_writer.h"
#include "platform/text_model.h"

namespace peview {

class TViewerHost {
public:
    virtual ~TViewerHost() = default;
    virtual bool EscapeHeld() { return false; }
    virtual void ProcessMessages() {}
};

// The host used when none is set: Escape is never held, there are no messages.
TViewerHost& NullHost();

// The most text a directory dump writes for a file of `file_size` bytes. A well-formed directory
// gives a few bytes of text for each byte it takes in the file (an import line has its lookup entry,
// its slot and its hint-name entry behind it; a resource line its directory and data entries), so a
// dump that goes past eight times the file reads the same bytes again and again (tables or
// directories that overlap, names shared by many entries) and is ended there with a line saying so.
inline int64_t DumpTextLimit(int64_t file_size) { return 8 * file_size + 65536; }

using platform::TLineRoom;
using platform::TStringRoom;

using platform::TMemoWriter;

}  // namespace peview
