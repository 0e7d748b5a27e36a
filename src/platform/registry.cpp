/*
 * Keeps registry-like settings, one set of named string and integer values per key, in a store
 * that is either memory or a folder of text files. Registry loads a whole key on opening, reads
 * and writes only its copy in memory, and hands the full set back to the store in CloseKey, if
 * something changed. The file store maps the key to a path with KeyFile and turns values into
 * lines and back with Serialize and Parse, which rely on Escape and Unescape being exact
 * opposites. Opening another key or destroying the Registry also closes, and so saves, the current
 * one.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/cp932.h"
#include "platform/file_save.h"
#include "platform/paths.h"

namespace platform {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Escapes the bytes that would break the line form; `extra` names further bytes to escape.
std::string Escape(std::string_view s, std::string_view extra) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // '%' is escaped too, or a value holding the text "%41" would come back as "A". With ":="
        // as `extra`, the name "a=b" is written as "a%3Db".
        if (b < 0x20 || b == 0x7F || ch == '%' || extra.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    // None of the escaped bytes can be the second byte of a double-byte character, so escaping never
    // splits one and the UTF-8 form below keeps every other byte as it is.
    return cp932::ToUtf8(out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(std::string_view utf8) {
    // Escape works on code page 932 bytes and converts afterwards, so the way back converts first
    // and undoes the escapes second. An escape then stands for the same single byte on both sides.
    const std::string s = cp932::FromUtf8(utf8);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) << 4 | HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool ParseInt32(std::string_view s, int32_t& out) {
    // Eleven characters are enough for "-2147483648", and the limit keeps the sum below far from
    // overflowing 64 bits.
    if (s.empty() || s.size() > 11) return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
        if (s.size() == 1) return false;
    }
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    // The range is checked after the sign is applied, so "-2147483648" passes while "2147483648"
    // is refused.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

std::vector<std::string> SplitKey(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" lets a key ending in a backslash produce a last empty part, and an empty key one
    // empty part. KeyFile refuses both because of it.
    while (start <= key.size()) {
        const size_t end = std::min(key.find('\\', start), key.size());
        parts.emplace_back(key.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool EqualsAsciiCaseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MemoryRegistryStore

std::optional<RegistryValues> MemoryRegistryStore::Load(const std::string& key) {
    // A refused key fails to load and to save yet counts as existing, the case in which OpenKey
    // must not create a new key.
    if (refused.count(key)) return std::nullopt;
    const auto it = keys.find(key);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

bool MemoryRegistryStore::Exists(const std::string& key) {
    return keys.count(key) != 0 || refused.count(key) != 0;
}

bool MemoryRegistryStore::Save(const std::string& key, const RegistryValues& values) {
    if (refused.count(key)) return false;
    keys[key] = values;
    return true;
}

// ---------------------------------------------------------------------------------------------
// FileRegistryStore

FileRegistryStore::FileRegistryStore(std::string folder) : folder_(std::move(folder)) {}

std::string FileRegistryStore::DefaultFolder() { return XdgUserFolder("XDG_CONFIG_HOME", ".config"); }

std::string FileRegistryStore::KeyFile(const std::string& key) const {
    std::vector<std::string> parts = SplitKey(key);
    // "Software\Demo\View" becomes "Demo/View.reg" below the folder, with "software" in any ASCII
    // case. A key that is only "Software" keeps its name, since nothing would be left otherwise.
    if (parts.size() > 1 && EqualsAsciiCaseless(parts[0], "Software")) parts.erase(parts.begin());
    std::string path = folder_;
    for (const std::string& part : parts) {
        // A key name is never a way out of the folder or into another file's name.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
            part.find('\0') != std::string::npos) {
            // The empty path is the sign of refusal that Load, Exists and Save each test before
            // touching the disk.
            return {};
        }
        path += '/';
        path += part;
    }
    return path + ".reg";
}

std::string FileRegistryStore::Serialize(const std::string& key, const RegistryValues& values) {
    std::string out = "# Registry key " + Escape(key, "") + " of the current user\n";
    for (const auto& [name, value] : values) {
        // Names escape ':' and '=' because Parse splits at them. Data runs to the end of the line,
        // so it needs only the basic escapes. The name "Left" with the value 40 gives
        // "Left:integer=40".
        out += Escape(name, ":=");
        if (const auto* s = std::get_if<std::string>(&value)) {
            out += ":string=";
            out += Escape(*s, "");
        } else {
            out += ":integer=";
            out += std::to_string(std::get<int32_t>(value));
        }
        out += '\n';
    }
    return out;
}

RegistryValues FileRegistryStore::Parse(std::string_view text) {
    RegistryValues values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        // The first '=' ends the name and type, as a name has its own escaped. "Path:string=a=b"
        // splits into "Path:string" and "a=b".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view left = line.substr(0, eq);
        const std::string_view data = line.substr(eq + 1);
        // The type follows the last ':'. Lines without a type or a name are skipped, as are
        // unknown types and bad integers below, so one damaged line does not cost the rest. If a
        // name occurs twice, the later line wins.
        const size_t colon = left.rfind(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        const std::string name = Unescape(left.substr(0, colon));
        const std::string_view type = left.substr(colon + 1);
        if (type == "string") {
            values[name] = Unescape(data);
        } else if (type == "integer") {
            int32_t v;
            if (ParseInt32(data, v)) values[name] = v;
        }
    }
    return values;
}

// Nothing is returned both for a key that is absent and for one that cannot be read; OpenKey asks
// Exists to tell them apart.
std::optional<RegistryValues> FileRegistryStore::Load(const std::string& key) {
    const std::string path = KeyFile(key);
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return Parse(text);
}

bool FileRegistryStore::Exists(const std::string& key) {
    const std::string path = KeyFile(key);
    std::error_code ec;
    // The entry itself is examined, not what a link points to. A dangling link or a folder of this
    // name therefore counts as existing although Load refuses it, and OpenKey will not create a
    // key over it.
    return !path.empty() && std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

bool FileRegistryStore::Save(const std::string& key, const RegistryValues& values) {
    const std::string path = KeyFile(key);
    if (path.empty()) return false;
    std::error_code ec;
    // Keys nest as folders, so the parents must exist before the file is written. Folders already
    // there are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return false;

    // Settings are the program's own file: readable by the user alone, and replaced even when marked
    // read-only, as before.
    SaveOptions options;
    options.new_file_mode = 0600;
    options.replace_read_only = true;
    const std::string text = Serialize(key, values);
    return SaveFileAtomic(path, options, [&text](FileSink& f) { return f.Write(text); });
}

RegistryStore& CurrentUserRegistry() {
    // Built on the first call and shared by all callers afterwards, so the folder is settled at
    // that moment.
    static FileRegistryStore store(FileRegistryStore::DefaultFolder());
    return store;
}

// ---------------------------------------------------------------------------------------------
// Registry

Registry::Registry(RegistryStore& store) : store_(store) {}

// Saves pending changes but drops the result; call CloseKey first where a failed save matters. The
// store is held by reference and must still be alive here.
Registry::~Registry() { CloseKey(); }

// "\Software\Demo\" and "Software\Demo" name the same key. A key of backslashes alone becomes
// empty, which both open methods refuse.
std::string Registry::NormalizeKey(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return std::string(key);
}

bool Registry::OpenKey(std::string_view key, bool can_create) {
    // The previous key is saved and closed before the new name is even checked, so after a failed
    // open no key is open.
    CloseKey();
    const std::string name = NormalizeKey(key);
    if (name.empty()) return false;
    std::optional<RegistryValues> values = store_.Load(name);
    if (!values) {
        // A key that exists but cannot be read is refused, never replaced by an empty one.
        if (!can_create || store_.Exists(name)) return false;
        values.emplace();
        // Without this mark, CloseKey would see nothing to save and the new key would never reach
        // the store.
        dirty_ = true;  // a created key exists from now on, even with no values
    }
    key_ = name;
    values_ = std::move(*values);
    open_ = true;
    writable_ = true;
    return true;
}

bool Registry::OpenKeyReadOnly(std::string_view key) {
    CloseKey();
    const std::string name = NormalizeKey(key);
    if (name.empty()) return false;
    std::optional<RegistryValues> values = store_.Load(name);
    if (!values) return false;
    key_ = name;
    values_ = std::move(*values);
    open_ = true;
    // With this false, Write refuses and CloseKey never saves, so a key opened this way leaves the
    // store unchanged.
    writable_ = false;
    return true;
}

bool Registry::CloseKey() {
    bool ok = true;
    // Closing with nothing to save counts as success. The state is reset below whatever the
    // outcome, so a false result is the only sign of a failed save.
    if (open_ && writable_ && dirty_) ok = store_.Save(key_, values_);
    open_ = writable_ = dirty_ = false;
    key_.clear();
    values_.clear();
    return ok;
}

namespace {

// The errors of a value read, shown to the user in the error box (UTF-8, after the value's name).
constexpr const char* kWrongType = " の型が正しくありません。";  // a value of another type
constexpr const char* kMissing = " を読み取れません。";          // no such value

std::string ValueMessage(std::string_view name, const char* what) {
    // The name is already in the registry's byte form, so only the literals are converted from
    // UTF-8; converting the joined text would garble the name.
    return cp932::FromUtf8("設定値 '") + std::string(name) + "'" + cp932::FromUtf8(what);
}

}  // namespace

bool Registry::ValueExists(std::string_view name) const {
    return open_ && values_.count(std::string(name)) != 0;
}

RegistryRead<std::string> Registry::ReadString(std::string_view name) const {
    RegistryRead<std::string> r;
    // A closed key is treated like one without values: this gives an empty string and no error,
    // whereas ReadInteger reports the value as missing.
    const auto it = open_ ? values_.find(std::string(name)) : values_.end();
    if (it == values_.end()) return r;  // a missing string reads as empty
    if (const auto* s = std::get_if<std::string>(&it->second)) {
        r.value = *s;
    } else {
        r.error = RegistryRead<std::string>::Error::WrongType;
        r.message = ValueMessage(name, kWrongType);
    }
    return r;
}

RegistryRead<int32_t> Registry::ReadInteger(std::string_view name) const {
    RegistryRead<int32_t> r;
    const auto it = open_ ? values_.find(std::string(name)) : values_.end();
    if (it == values_.end()) {
        r.error = RegistryRead<int32_t>::Error::Missing;
        r.message = ValueMessage(name, kMissing);
    } else if (const auto* v = std::get_if<int32_t>(&it->second)) {
        r.value = *v;
    } else {
        r.error = RegistryRead<int32_t>::Error::WrongType;
        r.message = ValueMessage(name, kWrongType);
    }
    return r;
}

RegistryRead<bool> Registry::ReadBool(std::string_view name) const {
    const RegistryRead<int32_t> i = ReadInteger(name);
    RegistryRead<bool> r;
    // Any number other than zero is true, so a stored 2 reads as true as well.
    r.value = i.value != 0;
    // Both enumerations come from the same template, so their values correspond and the cast keeps
    // the meaning.
    r.error = static_cast<RegistryRead<bool>::Error>(i.error);
    r.message = i.message;
    return r;
}

// Changes only the copy in memory; the store sees it when the key is closed. A value of the same
// name is replaced even if its type differs.
bool Registry::Write(std::string_view name, RegistryValue value) {
    if (!open_ || !writable_) return false;
    values_[std::string(name)] = std::move(value);
    dirty_ = true;
    return true;
}

bool Registry::WriteString(std::string_view name, std::string_view value) {
    return Write(name, std::string(value));
}

bool Registry::WriteInteger(std::string_view name, int32_t value) { return Write(name, value); }

// Stored as the integer 1 or 0, the form that ReadBool expects when it goes through ReadInteger.
bool Registry::WriteBool(std::string_view name, bool value) { return Write(name, value ? 1 : 0); }

}  // namespace platform
