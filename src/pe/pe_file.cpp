/*
 * Holds a file's bytes in memory, reads the DOS header from them and translates RVAs to file
 * offsets. TExe fills its buffer first and then derives the signature, the PE header offset and
 * the dump lines from it. Readers built on TAccess borrow a buffer and an offset through Attach,
 * so that buffer must outlive their use of it. They keep no copy of the NT or section headers, so
 * each answer follows the bytes the buffer holds at that moment.
 */
#include "pe/pe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/format.h"

namespace peview {

using platform::Format;

// ---- TFileBytes

bool TFileBytes::LoadFromFile(const std::string& path, std::string* error) {
    // Reads errno when called, so the failing call's value must still be in place.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + path + ": " + std::strerror(errno);
        return false;
    };
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer; the fstat below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail("cannot open");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (errno == 0) errno = EINVAL;
        ::close(fd);
        return fail("cannot read");
    }
    const auto size = static_cast<size_t>(st.st_size);
    // An empty file still gets one byte, so data_ is not null after a successful load. The nothrow
    // form returns null for the check below instead of throwing.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!data) {  // a file larger than the memory we can have is a failed open, not a crash
        ::close(fd);
        errno = ENOMEM;
        return fail("cannot read");
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data.get() + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("cannot read");
        }
        if (got == 0) break;  // the file shrank while we read it: keep what is there
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    // The members change only here, after the last point of failure, which is what keeps the
    // previous contents on an error. The size is the count of bytes read, not the one fstat gave.
    data_ = std::move(data);
    size_ = static_cast<int64_t>(done);
    return true;
}

void TFileBytes::Assign(std::string_view bytes) {
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
    data_ = std::move(data);
    size_ = static_cast<int64_t>(bytes.size());
}

size_t TFileBytes::Read(int64_t offset, void* out, size_t n) const {
    auto* dst = static_cast<uint8_t*>(out);
    // Zeroing everything first means that the parts the copy below doesn't reach already hold
    // their result.
    std::memset(dst, 0, n);
    if (n == 0 || offset >= size_) return 0;
    int64_t from = offset;
    size_t skip = 0;
    if (from < 0) {
        if (from <= -static_cast<int64_t>(n)) return 0;
        // For offset -2 and n 4, skip is 2: the first two output bytes stay zero and the file's
        // first two bytes land behind them.
        skip = static_cast<size_t>(-from);
        from = 0;
    }
    const size_t avail = static_cast<size_t>(size_ - from);
    const size_t count = std::min(n - skip, avail);
    std::memcpy(dst + skip, data_.get() + from, count);
    return count;
}

uint16_t TFileBytes::Word(int64_t offset) const {
    if (offset >= 0 && offset <= size_ - 2) return GetU16(data_.get() + offset);
    uint8_t b[2];
    Read(offset, b, 2);
    return GetU16(b);
}

uint32_t TFileBytes::Dword(int64_t offset) const {
    // The limit is taken from size_ rather than added to offset, so a huge offset cannot overflow.
    // In a 5-byte file Dword(3) fails this test, and Read supplies bytes 3 and 4 as the low half
    // with zeros above.
    if (offset >= 0 && offset <= size_ - 4) return GetU32(data_.get() + offset);
    uint8_t b[4];
    Read(offset, b, 4);
    return GetU32(b);
}

std::string TFileBytes::CString(int64_t offset, size_t max) const {
    if (!Contains(offset)) return {};
    const auto* p = data_.get() + offset;
    // Limits the search to the bytes that exist, so a string without a terminator ends at max or
    // at the end of the file.
    const size_t avail = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(max), size_ - offset));
    const void* zero = std::memchr(p, 0, avail);
    const size_t len = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : avail;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// ---- headers

