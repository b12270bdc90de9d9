// The image decoder on any bytes: problems are reported, never a crash.
#include "image/ImageDecoder.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qx::DecodedImage d = qx::decodeImage(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)d.valid();
    return 0;
}
