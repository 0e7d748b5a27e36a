#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/cp932.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A code page 932 lead byte with a trail byte after it: the pair is one character, and a "\" (0x5C)
// in the trail position (as in "表", 0x95 0x5C) is no separator.
bool IsPairAt(std::string_view s, size_t i) {
    return i + 1 < s.size() && cp932::IsLeadByte(static_cast<unsigned char>(s[i])) &&
           cp932::IsTrailByte(static_cast<unsigned char>(s[i + 1]));
}

// Index just after the path's folder part: after its last separator, or after a drive prefix.
size_t NameStart(std::string_view path) {
    size_t start = HasDrive(path) ? 2 : 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsPairAt(path, i)) {
            ++i;
        } else if (IsSeparator(path[i])) {
            start = i + 1;
        }
    }
    return start;
}

// Index of the file name's extension dot, or npos.
size_t ExtStart(std::string_view path) {
    const size_t name = NameStart(path);
    const size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot >= name ? dot : std::string_view::npos;
}

bool StatNative(std::string_view path, struct stat& st) {
    const std::string native = ToNativePath(path);
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

std::string FindProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : cp932::FromUtf8(exe.substr(0, slash));
}

}  // namespace

const std::string& ProgramFolder() {
    static const std::string folder = FindProgramFolder();
    return folder;
}

std::string ToNativePath(std::string_view path) {
    if (HasDrive(path)) path.remove_prefix(2);
    std::string out(path);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsPairAt(out, i)) {
            ++i;
        } else if (out[i] == '\\') {
            out[i] = '/';
        }
    }
    return cp932::ToUtf8(out);
}

bool FileExists(std::string_view path) {
    struct stat st;
    return StatNative(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat st;
    return StatNative(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view path) {
    const std::string native = ToNativePath(path);
    return !native.empty() && ::mkdir(native.c_str(), 0777) == 0;
}

bool ReadFileBytes(std::string_view path, std::string& bytes) {
    const std::string native = ToNativePath(path);
    if (native.empty()) return false;
    // Non-blocking, so that a pipe given as a path cannot hang the program before it is turned away.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    bytes = std::move(out);
    return true;
}

bool WriteFileBytes(std::string_view path, std::string_view bytes) {
    const std::string native = ToNativePath(path);
    if (native.empty()) return false;
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    return (::close(fd) == 0) && ok;
}

std::string ExecutablePath(std::string_view path) {
    std::string native = ToNativePath(path);
    const size_t n = native.size();
    if (n > 4 && native[n - 4] == '.' && (native[n - 3] | 0x20) == 'e' && (native[n - 2] | 0x20) == 'x' &&
        (native[n - 1] | 0x20) == 'e' && !FileExists(native)) {
        std::string bare = native.substr(0, n - 4);
        if (FileExists(bare)) return bare;
    }
    return native;
}

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFileExt(std::string_view path) {
    const size_t dot = ExtStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const size_t dot = ExtStart(path);
    std::string out(dot == std::string_view::npos ? path : path.substr(0, dot));
    out += ext;
    return out;
}

}  // namespace platform
