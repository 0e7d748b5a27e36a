#include "platform/byte_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr size_t kOwnAreaFrom = 4 << 20;  // smaller buffers are strings: a huge page would not fit
constexpr size_t kHugePage = 2 << 20;     // the size (and alignment) of a transparent huge page

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The system's page: what an own area's ends are rounded to.
size_t Page() {
    static const size_t page = [] {
        const long p = ::sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return page;
}

}  // namespace

ByteBuffer::~ByteBuffer() { Release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept { *this = std::move(other); }

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this == &other) return *this;
    Release();
    string_ = std::move(other.string_);
    other.string_.clear();
    area_ = std::exchange(other.area_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

void ByteBuffer::Release() {
    if (area_ != nullptr) ::munmap(area_, capacity_);
    area_ = nullptr;
    capacity_ = 0;
}

ByteBuffer ByteBuffer::WithRoom(size_t capacity, Pages pages) {
    ByteBuffer b;
    if (capacity >= kOwnAreaFrom) {
        // Mapped one huge page larger than needed, so that the area can start on a huge-page boundary
        // and every whole huge page of it can be a huge one; the unused ends go back at once. The area
        // ends at the page after its capacity, not at the next huge page: its last part, too short for
        // one, takes small pages, as a huge page there would be charged whole for the few bytes at its
        // start (a file's last megabyte on average).
        const size_t length = RoundUp(capacity, Page());
        void* const map = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            auto* const start = static_cast<char*>(map);
            auto* const aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
            if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
            const size_t tail = static_cast<size_t>(start + length + kHugePage - (aligned + length));
            if (tail > 0) ::munmap(aligned + length, tail);
            // advice only: without huge pages it still works, and a system that gives them to every
            // mapping is told not to here
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
            ::madvise(aligned, length, pages == Pages::Huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
            b.area_ = aligned;
            b.capacity_ = length;
            return b;
        }
    }
    b.string_.resize(capacity);
    return b;
}

void ByteBuffer::Append(std::string_view bytes) {
    if (bytes.size() > room()) {
        ByteBuffer grown = WithRoom(std::max(size_ + bytes.size(), 2 * size_));
        std::memcpy(grown.end(), data(), size_);
        grown.Fill(size_);
        std::memcpy(grown.end(), bytes.data(), bytes.size());
        grown.Fill(bytes.size());
        *this = std::move(grown);
        return;
    }
    if (!bytes.empty()) std::memcpy(end(), bytes.data(), bytes.size());
    Fill(bytes.size());
}

void ByteBuffer::Tighten() {
    if (area_ != nullptr) {
        const size_t keep = std::max(RoundUp(size_, Page()), Page());
        if (keep < capacity_ && ::munmap(area_ + keep, capacity_ - keep) == 0) capacity_ = keep;
        return;
    }
    if (string_.capacity() > size_ + size_ / 8 + 4096) {
        string_ = std::string(view());
    } else {
        string_.resize(size_);
    }
}

void ByteBuffer::MarkFree() {
    size_ = 0;
    if (area_ == nullptr) return;
#ifdef MADV_FREE
    ::madvise(area_, capacity_, MADV_FREE);  // advice only: a kernel without it keeps the pages charged
#endif
}

}  // namespace platform
