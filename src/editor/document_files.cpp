#include "editor/document_files.h"

#include <sys/stat.h>

#include "platform/paths.h"
#include "shared/memo_helpers.h"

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
    shared::SaveMemoLines(std::string(path), memo, &error);
    return error;
}

}  // namespace editor
