// The reply data of Get_Attributes_All of the Identity object, as verify reads it from the device
// of a row: the attributes read back the same once written in their canonical order.
#include "CipEncode.h"
#include "cip/Decoders.h"

#include <cstdint>
#include <span>

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto id = cip::decodeIdentity(std::span<const uint8_t>(data, size));
    if (!id)
        return 0;
    // Vendor, device type, product code, revision, status, serial and the name's length byte.
    fuzz::require(15 + id->productName.size() <= size);
    const fuzz::Bytes written = fuzz::identityAttributes(*id);
    const auto again = cip::decodeIdentity(written);
    fuzz::require(again.has_value() && again->vendorId == id->vendorId && again->deviceType == id->deviceType &&
                  again->productCode == id->productCode && again->majorRevision == id->majorRevision &&
                  again->minorRevision == id->minorRevision && again->serialNumber == id->serialNumber &&
                  again->status == id->status && again->productName == id->productName);
    return 0;
}
