// Saving a user's file so that no failure can lose it and the file stays what it was.
//
// As a rule the new bytes go to a temporary file beside the target, are synced to the disk and then
// renamed over the target in one step; until that rename the old file is untouched, so a full disk, a
// size limit or a crash leaves it whole. The new file takes over what the user gave the old one: its
// owner and group, permissions, access control list and every extended attribute.
//
// Where a rename would change what the file is, the text is written into the file itself: when the
// folder cannot be written (a shared document in a read-only folder), when the file has more than
// one name (hard links, which would keep the old text), or when the new file cannot take over the
// owner, group or an attribute. Then the old bytes are first copied to a backup in the user's cache
// folder ($XDG_CACHE_HOME/Corvane, else ~/.cache/Corvane), the new size is reserved (so that a full
// disk fails before a byte is overwritten), the text is written and synced and the file cut to its
// length. On any failure the backup is written back and the message says so (or, should that fail
// too, where the backup is kept); after a save the backup is removed.
//
// A symbolic link is followed, so the file it points at is saved and the link stays a link. A file
// without write permission is not replaced: a rename would get round the protection that an
// in-place write meets.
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
// failed write makes every later Write return false. A write in place calls body twice, first only
// to measure the text, so body must give the same bytes each time. On failure *error, when given,
// gets a message for the user naming the file and the reason.
bool SaveFileAtomic(const std::string& native_path, const std::function<bool(FileSink&)>& body,
                    std::string* error = nullptr);
bool SaveFileAtomic(const std::string& native_path, std::string_view bytes, std::string* error = nullptr);
bool SaveFileAtomic(const std::string& native_path, const SaveOptions& options,
                    const std::function<bool(FileSink&)>& body, std::string* error = nullptr);

}  // namespace platform
