// Builds PE32 files for the tests: chosen headers and sections, and the bytes of export, import,
// base relocation and resource directories placed at a given RVA.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace petest {

// Little-endian byte writer.
class Bytes {
public:
    Bytes& U8(uint8_t v) { s += static_cast<char>(v); return *this; }
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& Str(const std::string& t) { s += t; return *this; }
    Bytes& Zeros(size_t n) { s.append(n, '\0'); return *this; }
    // Pads with zeros up to offset `at`, which must not lie behind the end already written.
    Bytes& To(size_t at) {
        if (at < s.size()) throw std::logic_error("Bytes::To: already past " + std::to_string(at));
        s.resize(at, '\0');
        return *this;
    }
    Bytes& Align(size_t a) { while (s.size() % a) s += '\0'; return *this; }
    size_t size() const { return s.size(); }
    void Put32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i)); }
    std::string s;
};

struct Section {
    Section(std::string n, uint32_t va, uint32_t vsize, std::string bytes, uint32_t flags = 0x40000040)
        : name(std::move(n)), virtual_address(va), virtual_size(vsize), data(std::move(bytes)), characteristics(flags) {}

    std::string name;           // up to 8 bytes
    uint32_t virtual_address = 0;
    uint32_t virtual_size = 0;  // 0: the data's size
    std::string data;           // the raw data
    uint32_t characteristics = 0x40000040;
    std::optional<uint32_t> pointer_to_raw_data;  // default: placed after the previous section
    std::optional<uint32_t> size_of_raw_data;     // default: data's size rounded up to 0x200
};

struct PeFile {
    int32_t pe_offset = 0x80;
    uint16_t machine = 0x14C;
    uint32_t time_date_stamp = 0x5F5E1000;
    uint16_t characteristics = 0x0102;
    uint16_t size_of_optional_header = 224;
    std::optional<uint16_t> number_of_sections;  // default: sections.size()
    uint16_t magic = 0x10B;
    uint8_t linker_major = 6, linker_minor = 0;
    uint32_t size_of_code = 0x1000;
    uint32_t entry_point = 0x1000;
    uint32_t base_of_code = 0x1000;
    uint32_t base_of_data = 0x2000;
    uint32_t image_base = 0x400000;
    uint16_t subsystem = 2;
    uint32_t number_of_rva_and_sizes = 16;
    std::array<std::array<uint32_t, 2>, 16> directories{};  // VirtualAddress, Size
    std::vector<Section> sections;
    uint16_t dos_relocations = 0;

    void SetDirectory(int i, uint32_t rva, uint32_t size) { directories[static_cast<size_t>(i)] = {rva, size}; }
    std::string Build() const;
};

// ---- export directory
struct ExportName {
    std::string name;
    uint16_t ordinal_index;  // index into the function table
};
// The directory, then the function, name and ordinal tables and the strings, at `rva`. A function
// RVA may point at a forwarder string placed with `forwarders` (RVA filled in by index: a function
// entry of 0xF0000000 + k points at forwarder k).
std::string BuildExports(uint32_t rva, const std::string& dll, uint32_t base, std::vector<uint32_t> functions,
                         const std::vector<ExportName>& names, const std::vector<std::string>& forwarders = {},
                         uint32_t stamp = 0);

// ---- import directory
struct ImportFunction {
    bool by_ordinal = false;
    uint16_t ordinal = 0;
    uint16_t hint = 0;
    std::string name;
};
struct ImportDll {
    std::string name;
    std::vector<ImportFunction> functions;
    bool lookup_table = true;  // false: only the address table (OriginalFirstThunk 0)
};
struct ImportLayout {
    std::string bytes;
    std::vector<uint32_t> iat_rva;  // per DLL: the RVA of its address table
};
ImportLayout BuildImports(uint32_t rva, const std::vector<ImportDll>& dlls);

// ---- base relocations
struct RelocBlock {
    uint32_t page;
    std::vector<uint16_t> entries;
};
std::string BuildRelocations(const std::vector<RelocBlock>& blocks);

// ---- resources
struct ResDir;
struct ResEntry {
    std::optional<std::u16string> name;  // a named entry, else id
    uint32_t id = 0;
    std::shared_ptr<ResDir> dir;  // a subdirectory, else data
    std::string data;
};
struct ResDir {
    uint32_t stamp = 0;
    uint16_t major = 4, minor = 0;
    std::vector<ResEntry> entries;  // named entries must come first
};
std::shared_ptr<ResDir> Dir(std::vector<ResEntry> entries);
ResEntry Named(std::u16string name, std::shared_ptr<ResDir> dir);
ResEntry Id(uint32_t id, std::shared_ptr<ResDir> dir);
ResEntry IdData(uint32_t id, std::string data);
// The tree at `rva`: directories, then names, then data entries and data.
std::string BuildResources(uint32_t rva, const ResDir& root);

}  // namespace petest
