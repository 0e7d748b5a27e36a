#include "platform/file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/cp932.h"
#include "platform/paths.h"

namespace platform {
namespace {

// A failed save is shown by its step (FileStep) with the file and the system's reason
// (FileErrorMessage); after a failure of a write in place, one of the two notes says where the old
// text is (UTF-8).
constexpr const char* kOldTextPutBack = "元の内容は書き戻しました。";
constexpr const char* kOldTextKeptIn = "元の内容は \"";  // + the backup's path + kOldTextKeptEnd
constexpr const char* kOldTextKeptEnd = "\" に残っています。";

// Collects small pieces into large writes; remembers the first error, after which it writes nothing.
class FdSink final : public FileSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}

    bool Write(std::string_view bytes) override {
        if (err_ != 0) return false;
        if (buffer_.size() + bytes.size() <= kBufferSize) {
            if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
            buffer_.append(bytes);
            return true;
        }
        if (!Flush()) return false;
        if (bytes.size() >= kBufferSize) return WriteAll(bytes);
        buffer_.append(bytes);
        return true;
    }

    bool Flush() {
        if (err_ != 0) return false;
        const bool ok = WriteAll(buffer_);
        buffer_.clear();
        return ok;
    }

    int Error() const { return err_; }
    off_t Written() const { return written_; }

private:
    static constexpr size_t kBufferSize = size_t{1} << 20;

    bool WriteAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err_ = n < 0 ? errno : EIO;
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
            written_ += n;
        }
        return true;
    }

    int fd_;
    int err_ = 0;
    off_t written_ = 0;
    std::string buffer_;
};

// Only counts: a write in place reserves the new text's size before it overwrites a byte.
class CountingSink final : public FileSink {
public:
    bool Write(std::string_view bytes) override {
        size_ += static_cast<off_t>(bytes.size());
        return true;
    }
    off_t Size() const { return size_; }

private:
    off_t size_ = 0;
};

// The file a path names once symbolic links are followed; a dangling link gives the path it points
// at, where the save then creates the file. A loop of links stays a link and fails at the open.
std::string FollowLinks(std::string path) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return path;
        std::string link(buf, static_cast<size_t>(n));
        if (link.front() != '/') {
            const size_t slash = path.rfind('/');
            link.insert(0, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        }
        path = std::move(link);
    }
    return path;
}

// A file of ours that is removed unless it is kept.
struct OwnFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~OwnFile() {
        if (fd >= 0) ::close(fd);
        if (!kept && !path.empty()) ::unlink(path.c_str());
    }
};

// Creates a new file "<folder><prefix>.<pid>-<n><suffix>" of its own; the error number on failure.
int CreateOwnFile(const std::string& folder, const std::string& prefix, const char* suffix, mode_t mode, OwnFile& file) {
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        file.path = folder + prefix + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + suffix;
        file.fd = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file.fd >= 0) return 0;
        err = errno;
    }
    file.path.clear();  // not ours to remove
    return err;
}

