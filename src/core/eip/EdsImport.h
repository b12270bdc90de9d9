#pragma once

#include "eip/ConnectionRule.h"
#include "eip/EdsReader.h"

#include <string>

namespace qx
{

// The chooser's cell text of a header code: "Default" for the code that stands for it (4 for
// originator to target, 0 for target to originator), else the code in decimal.
std::string headerTextOT(uint8_t code);
std::string headerTextTO(uint8_t code);

// The electronic key text the import writes for the identity: the eight key bytes, MajRev with
// the compatibility bit (+ 128), "0x" and at least two upper-case hex digits each, separated by
// ", ". Empty when all five identity values are 0.
std::string electronicKeyText(const EdsReader& eds);
// The same for an identity given by its five values (a device's own answer).
std::string electronicKeyText(uint16_t vendor, uint16_t deviceType, uint16_t productCode, uint8_t majorRevision,
                              uint8_t minorRevision);

// The Time_Poll text (milliseconds) of a default RPI in microseconds: rounded up to a whole
// millisecond, so that the connection is never asked for faster than the device's default.
std::string timePollText(uint32_t rpiMicroseconds);

// The Mnemonic an import gives a row: the product name and the connection's name, without quotes.
std::string importMnemonic(const EdsReader& eds, const EdsConnection& conn);

// The first rule (index 0..9) whose address and instance T>O are both blank; -1 when none is.
int findFreeRow(const RulesTable& rules);

// Builds the configuration description of a connection as the import does: FileName, Size and
// Format set, then DecodeTargetConf (EdsError reaches the caller). Without a configuration
// format there is no description. With text (the reading the connections came from) the file is
// not read again.
std::optional<ConfigDescription> importTargetConfig(const EdsConnection& conn, const std::string& edsFile,
                                                    char decimalSeparator, const EdsText* text = nullptr);

// Fills rule with connection conn of eds: the six path and header texts, the electronic key
// (kept when the identity is all 0), the data segment emptied and the description removed; the
// connection's data sizes (kept with the rule, and into Num_Input / Num_Output with Start_Input
// / Start_Output 0 where those cells are empty), Time_Poll from the connection's default RPI
// where it is empty, and the Mnemonic where it is empty; then
// the new description and its data segment text. When the description cannot be completed the
// EdsError reaches the caller and the rule keeps the values written before it. The description
// comes from eds.Text, the same reading as the connections, when there is one.
void importConnection(ConnectionRule& rule, const EdsReader& eds, const EdsConnection& conn, const std::string& edsFile,
                      char decimalSeparator);

} // namespace qx
