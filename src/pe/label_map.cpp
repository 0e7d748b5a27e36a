/*
 * Keeps labels in a list that grows only at its end, with an index from each address to a list
 * position, and turns the list into label text and back. Both Add and the line parser store
 * entries through Append, but Add also marks the map modified. Lookups go through the index to the
 * list, so both must be cleared together.
 */
#include "pe/label_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_save.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text_model.h"

namespace peview {

// ---- THashTable

void THashTable::Insert(int32_t key, int32_t value) {
    if (used_ >= kSlots) return;
    // Duplicates use up a slot too, though try_emplace keeps the first value: after (5, 0) and (5,
    // 1), used_ is 2 and Find(5) gives 0.
    ++used_;
    first_.try_emplace(key, value);
}

int32_t THashTable::Find(int32_t key) const {
    const auto it = first_.find(key);
    return it == first_.end() ? -1 : it->second;
}

void THashTable::Clear() {
    first_.clear();
    used_ = 0;
}

// ---- TMap

void TMap::Clear() {
    items_.clear();
    index_.Clear();
    modified_ = false;
}

void TMap::Append(int32_t address, std::string name) {
    items_.push_back(MapDB{std::move(name), address});
    // The index stores the position, which stays valid because entries are never removed singly.
    // An entry added once the slots have run out is still listed and saved, but the index does not
    // know it.
    index_.Insert(address, static_cast<int32_t>(items_.size() - 1));
}

void TMap::Add(int32_t address, std::string name) {
    Append(address, std::move(name));
    modified_ = true;
}

bool TMap::Find(int32_t address, std::string* name) const {
    const int32_t i = index_.Find(address);
    if (i < 0) {
        if (name) name->clear();
        return false;
    }
    if (name) *name = items_[static_cast<size_t>(i)].Name;
    return true;
}

// The address stays the same, so the index needs no update. The caller must pass an i from 0 to
// Count() - 1; it is not checked.
void TMap::Rename(int32_t i, std::string name) {
    items_[static_cast<size_t>(i)].Name = std::move(name);
    modified_ = true;
}

std::string TMap::SaveToText() const {
    std::string text;
    text.reserve(items_.size() * 24);
    for (const auto& e : items_) {
        // Address 0x401000 named "start" gives " 00401000 start"; without a name it gives
        // "/00401000", which LoadFromText skips.
        text += e.Name.empty() ? platform::Format("/%8.8X", e.Address) : platform::Format(" %8.8X %s", e.Address, e.Name);
        text += "\r\n";
    }
    return text;
}

namespace {

MapFileResult Failure(platform::FileStep step, const std::string& path, int err) {
    return MapFileResult{false, platform::FileErrorMessage(step, path, err)};
}

}  // namespace

MapFileResult TMap::SaveToFile(const std::string& path) {
    // A label file has always been replaced even when marked read-only.
    platform::SaveOptions options;
    options.replace_read_only = true;
    MapFileResult r;
    const std::string text = SaveToText();
    r.ok = platform::SaveFileAtomic(path, options, [&text](platform::FileSink& f) { return f.Write(text); }, &r.error);
    if (r.ok) modified_ = false;
    return r;
}

MapFileResult TMap::LoadFromFile(const std::string& path) {
    // O_NONBLOCK: a named pipe in the label file's place must not wait for a writer; only a regular
    // file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Failure(platform::FileStep::Open, path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const MapFileResult r = Failure(platform::FileStep::Open, path, S_ISDIR(st.st_mode) ? EISDIR : platform::kNotRegularFile);
        ::close(fd);
        return r;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is built before the close, which could change errno.
            const MapFileResult r = Failure(platform::FileStep::Read, path, errno);
            ::close(fd);
            // Keeps only whole lines, since a cut last line could yield a shortened name: "ab\ncd"
            // is reduced to "ab\n".
            LoadFromText(text.substr(0, text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1));
            return r;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    LoadFromText(text);
    modified_ = false;
    return {};
}

void TMap::LoadFromText(std::string_view text) {
    for (const auto& line : platform::SplitAtAnyBreak(text))
        if (!line.empty() && line[0] == ' ') ParseLine(line);
}

void TMap::ParseLine(std::string_view line) {
    // Columns 2-9: the address as eight hexadecimal digits; column 10: a blank.
    if (line.size() < 10 || line[9] != ' ') return;
    uint32_t value = 0;
    for (size_t i = 1; i <= 8; ++i) {
        const char c = line[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return;
        // Eight digits of four bits fill the 32 bits exactly, so no digit is shifted out.
        value = value << 4 | digit;
    }
    // A line of just ten characters passes the length check and adds an entry with an empty name.
    Append(static_cast<int32_t>(value), TrimLeadingBlanks(line.substr(10, 255)));
}

std::string TMap::TrimLeadingBlanks(std::string_view text) {
    size_t p = 0;
    while (p < 255 && p < text.size() && text[p] == ' ') ++p;
    // A shorter text of blanks only becomes empty instead.
    if (p == 255) p = 0;  // all 255 positions blank: keep them
    return std::string(text.substr(p, 255));
}

}  // namespace peview
