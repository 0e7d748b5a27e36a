/*
 * Passes the engine's file access on to the platform layer and does the plain text work around it,
 * splitting file contents into lines and taking the folder part off a path, without touching the
 * file system for either.
 */
#include "engine/script_files.h"

#include "platform/paths.h"

namespace engine {

bool FileExists(std::string_view path) { return platform::FileExists(path); }

// An empty path is answered here, without asking the platform.
bool DirectoryExists(std::string_view path) { return !path.empty() && platform::DirectoryExists(path); }

bool ReadFileBytes(std::string_view path, std::string& bytes) { return platform::ReadFileBytes(path, bytes); }

bool ReadNativeFileBytes(const std::string& native_path, std::string& bytes, std::string& error) {
    return platform::ReadNativeFile(native_path, bytes, &error);
}

// CR LF counts as one break, so "a\r\n\nb" gives "a", an empty line and "b". The last piece is
// added only when bytes remain after the final break.
std::vector<std::string> SplitScriptLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(bytes.substr(start, i - start));
            i += (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n) lines.emplace_back(bytes.substr(start));
    return lines;
}

bool HasFolderPart(std::string_view path) { return path.find_first_of("\\/:") != std::string_view::npos; }

// Cuts behind the last separator, then drops it unless the folder is a root: "C:\a\b.txt" gives
// "C:\a", but "C:\b.txt" gives "C:\". A path without a separator gives the empty text.
std::string FolderOf(std::string_view path) {
    const size_t sep = path.find_last_of("\\/:");
    if (sep == std::string_view::npos) return {};
    std::string folder(path.substr(0, sep + 1));
    // Keep the separator of a root: "C:\", "\", "/" or a bare drive "C:".
    const bool root = folder.size() == 1 || folder.back() == ':' ||
                      (folder.size() == 3 && folder[1] == ':');
    if (!root && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace engine
