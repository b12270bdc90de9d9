// ListIdentity replies, as a scan receives them from any address on UDP (and over TCP): the whole
// message and its identity item. What is read must be what the bytes say: the identity written
// again as a canonical item reads back the same.
#include "CipEncode.h"
#include "cip/Decoders.h"

#include <cstdint>
#include <span>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (const auto id = cip::decodeListIdentityReply(bytes)) {
        // No reply that announces more than the client reads at all.
        fuzz::require(size >= cip::kEncapsulationHeaderSize &&
                      cip::kEncapsulationHeaderSize + size_t(data[2] | data[3] << 8) <= cip::kMaxEncapsulationMessage);
    }
    // The same bytes as the item's body (after its type and length).
    if (const auto id = cip::decodeIdentityItem(bytes)) {
        fuzz::require(id->productName.size() < size);
        const fuzz::Bytes item = fuzz::identityItem(*id);
        const auto again = cip::decodeIdentityItem(std::span<const uint8_t>(item).subspan(4));
        fuzz::require(again.has_value() && *again == *id);
    }
    return 0;
}
