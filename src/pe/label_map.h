// The label map: 32-bit virtual addresses with names, in insertion order, found through a fixed
// open-addressing index of 65536 slots on the address's low 16 bits. Two maps live per loaded file:
// the user labels (saved as the label file beside the opened file) and the export names.
//
// Label file: one line per entry, CR LF ends; " %8.8X name" for a named entry, "/%8.8X" for an entry
// with an empty name. Reading takes only lines that begin with a blank.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace peview {

struct MapDB {
    std::string Name;
    int32_t Address = 0;
};

// The address index: 65536 slots, a key's probe sequence starting at its low 16 bits, slots never
// freed. Its answers follow from that: a key is found as long as it was inserted while a slot was
// free, and among equal keys the one inserted first is found (it sits earlier on the same probe
// sequence). The table gives exactly these answers through a hash map of first insertions, so a
// lookup stays constant-time however the low 16 bits of the addresses cluster.
class THashTable {
public:
    static constexpr int kSlots = 65536;

    static int Hash(int32_t key) { return static_cast<int>(static_cast<uint32_t>(key) & 0xFFFF); }
    // Takes a slot for the pair; nothing when all slots are used.
    void Insert(int32_t key, int32_t value);
    // The value of the first pair inserted with key; -1 when none.
    int32_t Find(int32_t key) const;
    void Clear();

private:
    std::unordered_map<int32_t, int32_t> first_;
    int used_ = 0;
};

// The outcome of reading or writing a label file; `error` names the path and the reason.
struct MapFileResult {
    bool ok = true;
    std::string error;
};

class TMap {
public:
    TMap() = default;
    TMap(const TMap&) = delete;
    TMap& operator=(const TMap&) = delete;

    void Clear();
    // Appends an entry (no duplicate check) and sets Modified.
    void Add(int32_t address, std::string name);
    // The name of the first entry added for the address.
    bool Find(int32_t address, std::string* name) const;
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t AddressAt(int32_t i) const { return items_[static_cast<size_t>(i)].Address; }
    const std::string& NameAt(int32_t i) const { return items_[static_cast<size_t>(i)].Name; }
    void Rename(int32_t i, std::string name);

    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Writes every entry to a temporary file beside `path` and renames it over `path`; the previous
    // file stays intact when anything fails. Modified is cleared only after a complete write.
    MapFileResult SaveToFile(const std::string& path);
    // Adds the entries of the file (the caller clears first). What was read before a failure stays;
    // Modified is cleared only after a complete read.
    MapFileResult LoadFromFile(const std::string& path);
    // The whole file's text, as SaveToFile writes it.
    std::string SaveToText() const;
    // Adds the entries of a label file's bytes; does not touch Modified.
    void LoadFromText(std::string_view text);
    // One line of a label file: " XXXXXXXX name"; other lines are ignored.
    void ParseLine(std::string_view line);
    static std::string TrimLeadingBlanks(std::string_view text);

private:
    void Append(int32_t address, std::string name);

    std::vector<MapDB> items_;
    THashTable index_;
    bool modified_ = false;
};

}  // namespace peview
