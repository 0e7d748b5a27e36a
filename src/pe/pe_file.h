// The loaded file and the access layer every PE reader goes through.
//
// `TFileBytes` holds the whole file in one buffer. Every read is by absolute file offset and is
// bounds-checked: bytes outside the file (a negative offset, or past the end) read as zeros, so a
// view that runs on past the end shows zeros, never stale values, and a walk that looks for a zero
// terminator ends by itself at the end of the file. Offsets are int64_t so that sums of 32-bit file
// values (PeOffset + 248 + 40 * i, DirOffset + RVA - DirRva, offset + size) never overflow.
//
// `TAccess` and `TImage` are the readers' common base: the shared file, the PE header offset, the
// NT headers and section headers read afresh on every call, and RvaToFileOffset, the one address
// translation of the viewer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace peview {

class TFileBytes {
public:
    TFileBytes() = default;
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    // Replaces the contents with the file's bytes. On failure returns false, sets `error`, and keeps
    // the previous contents.
    bool LoadFromFile(const std::string& path, std::string* error);
    void Assign(std::string_view bytes);

    int64_t Size() const { return size_; }
    const uint8_t* Data() const { return data_.get(); }
    bool Contains(int64_t offset) const { return offset >= 0 && offset < size_; }

    // Copies n bytes from offset into out; bytes outside the file become zeros. Returns the number of
    // bytes that came from the file.
    size_t Read(int64_t offset, void* out, size_t n) const;
    uint8_t Byte(int64_t offset) const { return Contains(offset) ? data_[static_cast<size_t>(offset)] : 0; }
    uint16_t Word(int64_t offset) const;
    uint32_t Dword(int64_t offset) const;
    // At most max bytes from offset, up to the first zero byte (or the end of the file).
    std::string CString(int64_t offset, size_t max) const;

private:
    std::unique_ptr<uint8_t[]> data_;
    int64_t size_ = 0;
};

// Little-endian fields out of a byte buffer (used on copies of headers).
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr int kNtHeadersSize = 248;  // signature, file header, 224-byte optional header
constexpr int kSectionHeaderSize = 40;
constexpr int kDosHeaderSize = 64;

struct DataDirectory {
    uint32_t VirtualAddress = 0;
    uint32_t Size = 0;
};

// The 248 bytes at the PE header offset, with the fields the viewer uses decoded.
struct NtHeaders {
    std::array<uint8_t, kNtHeadersSize> Raw{};

    uint16_t Machine() const { return GetU16(&Raw[4]); }
    uint16_t NumberOfSections() const { return GetU16(&Raw[6]); }
    uint32_t TimeDateStamp() const { return GetU32(&Raw[8]); }
    uint32_t PointerToSymbolTable() const { return GetU32(&Raw[12]); }
    uint32_t NumberOfSymbols() const { return GetU32(&Raw[16]); }
    uint16_t SizeOfOptionalHeader() const { return GetU16(&Raw[20]); }
    uint16_t Characteristics() const { return GetU16(&Raw[22]); }
    uint16_t Magic() const { return GetU16(&Raw[24]); }
    uint8_t MajorLinkerVersion() const { return Raw[26]; }
    uint8_t MinorLinkerVersion() const { return Raw[27]; }
    uint32_t SizeOfCode() const { return GetU32(&Raw[28]); }
    uint32_t SizeOfInitializedData() const { return GetU32(&Raw[32]); }
    uint32_t SizeOfUninitializedData() const { return GetU32(&Raw[36]); }
    uint32_t AddressOfEntryPoint() const { return GetU32(&Raw[40]); }
    uint32_t BaseOfCode() const { return GetU32(&Raw[44]); }
    uint32_t BaseOfData() const { return GetU32(&Raw[48]); }
    uint32_t ImageBase() const { return GetU32(&Raw[52]); }
    uint16_t Subsystem() const { return GetU16(&Raw[92]); }
    uint32_t NumberOfRvaAndSizes() const { return GetU32(&Raw[116]); }
    // i from 0 to 15
    DataDirectory Directory(int i) const {
        return {GetU32(&Raw[120 + 8 * i]), GetU32(&Raw[124 + 8 * i])};
    }
};

struct SectionHeader {
    std::array<uint8_t, kSectionHeaderSize> Raw{};

    // The 8 name bytes up to the first zero byte (all 8 when there is none).
    std::string Name() const;
    uint32_t VirtualSize() const { return GetU32(&Raw[8]); }
    uint32_t VirtualAddress() const { return GetU32(&Raw[12]); }
    uint32_t SizeOfRawData() const { return GetU32(&Raw[16]); }
    uint32_t PointerToRawData() const { return GetU32(&Raw[20]); }
    uint32_t PointerToRelocations() const { return GetU32(&Raw[24]); }
    uint32_t PointerToLinenumbers() const { return GetU32(&Raw[28]); }
    uint16_t NumberOfRelocations() const { return GetU16(&Raw[32]); }
    uint16_t NumberOfLinenumbers() const { return GetU16(&Raw[34]); }
    uint32_t Characteristics() const { return GetU32(&Raw[36]); }
};

// The opened file: its bytes, the DOS header and the two signatures the window decides on.
class TExe {
public:
    TExe() = default;
    virtual ~TExe() = default;
    TExe(const TExe&) = delete;
    TExe& operator=(const TExe&) = delete;

    // Reads the whole file and its DOS header. On failure returns false with `error` set; the
    // previous file then stays loaded with every field unchanged.
    virtual bool LoadFromFile(const std::string& path, std::string* error = nullptr);
    // The same from bytes in memory (tests, the fuzz target).
    void LoadFromBytes(std::string_view bytes);

    TFileBytes Stream;
    std::string Signature;  // "MZ" or empty
    std::string FileType;   // the two bytes at PeOffset; "PE" for a PE file
    int32_t PeOffset = 0;
    std::vector<std::string> DosDump;  // the lines of the DOS header view
    std::array<uint8_t, kDosHeaderSize> DosHeader{};

    bool IsPe() const { return Signature == "MZ" && FileType == "PE"; }

protected:
    void ReadDosHeader();
    void DumpDosHeader();
};

// The shared base of every reader: the loaded file and the PE header offset.
class TAccess {
public:
    virtual ~TAccess() = default;

    void Attach(const TFileBytes* stream, int32_t pe_offset) {
        Stream = stream;
        PeOffset = pe_offset;
    }

    NtHeaders ReadNtHeaders() const;
    int64_t PeFileOffset(int64_t x) const { return static_cast<int64_t>(PeOffset) + x; }  // SeekPe

    const TFileBytes* Stream = nullptr;  // shared, never owned
    int32_t PeOffset = 0;

protected:
    // Reads that treat a missing stream (never attached) as an empty file.
    const TFileBytes& File() const;
};

class TImage : public TAccess {
public:
    // Section header i (0-based) at PeOffset + 248 + 40 * i.
    SectionHeader ReadSectionHeader(int64_t i) const;
    // The file offset PeOffset + 248.
    int64_t SectionTableOffset() const { return PeFileOffset(kNtHeadersSize); }

    // The file offset of an RVA: the first section in table order whose raw data holds it gives
    // PointerToRawData + (rva - VirtualAddress), as the 32-bit value the viewer has always used;
    // 0 when no section holds it (callers take 0 or less as "not found"). `remaining` (when given)
    // receives the raw-data bytes from that offset to the section's end, and is left alone on 0.
    int32_t RvaToFileOffset(uint32_t rva, uint32_t* remaining = nullptr) const;
};

}  // namespace peview
