// The current user's registry, as the settings classes of the three programs use it.
//
// A key ("\Software\Corvane\Quendrix30"; a leading "\" is optional) holds named values, each either a
// string or a 32-bit integer; a flag is an integer, 1 for true and 0 for false, and any non-zero
// integer reads as true. The two kinds are kept apart, so that reading tells a missing value from a
// value of the other kind, as the framework does:
// - ReadString of a missing value gives the empty string; of an integer value, a registry error.
// - ReadInteger and ReadBool of a missing value, or of a string value, give a registry error.
// The framework raises its registry error; here it comes back as the read's result.
//
// Storage (`RegistryStore`): the programs use one text file per key in the user's configuration folder
// (`FileRegistryStore`); tests use `MemoryRegistryStore`. Writes go to the open key in memory and reach
// the store, all at once, when the key is closed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// A key's values by name: a string (code page 932 bytes) or an integer.
using RegistryValue = std::variant<std::string, int32_t>;
using RegistryValues = std::map<std::string, RegistryValue>;

class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    // The key's values; nothing when the key does not exist or cannot be read.
    virtual std::optional<RegistryValues> Load(const std::string& key) = 0;
    // Whether the key exists, readable or not.
    virtual bool Exists(const std::string& key) = 0;
    // Creates or replaces the key with these values; false when that failed.
    virtual bool Save(const std::string& key, const RegistryValues& values) = 0;
};

// Keys in memory, for tests. `refused` keys can be neither opened nor created.
class MemoryRegistryStore final : public RegistryStore {
public:
    std::optional<RegistryValues> Load(const std::string& key) override;
    bool Exists(const std::string& key) override;
    bool Save(const std::string& key, const RegistryValues& values) override;

    std::map<std::string, RegistryValues> keys;  // by normalised key ("Software\Corvane\Scrivant")
    std::set<std::string> refused;
};

// One text file per key below a folder: the key "Software\Corvane\Quendrix30" is the file
// "<folder>/Corvane/Quendrix30.reg" (a leading "Software" is left out). Every save writes a temporary
// file beside the key's file and renames it over the old one, so a crash never leaves half a file.
//
// File form, one value a line: `Name:string=text` or `Name:integer=123`. Bytes below 0x20, 0x7F and
// "%" are written as "%" and two hex digits (in names also ":" and "="); the rest of a string is
// written as UTF-8, with bytes that have no character of their own as private-use characters, so
// every byte string comes back unchanged. Lines that do not parse are passed over.
class FileRegistryStore final : public RegistryStore {
public:
    explicit FileRegistryStore(std::string folder);

    std::optional<RegistryValues> Load(const std::string& key) override;
    bool Exists(const std::string& key) override;
    bool Save(const std::string& key, const RegistryValues& values) override;

    // The file that holds a key; empty when the key's name cannot be a file name.
    std::string KeyFile(const std::string& key) const;

    // $XDG_CONFIG_HOME when set to an absolute folder, else ~/.config.
    static std::string DefaultFolder();

    // The text form of a key's values, and back.
    static std::string Serialize(const std::string& key, const RegistryValues& values);
    static RegistryValues Parse(std::string_view text);

private:
    std::string folder_;
};

// The store that the programs use: a FileRegistryStore on DefaultFolder().
RegistryStore& CurrentUserRegistry();

// The outcome of a read: the value, or the framework's registry error.
template <class T>
struct RegistryRead {
    enum class Error { None, Missing, WrongType };

    T value{};
    Error error = Error::None;
    std::string message;  // the error as the user is shown it (code page 932)

    bool ok() const { return error == Error::None; }
    explicit operator bool() const { return ok(); }
};

// A registry accessor on the current user's hive, with at most one open key.
class Registry {
public:
    explicit Registry(RegistryStore& store = CurrentUserRegistry());
    ~Registry();  // closes the key, writing what was changed
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens a key for reading and writing; a missing key is created (on close) when can_create is set.
    bool OpenKey(std::string_view key, bool can_create);
    // Opens an existing key for reading only.
    bool OpenKeyReadOnly(std::string_view key);
    // Closes the key; values written since it was opened are saved. False when that save failed.
    bool CloseKey();
    bool HasOpenKey() const { return open_; }

    bool ValueExists(std::string_view name) const;
    RegistryRead<std::string> ReadString(std::string_view name) const;
    RegistryRead<int32_t> ReadInteger(std::string_view name) const;
    RegistryRead<bool> ReadBool(std::string_view name) const;

    // False when no key is open for writing.
    bool WriteString(std::string_view name, std::string_view value);
    bool WriteInteger(std::string_view name, int32_t value);
    bool WriteBool(std::string_view name, bool value);

    // "\Software\Corvane\X" and "Software\Corvane\X\" name the same key "Software\Corvane\X".
    static std::string NormalizeKey(std::string_view key);

private:
    bool Write(std::string_view name, RegistryValue value);

    RegistryStore& store_;
    std::string key_;
    RegistryValues values_;
    bool open_ = false;
    bool writable_ = false;
    bool dirty_ = false;
};

}  // namespace platform
