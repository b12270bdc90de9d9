#pragma once

#include "comm/ParGen.h"
#include "common/TextId.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

// The texts of the communication settings dialog's fields, as typed. The dialog fills its edits
// from this and collects them back into it; the check and the file writer work on it alone.
struct ParGenFields
{
    // IP1..IP4, SM1..SM4, GAT1..GAT4, in the order of the file's first twelve keys.
    std::array<std::string, 12> octets;
    bool gatewayEnabled = false;
    // Shown only: the converter's EtherNet/IP port is fixed, whatever a file holds.
    std::string port = "44818";
    std::string stationAddress; // E_PROFIBUS_IDDevice -> PROFIBUS_ID_Device
    // The field of the bytes in (PROFINET_NB_IN): the area from the master.
    std::string fromMasterSize;
    // The field of the bytes out (PROFINET_NB_OUT): the area to the master.
    std::string toMasterSize;
};

inline constexpr const char* kFixedEtherNetIPPort = "44818";

// What the dialog's fields let be typed: an octet takes up to three decimal digits, the station
// address too (1..125 never needs more). A text from a file may hold other forms, which the
// check judges.
inline constexpr const char* kOctetFieldPattern = "[0-9]{0,3}";
inline constexpr const char* kStationFieldPattern = "[0-9]{0,3}";

// An octet as the check accepts its form: no blank anywhere, and one to three digits, after the
// "0x", "x" or "$" of a hexadecimal form when there is one. (Its value is judged separately.)
bool isOctetText(std::string_view text);

// The fields of the dialog, for naming the one a failure is about: IP1..GAT4 are 0..11 as in
// ParGenFields::octets.
enum ParGenField {
    FieldIp1,
    FieldIp2,
    FieldIp3,
    FieldIp4,
    FieldMask1,
    FieldMask2,
    FieldMask3,
    FieldMask4,
    FieldGateway1,
    FieldGateway2,
    FieldGateway3,
    FieldGateway4,
    FieldStationAddress,
    FieldFromMasterSize,
    FieldToMasterSize,
};

// The first failure of the check: its text-table entry and the field to put right.
struct ParGenFailure
{
    TextId entry{};
    ParGenField field = FieldIp1;
    bool operator==(const ParGenFailure&) const = default;
};

// The whole check, in its fixed order:
//  1. the address and mask octets, then the gateway octets only while the gateway is enabled:
//     each 0..255 by the integer text rule (450..461), then written as isOctetText says
//     (1800..1811);
//  2. the mask's ones contiguous from the left (1812, at the first octet that breaks the run);
//  3. in a subnet of more than two addresses, the device address neither the subnet's network
//     address (1813) nor its broadcast address (1814), at IP4; /31 and /32 have neither (RFC 3021);
//  4. with the gateway enabled, the gateway inside the device's subnet (1815, at the first
//     gateway octet that differs in the network part);
//  5. station address 1..125 (537), input size 538 and output size 539 (0..244).
// A text that is not a number counts as -1 and so fails its range. Nothing when all pass.
std::optional<ParGenFailure> checkCommSettings(const ParGenFields& fields);

// What the dialog shows when it opens: the file's texts key by key, the dialog default for a
// missing key, the gateway ticked only for exactly "1", the port always 44818. Without a file
// (nothing), every field holds its dialog default.
ParGenFields parGenFields(const std::optional<CommSettings>& settings);

// The 17 values ParGen.xml is written with for the fields: the texts as typed, "1"/"0" for the gateway
// flag, and always "44818" for the port.
ParGenValues parGenValues(const ParGenFields& fields);

} // namespace qx