std::string SectionHeader::Name() const {
    size_t n = 0;
    while (n < 8 && Raw[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(Raw.data()), n);
}

// ---- TExe

bool TExe::LoadFromFile(const std::string& path, std::string* error) {
    // Returning before ReadDosHeader leaves the fields matching the bytes that are still loaded.
    if (!Stream.LoadFromFile(path, error)) return false;
    ReadDosHeader();
    return true;
}

void TExe::LoadFromBytes(std::string_view bytes) {
    Stream.Assign(bytes);
    ReadDosHeader();
}

// Resets the derived fields first, so that the early return for a file without "MZ" leaves nothing
// from the file before it and IsPe() is false.
void TExe::ReadDosHeader() {
    Signature.clear();
    FileType.clear();
    DosDump.clear();
    PeOffset = 0;
    Stream.Read(0, DosHeader.data(), DosHeader.size());
    if (Stream.Size() < 2 || DosHeader[0] != 'M' || DosHeader[1] != 'Z') return;
    Signature = "MZ";
    // The offset is the dword at bytes 60 to 63. A value of 0x80000000 or more turns negative, and
    // the Contains test below then leaves FileType empty.
    PeOffset = static_cast<int32_t>(GetU32(&DosHeader[60]));
    // Only bytes that exist count: a header offset at or past the end of the file gives no type.
    for (int64_t i = 0; i < 2; ++i) {
        const int64_t at = static_cast<int64_t>(PeOffset) + i;
        // An offset at the file's last byte gives a FileType of one character, which IsPe() does
        // not accept.
        if (!Stream.Contains(at)) break;
        FileType += static_cast<char>(Stream.Byte(at));
    }
    DumpDosHeader();
}

void TExe::DumpDosHeader() {
    struct Row {
        const char* label;
        int offset;
    };
    // Each label is padded to 13 characters, so that right-aligning it to 16 still lines up the
    // names on the left. The offsets are byte positions of 16-bit fields in DosHeader.
    static constexpr Row kRows[] = {
        {"fragment     ", 2},   // bytes on the last page
        {"pages        ", 4},   // pages in the file
        {"relocations  ", 6},   // relocation count
        {"reloc_size   ", 8},   // header size in paragraphs
        {"min_mem      ", 10},  // minimum extra paragraphs
        {"max_mem      ", 12},  // maximum extra paragraphs
        {"stackseg     ", 14},  // initial SS
        {"init_sp      ", 16},  // initial SP
        {"chack_sum    ", 18},  // checksum
        {"init_ip      ", 20},  // initial IP
        {"init_cs      ", 22},  // initial CS
        {"reloc_offset ", 24},  // relocation table offset
        {"overlay      ", 26},  // overlay number
    };
    DosDump.clear();
    DosDump.emplace_back("--- Dos Header ---  (00000000)");
    DosDump.push_back(Format("%16s : %2s", "mz           ", "MZ"));
    for (const auto& row : kRows) DosDump.push_back(Format("%16s : %x", row.label, GetU16(&DosHeader[row.offset])));
    DosDump.push_back(Format("%16s : %x", "Pe_header    ", PeOffset));
}

// ---- TAccess, TImage

const TFileBytes& TAccess::File() const {
    // One empty buffer shared by all unattached readers; its size is 0, so their header reads give
    // zeros and a section count of 0.
    static const TFileBytes kEmpty;
    return Stream ? *Stream : kEmpty;
}

NtHeaders TAccess::ReadNtHeaders() const {
    NtHeaders h;
    File().Read(PeFileOffset(0), h.Raw.data(), h.Raw.size());
    return h;
}

SectionHeader TImage::ReadSectionHeader(int64_t i) const {
    SectionHeader s;
    File().Read(PeFileOffset(kNtHeadersSize + kSectionHeaderSize * i), s.Raw.data(), s.Raw.size());
    return s;
}

int32_t TImage::RvaToFileOffset(uint32_t rva, uint32_t* remaining) const {
    const NtHeaders nt = ReadNtHeaders();
    // The count comes from the file and can be as high as 65535, so the loop also needs the
    // end-of-file stop below.
    const int n = nt.NumberOfSections();
    for (int i = 0; i < n; ++i) {
        // Headers past the end of the file read as zeros and hold nothing.
        if (PeFileOffset(kNtHeadersSize + int64_t{kSectionHeaderSize} * i) >= File().Size()) break;
        const SectionHeader s = ReadSectionHeader(i);
        // The subtraction wraps in 32 bits, and the cast makes an RVA a little below the section
        // negative, so the range test rejects it.
        const auto diff = static_cast<int32_t>(rva - s.VirtualAddress());
        const auto raw = static_cast<int32_t>(s.SizeOfRawData());
        // With VirtualAddress 0x2000, raw size 0x200 and raw pointer 0x600, RVA 0x2010 has diff
        // 0x10: the result is 0x610 and remaining is 0x1F0. The test uses the raw size, so an
        // address in a section's part beyond its raw data is not found there.
        if (diff >= 0 && diff < raw) {
            if (remaining) *remaining = s.SizeOfRawData() - static_cast<uint32_t>(diff);
            // The sum is not compared with the file size; reads through TFileBytes at an offset
            // past the end give zeros.
            return static_cast<int32_t>(s.PointerToRawData() + static_cast<uint32_t>(diff));
        }
    }
    return 0;
}

}  // namespace peview
