#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/cp932.h"
#include "platform/file_save.h"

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
    return !native.empty() && ReadNativeFile(native, bytes);
}

bool WriteFileBytes(std::string_view path, std::string_view bytes) {
    const std::string native = ToNativePath(path);
    return !native.empty() && SaveFileAtomic(native, bytes);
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

// ---- native paths

namespace {

// Characters whose JIS form Unicode keeps apart from the code page 932 form of the same sign, as
// UTF-8 pairs: a name written on a system that maps the JIS way shows its own sign, not "?".
struct TwinRow {
    std::string_view jis;  // as the name holds it
    std::string_view cp932;  // the same sign as code page 932 decodes it
};
constexpr TwinRow kTwins[] = {
    {"\xE3\x80\x9C", "\xEF\xBD\x9E"},  // U+301C wave dash: U+FF5E fullwidth tilde
    {"\xE2\x80\x96", "\xE2\x88\xA5"},  // U+2016 double vertical line: U+2225 parallel to
    {"\xE2\x88\x92", "\xEF\xBC\x8D"},  // U+2212 minus sign: U+FF0D fullwidth hyphen-minus
    {"\xE2\x80\x94", "\xE2\x80\x95"},  // U+2014 em dash: U+2015 horizontal bar
    {"\xC2\xA2", "\xEF\xBF\xA0"},          // U+00A2 cent sign: U+FFE0 fullwidth cent
    {"\xC2\xA3", "\xEF\xBF\xA1"},          // U+00A3 pound sign: U+FFE1 fullwidth pound
    {"\xC2\xAC", "\xEF\xBF\xA2"},          // U+00AC not sign: U+FFE2 fullwidth not
};

size_t NativeNameStart(std::string_view native) {
    const size_t slash = native.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string DisplayPath(std::string_view native) {
    std::string utf8;
    utf8.reserve(native.size());
    for (size_t i = 0; i < native.size();) {
        bool twin = false;
        // UTF-8 never starts a character inside another, so a match here is that character.
        for (const TwinRow& t : kTwins) {
            if (native.substr(i, t.jis.size()) == t.jis) {
                utf8 += t.cp932;
                i += t.jis.size();
                twin = true;
                break;
            }
        }
        if (!twin) utf8 += native[i++];
    }
    return cp932::FromUtf8(utf8);
}

std::string FileErrorMessage(std::string_view what, std::string_view native_path, int err) {
    std::string m(what);
    m += " \"";
    m += DisplayPath(native_path);
    m += "\". ";
    m += cp932::FromUtf8(std::strerror(err));
    return m;
}

bool ReadNativeFile(const std::string& native_path, std::string& bytes, std::string* error) {
    auto fail = [&](const char* what, int err) {
        if (error != nullptr) *error = FileErrorMessage(what, native_path, err);
        return false;
    };
    // Non-blocking, so that a pipe given as a path cannot hang the program before it is turned away.
    const int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail("Cannot open file", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return fail("Cannot open file", err);
    }
    // Read straight into the result, sized by the file. Past that size the reads go through a small
    // buffer: they find the end at once, or the bytes of a file that grew meanwhile (or reported no
    // size, as some system files do).
    std::string out(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    char more[65536];
    for (;;) {
        const bool inside = done < out.size();
        const ssize_t n = inside ? ::read(fd, out.data() + done, out.size() - done) : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return fail("Read error on file", err);
        }
        if (n == 0) break;
        if (!inside) out.append(more, static_cast<size_t>(n));
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(done);  // a file that shrank meanwhile
    bytes = std::move(out);
    return true;
}

namespace {
std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

void SetProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string>& args = Arguments();
    args.clear();
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
}

bool NativeFileExists(const std::string& native_path) {
    struct stat st;
    return !native_path.empty() && ::stat(native_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NativePathExists(const std::string& native_path) {
    struct stat st;
    return !native_path.empty() && ::lstat(native_path.c_str(), &st) == 0;
}

std::string NativeFileName(std::string_view native) { return std::string(native.substr(NativeNameStart(native))); }

std::string NativeFolder(std::string_view native) {
    const size_t start = NativeNameStart(native);
    if (start == 0) return {};
    if (start == 1) return "/";
    return std::string(native.substr(0, start - 1));
}

std::string NativeChangeExt(std::string_view native, std::string_view ext) {
    const size_t name = NativeNameStart(native);
    const size_t dot = native.rfind('.');
    std::string out(dot != std::string_view::npos && dot >= name ? native.substr(0, dot) : native);
    out += ext;
    return out;
}

}  // namespace platform
