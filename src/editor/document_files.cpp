#include "editor/document_files.h"

#include <sys/stat.h>

#include "platform/file_save.h"
#include "platform/paths.h"

namespace editor {

namespace {

// Extensions by filter index, in the order of kFileFilter; empty: the name keeps its own.
constexpr std::string_view kExtensions[] = {
    "",       // 1 全て
    ".txt",   // 2 txt
    ".bat",   // 3 bat
    ".pas",   // 4 pas
    ".bas",   // 5 bas
    ".c",     // 6 C
    ".cpp",   // 7 CPP
    ".h",     // 8 h
    ".java",  // 9 java
    ".doc",   // 10 Doc
    ".dat",   // 11 dat
    ".htm",   // 12 html
    ".php",   // 13 php
    "",       // 14 ini
};

}  // namespace

std::string_view FilterExtension(int filter_index) {
    if (filter_index < 1 || filter_index > static_cast<int>(std::size(kExtensions))) return {};
    return kExtensions[filter_index - 1];
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) { return platform::NativeChangeExt(name, ext); }

std::string ExtractFileName(std::string_view path) { return platform::NativeFileName(path); }

std::string ExtractFileDir(std::string_view path) { return platform::NativeFolder(path); }

bool FileExists(std::string_view path) {
    struct stat st;
    return !path.empty() && ::stat(std::string(path).c_str(), &st) == 0;
}

bool RegularFileExists(std::string_view path) { return platform::NativeFileExists(std::string(path)); }

ReadResult ReadFileBytes(std::string_view path) {
    ReadResult r;
    platform::ReadNativeFile(std::string(path), r.bytes, &r.error);
    return r;
}

std::string WriteMemoLines(const platform::TextModel& memo, std::string_view path) {
    std::string error;
    platform::SaveFileAtomic(std::string(path), [&memo](platform::FileSink& file) {
        // The rows joined by CR LF in large pieces, and the break after a last row that holds text
        // (an empty last row is the end of the text after the last break).
        return memo.WriteText([&file](std::string_view piece) { return file.Write(piece); }) &&
               (memo.Count() < memo.RowCount() || file.Write("\r\n"));
    }, &error);
    return error;
}

}  // namespace editor
