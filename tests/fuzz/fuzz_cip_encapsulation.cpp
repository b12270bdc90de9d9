// The encapsulation layer of every reply that arrives on TCP or UDP port 44818: the 24-byte
// header, the common packet format items after it, a SendRRData reply's data and the socket
// address items. Beyond not crashing: the header is read only from 24 bytes and more, its fields
// stand where the protocol puts them, and an item list that is accepted fills its bytes exactly.
#include "CipEncode.h"
#include "cip/Decoders.h"

#include <cstdint>
#include <span>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto header = cip::decodeEncapsulationHeader(bytes);
    fuzz::require(header.has_value() == (size >= cip::kEncapsulationHeaderSize));
    if (header) {
        fuzz::require(header->command == uint16_t(data[0] | data[1] << 8));
        fuzz::require(header->length == uint16_t(data[2] | data[3] << 8));
    }
    const std::span<const uint8_t> body =
        size >= cip::kEncapsulationHeaderSize ? bytes.subspan(cip::kEncapsulationHeaderSize) : bytes;

    if (const auto items = cip::decodeCpf(body)) {
        fuzz::require(items->size() <= cip::kMaxCpfItems);
        size_t used = 2;
        for (const cip::CpfItem& item : *items) {
            used += 4 + item.data.size();
            if (item.type == cip::kItemSockaddrOT || item.type == cip::kItemSockaddrTO)
                (void)cip::decodeSockaddr(item.data);
            if (item.type == cip::kItemListIdentity)
                (void)cip::decodeIdentityItem(item.data);
        }
        fuzz::require(used == body.size());
    }

    // The data of a SendRRData reply: interface handle, time-out, items.
    if (const auto rr = cip::decodeSendRRDataReply(body)) {
        fuzz::require(rr->unconnectedData.size() + 6 + 2 <= body.size());
        (void)cip::decodeMessageRouterReply(rr->unconnectedData);
    }
    (void)cip::decodeSockaddr(bytes);
    return 0;
}
