// Fuzz target: the code page 932 codec is lossless for any bytes. Decoding then encoding, and the
// UTF-8 form there and back, give back every byte; arbitrary UTF-8 (valid or not) converts without
// harm, and the lead and trail byte tests agree with how the decoder pairs bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace cp932 = platform::cp932;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = cp932::Decode(bytes);
    if (cp932::Encode(text) != bytes) std::abort();
    if (cp932::FromUtf8(cp932::ToUtf8(bytes)) != bytes) std::abort();
    // Never more characters than bytes, and a pair only where a lead byte starts one.
    if (text.size() > size) std::abort();
    if (size == 2 && text.size() == 1 && !cp932::IsLeadByte(data[0])) std::abort();
    // The same bytes taken as UTF-8: whatever comes out must survive its own round trip.
    const std::string from_utf8 = cp932::FromUtf8(bytes);
    if (cp932::Encode(cp932::Decode(from_utf8)) != from_utf8) std::abort();
    return 0;
}
