// File access of the engine. Script paths are code page 932 bytes in which "\" is a folder
// separator; they are turned into native paths only where the file system is touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

bool FileExists(std::string_view path);  // an existing regular file (or anything not a folder)
bool DirectoryExists(std::string_view path);
// Reads the whole file; false when it cannot be read.
bool ReadFileBytes(std::string_view path, std::string& bytes);
// The same by the file system's own name; on failure error names the file and the reason.
bool ReadNativeFileBytes(const std::string& native_path, std::string& bytes, std::string& error);
// The lines of a text file as a string list reads them: breaks at CR LF, lone CR and lone LF; no
// line for an empty file and none after a final break.
std::vector<std::string> SplitScriptLines(std::string_view bytes);
// True when the path has a folder part ("\", "/" or a drive colon).
bool HasFolderPart(std::string_view path);
// The folder part without its final separator; a root ("C:\", "\", "/") keeps it.
std::string FolderOf(std::string_view path);

}  // namespace engine
