#pragma once

#include "comm/ParGen.h"
#include "text/TextId.h"

#include <array>
#include <optional>
#include <string>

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
    std::string inputSize;      // E_PROFIBUS_NByte_In -> PROFINET_NB_IN
    std::string outputSize;     // E_PROFIBUS_NByte_Out -> PROFINET_NB_OUT
};

inline constexpr const char* kFixedEtherNetIPPort = "44818";

// Controllo_Dati: the fields in their fixed order (address octets 450..453, mask octets 454..457,
// gateway octets 458..461 only while the gateway is enabled, station address 537 (1..125), input
// size 538 and output size 539 (0..244)); returns the text-table entry of the first failure, or
// nothing when every field passes. A text that is not a number by the integer text rule counts
// as -1 and so fails its range.
std::optional<TextId> Controllo_Dati(const ParGenFields& fields);

// What the dialog shows when it opens: the file's texts key by key, the dialog default for a
// missing key, the gateway ticked only for exactly "1", the port always 44818. Without a file
// (nothing), every field holds its dialog default.
ParGenFields parGenFields(const std::optional<ParGenDoc>& doc);

// The 17 values Save_ParGen writes for the fields: the texts as typed, "1"/"0" for the gateway
// flag, and always "44818" for the port.
ParGenValues parGenValues(const ParGenFields& fields);

} // namespace qx
