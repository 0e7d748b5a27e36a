// Fuzz target: the bitmap decoder alone, over any header and pixel bytes. The resource dialog hands
// it the bytes of a bitmap, icon or cursor resource as the file holds them; here every field of the
// header (sizes, bit count, compression, colour count, masks) comes from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "peview/resource_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    peview::TPicture picture;
    std::string error;
    const std::string_view dib(reinterpret_cast<const char*>(data), size);
    if (peview::DecodeDib(dib, &picture, &error)) {
        // The picture never holds more rows than the data, nor more pixels than its sides say.
        if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height))
            __builtin_trap();
        if (picture.Height > 0 && static_cast<size_t>(picture.Height) > size) __builtin_trap();
    }
    return 0;
}
