// Class 1 packets on UDP 2222 (T->O data while listening): the sequenced address item and the
// connected data item with its sequence count. The data read lies within the packet, and no
// packet larger than the limit is read.
#include "CipEncode.h"
#include "cip/Decoders.h"

#include <cstdint>
#include <span>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto packet = cip::decodeIoPacket(std::span<const uint8_t>(data, size));
    if (!packet)
        return 0;
    fuzz::require(size <= cip::kMaxIoPacket);
    // Item count, the address item (4 + 8), the data item's type and length, the sequence count.
    fuzz::require(2 + 12 + 4 + 2 + packet->data.size() <= size);
    return 0;
}