// The names of a file's extended attributes (the access control list among them, as
// "system.posix_acl_access"); false when they cannot be listed.
bool AttributeNames(const char* path, int fd, std::vector<std::string>& names) {
    names.clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = path != nullptr ? ::listxattr(path, nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;  // a file system without attributes: there are none
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t n = path != nullptr ? ::listxattr(path, list.data(), list.size()) : ::flistxattr(fd, list.data(), list.size());
        if (n < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (n < 0) return false;
        for (size_t i = 0; i < static_cast<size_t>(n);) {
            const size_t end = list.find('\0', i);
            if (end == std::string::npos) break;
            names.emplace_back(list, i, end - i);
            i = end + 1;
        }
        return true;
    }
    return false;
}

// Gives the new file (fd) what made the old one what it was: owner and group, the permissions and
// every extended attribute, the access control list included, and none that the old one lacked (an
// inherited default list). False when any of it cannot be set: a rename would then change the file.
bool TakeOverIdentity(const std::string& old_path, const struct stat& old, int fd) {
    // Owner and group first, since a change of owner clears set-id bits.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    std::vector<std::string> names;
    std::vector<std::string> extra;
    if (!AttributeNames(old_path.c_str(), -1, names) || !AttributeNames(nullptr, fd, extra)) return false;
    for (const std::string& name : extra) {
        bool wanted = false;
        for (const std::string& n : names) wanted = wanted || n == name;
        if (!wanted && ::fremovexattr(fd, name.c_str()) != 0) return false;
    }
    std::string value;
    for (const std::string& name : names) {
        const ssize_t size = ::getxattr(old_path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t n = ::getxattr(old_path.c_str(), name.c_str(), value.data(), value.size());
        if (n != size || ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    // The mode last: it keeps an access control list as it is and brings back the set-id bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// The user's cache folder for the backups of writes in place ($XDG_CACHE_HOME/Corvane, else
// ~/.cache/Corvane), created when missing; with a trailing "/".
std::string BackupFolder() {
    std::string cache = XdgUserFolder("XDG_CACHE_HOME", ".cache");
    (void)::mkdir(cache.c_str(), 0700);
    cache += "/Corvane";
    (void)::mkdir(cache.c_str(), 0700);
    return cache + "/";
}

// Copies `size` bytes from the start of one file to the start of another; the error number or 0.
int CopyStart(int from, int to, off_t size) {
    std::vector<char> buf(size_t{1} << 20);
    for (off_t at = 0; at < size;) {
        const size_t want = static_cast<size_t>(std::min<off_t>(size - at, static_cast<off_t>(buf.size())));
        const ssize_t n = ::pread(from, buf.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buf.data() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return w < 0 ? errno : EIO;
            done += w;
        }
        at += n;
    }
    return 0;
}

// Room for `size` bytes, taken before the first byte of the old text is overwritten, so that a full
// disk fails here. A file system that cannot reserve gets the bytes past the old end written as
// zeros instead, which takes the same room.
int Reserve(int fd, off_t old_size, off_t size) {
    if (size == 0) return 0;
    if (::fallocate(fd, 0, 0, size) == 0) return 0;
    if (errno != EOPNOTSUPP) return errno;
    const std::vector<char> zeros(size_t{1} << 16, '\0');
    for (off_t at = old_size; at < size;) {
        const ssize_t w = ::pwrite(fd, zeros.data(), static_cast<size_t>(std::min<off_t>(size - at, static_cast<off_t>(zeros.size()))), at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        at += w;
    }
    return 0;
}

// Writes the new text over the old one in the same file, so that it keeps its links, owner and
// attributes: the old bytes go to a backup in the user's cache folder first, then the new size is
// reserved, the text written and synced and the file cut to its length. On any failure the backup
// is written back; the message says whether that worked or where the old text is.
bool WriteInPlace(const std::string& native_path, const std::string& target, const std::function<bool(FileSink&)>& body,
                  std::string* error) {
    auto fail = [&](FileStep what, int err, const char* note = "") {
        if (error != nullptr) *error = FileErrorMessage(what, native_path, err) + cp932::FromUtf8(note);
        return false;
    };
    OwnFile file;
    file.kept = true;  // the user's file: closed, never removed
    file.fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (file.fd < 0) return fail(FileStep::Create, errno);
    struct stat old {};
    if (::fstat(file.fd, &old) != 0) return fail(FileStep::Create, errno);

    CountingSink measure;
    if (!body(measure)) return fail(FileStep::Write, EIO);

    const size_t slash = target.rfind('/');
    OwnFile backup;
    if (const int err = CreateOwnFile(BackupFolder(), target.substr(slash + 1, 200), ".bak", S_IRUSR | S_IWUSR, backup)) {
        return fail(FileStep::BackUp, err);
    }
    if (int err = CopyStart(file.fd, backup.fd, old.st_size); err != 0 || ::fsync(backup.fd) != 0) {
        return fail(FileStep::BackUp, err != 0 ? err : errno);
    }

    int err = Reserve(file.fd, old.st_size, measure.Size());
    if (err == 0 && ::lseek(file.fd, 0, SEEK_SET) != 0) err = errno;
    if (err == 0) {
        FdSink sink(file.fd);
        if (!body(sink) || !sink.Flush()) {
            err = sink.Error() != 0 ? sink.Error() : EIO;
        } else if (::ftruncate(file.fd, sink.Written()) != 0 || ::fsync(file.fd) != 0) {
            err = errno;
        }
    }
    if (err == 0) return true;  // the backup goes with `backup`

    // Put the old text back: its bytes, its length, synced.
    if (CopyStart(backup.fd, file.fd, old.st_size) == 0 && ::ftruncate(file.fd, old.st_size) == 0 && ::fsync(file.fd) == 0) {
        return fail(FileStep::Write, err, kOldTextPutBack);
    }
    backup.kept = true;
    if (error != nullptr) {
        *error = FileErrorMessage(FileStep::Write, native_path, err) + cp932::FromUtf8(kOldTextKeptIn) +
                 ShownPath(backup.path) + cp932::FromUtf8(kOldTextKeptEnd);
    }
    return false;
}

}  // namespace

bool SaveFileAtomic(const std::string& native_path, const SaveOptions& options,
                    const std::function<bool(FileSink&)>& body, std::string* error) {
    auto fail = [&](FileStep what, int err) {
        if (error != nullptr) *error = FileErrorMessage(what, native_path, err);
        return false;
    };
    if (native_path.empty()) return fail(FileStep::Create, ENOENT);
    if (native_path.back() == '/') return fail(FileStep::Create, EISDIR);
    const std::string target = FollowLinks(native_path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    bool writable = true;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return fail(FileStep::Create, EISDIR);
        if (!S_ISREG(old.st_mode)) return fail(FileStep::Create, kNotRegularFile);
        // Checked on the mode bits as well, since rights that ignore the mode would not stop a rename.
        writable = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(target.c_str(), W_OK) == 0;
        if (!options.replace_read_only && !writable) return fail(FileStep::Create, EACCES);
    }

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // A rename keeps the file what it was only when it is the file's one name and the new file can
    // take over its owner, group and attributes; otherwise the text is written in place (a file of
    // the program's own that is marked read-only has no other way than the rename).
    const bool in_place_possible = exists && writable;
    const bool rename_keeps = !exists || old.st_nlink <= 1;
    if (in_place_possible && (!rename_keeps || ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)) {
        return WriteInPlace(native_path, target, body, error);
    }

    OwnFile temp;
    // Cut, so that the temporary name stays within a name's length however long the target's is.
    // A new file takes the usual permissions under the umask; an existing one's are set below.
    if (const int err = CreateOwnFile(folder, "." + target.substr(folder.size(), 200), ".tmp",
                                      exists ? S_IRUSR | S_IWUSR : static_cast<mode_t>(options.new_file_mode), temp)) {
        if (in_place_possible && (err == EACCES || err == EPERM)) return WriteInPlace(native_path, target, body, error);
        return fail(FileStep::Create, err);
    }
    if (exists && !TakeOverIdentity(target, old, temp.fd)) {
        if (in_place_possible) {
            ::close(temp.fd);
            temp.fd = -1;
            ::unlink(temp.path.c_str());
            temp.path.clear();
            return WriteInPlace(native_path, target, body, error);
        }
        // A read-only file of the program's own keeps what the rename can give it.
        if (::fchmod(temp.fd, old.st_mode & 07777) != 0) return fail(FileStep::Create, errno);
    }

    FdSink sink(temp.fd);
    if (!body(sink) || !sink.Flush()) return fail(FileStep::Write, sink.Error() != 0 ? sink.Error() : EIO);
    if (::fsync(temp.fd) != 0) return fail(FileStep::Write, errno);
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0) return fail(FileStep::Write, errno);
    if (::rename(temp.path.c_str(), target.c_str()) != 0) return fail(FileStep::Write, errno);
    temp.kept = true;
    // The rename itself reaches the disk with the folder's sync; a failure there loses nothing.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool SaveFileAtomic(const std::string& native_path, const std::function<bool(FileSink&)>& body, std::string* error) {
    return SaveFileAtomic(native_path, SaveOptions{}, body, error);
}

bool SaveFileAtomic(const std::string& native_path, std::string_view bytes, std::string* error) {
    return SaveFileAtomic(native_path, SaveOptions{}, [bytes](FileSink& f) { return f.Write(bytes); }, error);
}

}  // namespace platform
