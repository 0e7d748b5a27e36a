#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/cp932.h"
#include "platform/file_save.h"
#include "platform/parallel.h"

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

std::string FindNativeProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

}  // namespace

const std::string& ProgramFolder() {
    static const std::string folder = cp932::FromUtf8(NativeProgramFolder());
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

bool FolderWritable(std::string_view path) {
    const std::string native = ToNativePath(path);
    return !native.empty() && ::access(native.c_str(), W_OK | X_OK) == 0;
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

size_t NativeNameStart(std::string_view native) {
    const size_t slash = native.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string DisplayPath(std::string_view native) {
    return cp932::EncodeIncoming(cp932::Utf16FromUtf8(native));
}

namespace {

// The reasons users meet, one row each; any other number is named by its value.
struct ReasonRow {
    int err;
    const char* text;  // UTF-8
};
constexpr ReasonRow kReasons[] = {
    {ENOENT, "ファイルまたはフォルダがありません。"},          // missing, or a folder on the way missing
    {EACCES, "アクセスが拒否されました。"},                    // no rights
    {EPERM, "アクセスが拒否されました。"},                     // not allowed at all
    {ENOSPC, "ディスクに空きがありません。"},                  // the disk is full
    {EDQUOT, "ディスクの使用量の上限を超えました。"},          // the user's quota is used up
    {EROFS, "読み取り専用のファイル システムです。"},          // mounted read-only
    {EISDIR, "フォルダです。"},                                // a folder where a file was meant
    {ENOTDIR, "パスの途中にフォルダではないものがあります。"}, // a file where a folder was meant
    {EFBIG, "ファイルが大きすぎます。"},                       // past the file size limit
    {ENAMETOOLONG, "名前が長すぎます。"},                      // the name or the path is too long
    {EIO, "入出力エラーが起きました。"},                       // the device failed
    {EBUSY, "ファイルは使用中です。"},                         // held by the system
    {ETXTBSY, "ファイルは使用中です。"},                       // a running program's file
    {EMFILE, "開いているファイルが多すぎます。"},              // the program's limit
    {ENFILE, "開いているファイルが多すぎます。"},              // the system's limit
    {ENOMEM, "メモリが足りません。"},                          // out of memory
    {ELOOP, "シンボリック リンクの段数が多すぎます。"},        // a link cycle
    {kNotRegularFile, "通常のファイルではありません。"},       // a pipe, a device or a socket
    {EINVAL, "引数が正しくありません。"},                      // a call refused what it was given
    {ENOEXEC, "プログラムではありません。"},                   // a start of a file that cannot run
};

// The step's sentence around the shown name, one row a step, in FileStep's order.
struct StepRow {
    const char* before;  // UTF-8
    const char* after;
};
constexpr StepRow kSteps[] = {
    {"ファイル \"", "\" を開けません。"},      // Open
    {"ファイル \"", "\" を読み込めません。"},  // Read
    {"ファイル \"", "\" を作成できません。"},  // Create
    {"ファイル \"", "\" に書き込めません。"},  // Write
    {"ファイル \"", "\" のバックアップを作れません。"},  // BackUp
};

}  // namespace

std::string SystemErrorText(int err) {
    for (const ReasonRow& r : kReasons)
        if (r.err == err) return cp932::FromUtf8(r.text);
    return cp932::FromUtf8("システム エラー " + std::to_string(err) + " が起きました。");
}

std::string FileErrorMessage(FileStep step, std::string_view native_path, int err) {
    const StepRow& s = kSteps[static_cast<int>(step)];
    return cp932::FromUtf8(s.before) + ShownPath(native_path) + cp932::FromUtf8(s.after) + SystemErrorText(err);
}

std::string ShownPath(std::string_view native) {
    std::string shown = DisplayPath(native);
    if (cp932::ToUtf8(shown) == native || native.find(kNameMark) != std::string_view::npos) return shown;
    shown.assign(1, kNameMark);
    shown += native;
    shown += kNameMark;
    return shown;
}

namespace {

// Calls text(piece) for each piece of code page 932 text and name(bytes) for each marked name of a
// label, in order. A mark without its closing mark is text.
template <class Text, class Name>
void SplitLabel(std::string_view label, Text text, Name name) {
    size_t from = 0;
    for (;;) {
        const size_t open = label.find(kNameMark, from);
        const size_t close = open == std::string_view::npos ? open : label.find(kNameMark, open + 1);
        if (close == std::string_view::npos) break;
        text(label.substr(from, open - from));
        name(label.substr(open + 1, close - open - 1));
        from = close + 1;
    }
    text(label.substr(from));
}

}  // namespace

std::string PlainText(std::string_view label) {
    std::string out;
    SplitLabel(
        label, [&out](std::string_view text) { out += text; },
        [&out](std::string_view native) { out += DisplayPath(native); });
    return out;
}

std::string LabelToUtf8(std::string_view label) {
    std::string out;
    SplitLabel(
        label, [&out](std::string_view text) { out += cp932::ToUtf8(text); },
        [&out](std::string_view native) { out += native; });
    return out;
}

namespace {

constexpr size_t kReadSlice = 12 << 20;  // a file this large or larger is read in slices at once

// Opens a regular file for reading and gives its size; -1 (and *error filled) when it is not one or
// cannot be opened.
int OpenRegularFile(const std::string& native_path, size_t& size, std::string* error) {
    // Non-blocking, so that a pipe given as a path cannot hang the program before it is turned away.
    const int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error != nullptr) *error = FileErrorMessage(FileStep::Open, native_path, errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        if (error != nullptr) *error = FileErrorMessage(FileStep::Open, native_path, err);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

// Reads up to `size` bytes from the start of the file into dest and returns how many came before
// the end of the file (fewer when it shrank meanwhile), or -1 with errno set. A large file is read
// in slices at the same time, which fills fresh memory several times faster than one thread can;
// the file position is left after the bytes read.
ssize_t ReadStart(int fd, char* dest, size_t size) {
    const int pieces = ParallelPieces(size, kReadSlice);
    if (pieces == 1) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, dest + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }
    struct Slice {
        size_t from = 0;
        size_t to = 0;
        size_t got = 0;
        int err = 0;
    };
    std::vector<Slice> slices(static_cast<size_t>(pieces));
    for (size_t i = 0; i < slices.size(); ++i) {
        slices[i].from = size / slices.size() * i;
        slices[i].to = i + 1 == slices.size() ? size : size / slices.size() * (i + 1);
    }
    RunParallel(pieces, [&](int i) {
        Slice& s = slices[static_cast<size_t>(i)];
        while (s.from + s.got < s.to) {
            const size_t at = s.from + s.got;
            const ssize_t n = ::pread(fd, dest + at, s.to - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) s.err = errno;
            if (n <= 0) break;
            s.got += static_cast<size_t>(n);
        }
    });
    // The bytes up to the first slice that found the end of the file are the file's.
    size_t done = 0;
    for (const Slice& s : slices) {
        if (s.err != 0) {
            errno = s.err;
            return -1;
        }
        done = s.from + s.got;
        if (done < s.to) break;
    }
    if (::lseek(fd, static_cast<off_t>(done), SEEK_SET) < 0) return -1;
    return static_cast<ssize_t>(done);
}

// What a whole file is read into: Room(size) makes room for the size the file had when opened and
// gives where it starts, Keep(n) keeps the first n bytes read into it, Append adds more after them.
struct StringResult {
    std::string bytes;
    char* Room(size_t size) {
        bytes.resize(size);
        return bytes.data();
    }
    void Keep(size_t n) { bytes.resize(n); }
    void Append(std::string_view more) { bytes.append(more); }
};

struct BufferResult {
    ByteBuffer bytes;
    char* Room(size_t size) {
        bytes = ByteBuffer::WithRoom(size);
        return bytes.end();
    }
    void Keep(size_t n) { bytes.Fill(n); }
    void Append(std::string_view more) { bytes.Append(more); }
};

// Reads a whole regular file: the size it had when opened straight into room made for it, then
// through a small buffer whatever follows (the end at once, or the bytes of a file that grew
// meanwhile or reported no size, as some system files do). On failure `to` is left as it was.
template <class Result, class Bytes>
bool ReadWholeFile(const std::string& native_path, Bytes& to, std::string* error) {
    size_t size = 0;
    const int fd = OpenRegularFile(native_path, size, error);
    if (fd < 0) return false;
    const auto fail = [&] {
        const int err = errno;
        ::close(fd);
        if (error != nullptr) *error = FileErrorMessage(FileStep::Read, native_path, err);
        return false;
    };
    Result out;
    const ssize_t start = ReadStart(fd, out.Room(size), size);
    if (start < 0) return fail();
    out.Keep(static_cast<size_t>(start));
    char more[65536];
    for (;;) {
        const ssize_t n = ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail();
        if (n == 0) break;
        out.Append(std::string_view(more, static_cast<size_t>(n)));
    }
    ::close(fd);
    to = std::move(out.bytes);
    return true;
}

}  // namespace

bool ReadNativeFile(const std::string& native_path, std::string& bytes, std::string* error) {
    return ReadWholeFile<StringResult>(native_path, bytes, error);
}

bool ReadNativeFile(const std::string& native_path, ByteBuffer& bytes, std::string* error) {
    return ReadWholeFile<BufferResult>(native_path, bytes, error);
}

const std::string& NativeProgramFolder() {
    static const std::string folder = FindNativeProgramFolder();
    return folder;
}

std::string ShareFolder() {
    const std::string& bin = NativeProgramFolder();
    const std::string prefix = NativeFolder(bin);
    if (prefix.empty()) return bin + "/../share";  // a relative folder of one name
    return prefix == "/" ? "/share" : prefix + "/share";
}

std::string XdgUserFolder(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    std::string folder(home != nullptr && home[0] != '\0' ? home : ".");
    folder += '/';
    folder += fallback;
    return folder;
}

std::string UserDataFolder() { return XdgUserFolder("XDG_DATA_HOME", ".local/share"); }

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
