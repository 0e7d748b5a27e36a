// Saving a user's file so that no failure can lose it: the new bytes go to a temporary file beside the
// target, are synced to the disk and then renamed over the target in one step. Until that rename the
// old file is untouched, so a full disk, a size limit or a crash leaves it whole.
//
// The target keeps what the user gave it: its permissions (and, where allowed, owner and group) pass
// to the new file, and a symbolic link is followed, so the file it points at is replaced and the link
// stays a link. A file without write permission is not replaced: a rename would get round the
// protection that an in-place write meets.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Where a save's body writes its bytes (buffered; large pieces go straight through).
class FileSink {
public:
    virtual bool Write(std::string_view bytes) = 0;

protected:
    ~FileSink() = default;
};

struct SaveOptions {
    // Permissions of a file that does not exist yet (the umask applies).
    unsigned new_file_mode = 0666;
    // Replace a file without write permission too (files of the program's own, such as settings).
    bool replace_read_only = false;
};

// Saves what body writes to the native path. body returns false to give up (the old file stays); a
// failed write makes every later Write return false. On failure *error, when given, gets a message
// for the user naming the file and the reason.
bool SaveFileAtomic(const std::string& native_path, const std::function<bool(FileSink&)>& body,
                    std::string* error = nullptr);
bool SaveFileAtomic(const std::string& native_path, std::string_view bytes, std::string* error = nullptr);
bool SaveFileAtomic(const std::string& native_path, const SaveOptions& options,
                    const std::function<bool(FileSink&)>& body, std::string* error = nullptr);

}  // namespace platform
