#include "editor/document_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/cp932.h"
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

std::string Framework(std::string_view what, std::string_view path, int err) {
    std::string m(what);
    m += " \"";
    m += path;
    m += "\". ";
    m += platform::cp932::FromUtf8(std::strerror(err));
    return m;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string_view FilterExtension(int filter_index) {
    if (filter_index < 1 || filter_index > static_cast<int>(std::size(kExtensions))) return {};
    return kExtensions[filter_index - 1];
}

// Both "\" and "/" separate folders here, and a drive prefix ends the folder part: paths arrive in
// the programs' own form (program folder + "\Script\...") as well as from the file dialogs.
std::string ChangeFileExt(std::string_view name, std::string_view ext) { return platform::ChangeFileExt(name, ext); }

std::string ExtractFileName(std::string_view path) { return platform::ExtractFileName(path); }

std::string ExtractFileDir(std::string_view path) {
    std::string dir = platform::ExtractFilePath(path);
    // The trailing separator goes, except the one of a root ("/", "C:\").
    const bool root = dir.size() == 1 || (dir.size() == 3 && dir[1] == ':');
    if (!dir.empty() && !root && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

// Decoded first, so that the second byte of a double-byte character is never taken for a "\".
std::string NativePath(std::string_view path) { return platform::ToNativePath(path); }

bool FileExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(NativePath(path)), ec);
}

bool RegularFileExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(NativePath(path)), ec);
}

ReadResult ReadFileBytes(std::string_view path) {
    ReadResult r;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(NativePath(path).c_str(), "rb"));
    if (!f) {
        r.error = Framework("Cannot open file", path, errno);
        return r;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(NativePath(path)), ec);
    if (!ec) r.bytes.reserve(static_cast<size_t>(size));
    char buf[1 << 16];
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, f.get());
        r.bytes.append(buf, n);
        if (n < sizeof buf) break;
    }
    if (std::ferror(f.get())) {
        r.error = Framework("Read error on file", path, errno);
        r.bytes.clear();
    }
    return r;
}

std::string WriteMemoLines(const platform::TextModel& memo, std::string_view path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(NativePath(path).c_str(), "wb"));
    if (!f) return Framework("Cannot create file", path, errno);
    // The text as the model holds it, plus the break that ends an unterminated last line.
    const auto write = [&](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), f.get()) == piece.size();
    };
    bool ok = memo.WriteText(write);
    if (ok && !memo.Line(memo.RowCount() - 1).empty()) ok = write("\r\n");
    if (ok) ok = std::fflush(f.get()) == 0;
    const int err = errno;
    if (std::fclose(f.release()) != 0) ok = false;
    if (!ok) return Framework("Write error on file", path, err != 0 ? err : EIO);
    return {};
}

}  // namespace editor
