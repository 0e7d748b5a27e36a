#include "platform/file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/paths.h"

namespace platform {
namespace {

constexpr const char* kCannotCreate = "Cannot create file";
constexpr const char* kWriteError = "Write error on file";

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
        }
        return true;
    }

    int fd_;
    int err_ = 0;
    std::string buffer_;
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

// Removes the temporary file unless the save went through.
struct TempFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!kept && !path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

bool SaveFileAtomic(const std::string& native_path, const SaveOptions& options,
                    const std::function<bool(FileSink&)>& body, std::string* error) {
    auto fail = [&](const char* what, int err) {
        if (error != nullptr) *error = FileErrorMessage(what, native_path, err);
        return false;
    };
    if (native_path.empty()) return fail(kCannotCreate, ENOENT);
    if (native_path.back() == '/') return fail(kCannotCreate, EISDIR);
    const std::string target = FollowLinks(native_path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return fail(kCannotCreate, EISDIR);
        if (!S_ISREG(old.st_mode)) return fail(kCannotCreate, EINVAL);
        // Checked on the mode bits as well, since rights that ignore the mode would not stop a rename.
        if (!options.replace_read_only &&
            ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)) {
            return fail(kCannotCreate, EACCES);
        }
    }

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Cut, so that the temporary name stays within a name's length however long the target's is.
    const std::string name = target.substr(folder.size(), 200);
    TempFile temp;
    for (int attempt = 0; attempt < 100 && temp.fd < 0; ++attempt) {
        temp.path = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        // A new file takes the usual permissions under the umask; an existing one's are set below.
        temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         exists ? S_IRUSR | S_IWUSR : static_cast<mode_t>(options.new_file_mode));
        if (temp.fd < 0 && errno != EEXIST) {
            const int err = errno;
            temp.path.clear();  // not ours to remove
            return fail(kCannotCreate, err);
        }
    }
    if (temp.fd < 0) {
        temp.path.clear();
        return fail(kCannotCreate, EEXIST);
    }
    if (exists) {
        // Owner and group where the rights allow it (first, since a change of owner clears set-id bits).
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(temp.fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(temp.fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(temp.fd, old.st_mode & 07777) != 0) return fail(kCannotCreate, errno);
    }

    FdSink sink(temp.fd);
    if (!body(sink) || !sink.Flush()) return fail(kWriteError, sink.Error() != 0 ? sink.Error() : EIO);
    if (::fsync(temp.fd) != 0) return fail(kWriteError, errno);
    const int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0) return fail(kWriteError, errno);
    if (::rename(temp.path.c_str(), target.c_str()) != 0) return fail(kWriteError, errno);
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
