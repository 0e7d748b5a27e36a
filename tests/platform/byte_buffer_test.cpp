#include "platform/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + i / 4093 + static_cast<size_t>(seed));
    return s;
}

// Filled through its room, grown by appends (across the size where a string gives way to an own area),
// cut, tightened and moved: the contents are always the bytes put in.
TEST(ByteBuffer, KeepsTheBytesPutIn) {
    for (const size_t room : {size_t{0}, size_t{100}, size_t{5} << 20}) {
        for (const auto pages : {ByteBuffer::Pages::Huge, ByteBuffer::Pages::Small}) {
            SCOPED_TRACE(testing::Message() << room << (pages == ByteBuffer::Pages::Huge ? " huge" : " small"));
            ByteBuffer b = ByteBuffer::WithRoom(room, pages);
            EXPECT_EQ(b.size(), 0u);
            ASSERT_GE(b.room(), room);
            std::string want = Pattern(room, 1);
            std::memcpy(b.end(), want.data(), want.size());
            b.Fill(want.size());
            EXPECT_EQ(b.view(), want);
            for (const size_t more : {size_t{1}, size_t{70'000}, size_t{3} << 20, size_t{9} << 20}) {
                const std::string piece = Pattern(more, static_cast<int>(more));
                b.Append(piece);
                want += piece;
            }
            EXPECT_EQ(b.view(), want);
            b.Truncate(want.size() - 5);
            want.resize(want.size() - 5);
            b.Tighten();
            EXPECT_EQ(b.view(), want);
            ByteBuffer moved = std::move(b);
            EXPECT_EQ(moved.view(), want);
            EXPECT_EQ(b.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from buffer is empty
            b = std::move(moved);
            EXPECT_EQ(b.view(), want);
        }
    }
    ByteBuffer adopted(std::string("short"));
    EXPECT_EQ(adopted.view(), "short");
    adopted.Append("er");
    EXPECT_EQ(adopted.view(), "shorter");
}

// A buffer marked free is empty and keeps its room, which takes and keeps new bytes as before, for an
// own area (whose pages the system may take back) and a string alike.
TEST(ByteBuffer, MarkedFreeIsEmptyWithItsRoom) {
    for (const size_t room : {size_t{100}, size_t{6} << 20}) {
        SCOPED_TRACE(room);
        ByteBuffer b = ByteBuffer::WithRoom(room);
        const std::string first = Pattern(room, 2);
        std::memcpy(b.end(), first.data(), first.size());
        b.Fill(first.size());
        const size_t capacity = b.size() + b.room();
        b.MarkFree();
        EXPECT_EQ(b.size(), 0u);
        EXPECT_EQ(b.room(), capacity);
        const std::string again = Pattern(room, 3);
        std::memcpy(b.end(), again.data(), again.size());
        b.Fill(again.size());
        EXPECT_EQ(b.view(), again);
    }
}

}  // namespace
}  // namespace platform
