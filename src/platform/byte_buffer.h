// A whole file's bytes, owned by one holder at a time, as a text model adopts them.
//
// A large buffer is an anonymous memory area of its own, asked for in huge pages and left unset
// until written: a std::string of a file's size would write every byte twice (cleared, then read
// into) and take a page fault every 4 KB. A small one, or a string handed over, is a std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class ByteBuffer {
public:
    ByteBuffer() = default;
    // Adopts the string's bytes as they are.
    ByteBuffer(std::string&& bytes) : string_(std::move(bytes)), size_(string_.size()) {}  // NOLINT(google-explicit-constructor)
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // How an own area is backed: huge pages fault in 512 times fewer steps, but a page once touched is
    // charged whole, so an area that is only partly written (a run's row entries) takes small ones.
    enum class Pages { Huge, Small };
    // Empty, with room for `capacity` bytes whose contents are unset.
    static ByteBuffer WithRoom(size_t capacity, Pages pages = Pages::Huge);

    const char* data() const { return area_ != nullptr ? area_ : string_.data(); }
    size_t size() const { return size_; }
    std::string_view view() const { return {data(), size_}; }
    // How many bytes can be written at end() before the buffer must grow.
    size_t room() const { return (area_ != nullptr ? capacity_ : string_.size()) - size_; }
    // Where the room starts. The first n bytes written there join the contents through Fill(n).
    char* end() { return (area_ != nullptr ? area_ : string_.data()) + size_; }
    void Fill(size_t n) { size_ += n; }
    // Keeps the first n bytes (n <= size()).
    void Truncate(size_t n) { size_ = n; }
    // Appends bytes, moving the contents to a larger area when they do not fit.
    void Append(std::string_view bytes);
    // Gives back room that is not worth keeping: an own area's pages past the contents; a
    // string's room, and its spare capacity when that is large (by copying to a tight string).
    void Tighten();
    // Empties the buffer and lets the system take back an own area's pages while the buffer is kept
    // for later use: they stay mapped, their contents unset (zero where the system took a page, old
    // bytes where not), so writing them again costs no more than fresh memory and, where the pages
    // were left, no fault. A string's room is heap memory and stays as it is.
    void MarkFree();

private:
    void Release();

    // Without an own area, string_ holds the contents in its first size_ bytes and the room after
    // them; an own area is a mapping of capacity_ bytes at area_.
    std::string string_;
    char* area_ = nullptr;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

}  // namespace platform
