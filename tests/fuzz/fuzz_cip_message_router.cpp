// Message Router replies (the unconnected data of SendRRData): service, status with its
// additional words, data; and the assembly size a Get_Attribute_Single answers. A reply that is
// read writes back to the very bytes it came from.
#include "CipEncode.h"
#include "cip/Decoders.h"

#include <algorithm>
#include <cstdint>
#include <span>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto reply = cip::decodeMessageRouterReply(bytes);
    if (!reply)
        return 0;
    fuzz::require(size >= 4 && (data[0] & 0x80) != 0);
    fuzz::require(reply->service == (data[0] & 0x7F));
    const fuzz::Bytes written = fuzz::messageRouterReply(reply->service, reply->status, reply->data);
    // The reserved byte is not kept; everything else is.
    fuzz::require(written.size() == size && written[0] == data[0] &&
                  std::equal(written.begin() + 2, written.end(), bytes.begin() + 2));
    if (const auto assemblySize = cip::decodeAssemblySize(reply->data))
        fuzz::require(reply->data.size() >= 2 && *assemblySize == uint16_t(reply->data[0] | reply->data[1] << 8));
    return 0;
}
