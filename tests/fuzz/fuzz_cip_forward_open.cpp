// Replies to Forward_Open and Large_Forward_Open: the accepted reply with its connection IDs and
// intervals, and the refusal with its statuses. A reply is never both, an accepted one only comes
// with status 0, and its application reply lies within the bytes received.
#include "CipEncode.h"
#include "cip/Decoders.h"

#include <cstdint>
#include <span>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto reply = cip::decodeForwardOpenReply(std::span<const uint8_t>(data, size));
    if (!reply)
        return 0;
    fuzz::require(size >= 4);
    fuzz::require(!(reply->success && reply->failure));
    if (reply->success) {
        fuzz::require(reply->status.ok());
        // 26 bytes of fixed fields and the application reply, after the 4-byte reply header.
        fuzz::require(4 + 26 + reply->success->applicationReply.size() <= size);
    }
    if (reply->failure)
        fuzz::require(!reply->status.ok());
    return 0;
}
