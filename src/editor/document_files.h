// Reading and writing the editor's documents, and the names of its file dialogs.
//
// Every path here is a native path (see platform/paths.h): the system's own bytes, as the command
// line, the file dialogs and drops give them, kept so until they go back to the system. Captions,
// status texts and the hit list show them through platform::DisplayPath.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_buffer.h"
#include "platform/text_model.h"

namespace editor {

// The filter list that the editor's file dialogs share (14 entries, counted from 1).
inline constexpr std::string_view kFileFilter =
    "\x91S\x82\xc4|*.*|txt|*.txt|bat|*.bat|pas|*.pas|bas|*.bas|C|*.c|CPP|*.cpp|h|*.h|java|*.java|Doc|*.doc|"
    "dat|*.dat|html|*.htm;*.html|php|*.php|ini|*.ini";  // the first entry is "全て"

// The extension that save as gives a name under a filter index (from 1); empty when the name keeps
// its own (全て, ini, or an index outside the list).
std::string_view FilterExtension(int filter_index);
// The name with its extension replaced by ext (".txt"), or ext appended when it has none.
std::string ChangeFileExt(std::string_view name, std::string_view ext);
// The file name without its folder, and the folder without the file name (no trailing "/", except
// the root's). Only "/" separates folders.
std::string ExtractFileName(std::string_view path);
std::string ExtractFileDir(std::string_view path);

bool FileExists(std::string_view path);         // anything of that name (links followed)
bool RegularFileExists(std::string_view path);  // a file that can be opened as a document

// The file's bytes, or an error message in the framework's words.
struct ReadResult {
    platform::ByteBuffer bytes;  // a large file in huge pages, for the document's model to adopt
    std::string error;  // empty on success
};
ReadResult ReadFileBytes(std::string_view path);

// Writes the memo's lines, each followed by CR LF (the last one too), bytes as held, replacing the
// file atomically (platform::SaveFileAtomic: the old file stays whole on any failure). Returns the
// error message, empty on success.
std::string WriteMemoLines(const platform::TextModel& memo, std::string_view path);

}  // namespace editor
