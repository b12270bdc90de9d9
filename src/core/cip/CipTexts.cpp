#include "cip/CipTexts.h"

#include "common/Strings.h"
#include "eip/RulesCheck.h"
#include "eip/RulesColumns.h"
#include "text/ErrorText.h"

#include <array>
#include <cstdio>
#include <utility>

namespace qx::cip
{

namespace
{

// The Connection Manager's extended statuses and their entries, by code.
constexpr std::pair<uint16_t, TextId> kExtendedStatusTexts[] = {
    {0x0100, TextId::CipExtConnectionInUseOrDuplicateForwardOpen},
    {0x0103, TextId::CipExtTransportClassAndTriggerCombinationNotSupported},
    {0x0106, TextId::CipExtOwnershipConflict},
    {0x0107, TextId::CipExtTargetConnectionNotFound},
    {0x0108, TextId::CipExtInvalidNetworkConnectionParameter},
    {0x0109, TextId::CipExtInvalidConnectionSize},
    {0x0110, TextId::CipExtTargetForConnectionNotConfigured},
    {0x0111, TextId::CipExtRPINotSupported},
    {0x0112, TextId::CipExtRPIValueNotAcceptable},
    {0x0113, TextId::CipExtOutOfConnections},
    {0x0114, TextId::CipExtVendorIDOrProductCodeMismatch},
    {0x0115, TextId::CipExtDeviceTypeMismatch},
    {0x0116, TextId::CipExtRevisionMismatch},
    {0x0117, TextId::CipExtInvalidProducedOrConsumedApplicationPath},
    {0x0118, TextId::CipExtInvalidOrInconsistentConfigurationApplicationPath},
    {0x0119, TextId::CipExtNonListenOnlyConnectionNotOpened},
    {0x011A, TextId::CipExtTargetObjectOutOfConnections},
    {0x011B, TextId::CipExtRPIIsSmallerThanTheProductionInhibitTime},
    {0x011C, TextId::CipExtTransportClassNotSupported},
    {0x011D, TextId::CipExtProductionTriggerNotSupported},
    {0x011E, TextId::CipExtDirectionNotSupported},
    {0x011F, TextId::CipExtInvalidOToTFixedOrVariableFlag},
    {0x0120, TextId::CipExtInvalidTToOFixedOrVariableFlag},
    {0x0121, TextId::CipExtInvalidOToTPriority},
    {0x0122, TextId::CipExtInvalidTToOPriority},
    {0x0123, TextId::CipExtInvalidOToTConnectionType},
    {0x0124, TextId::CipExtInvalidTToOConnectionType},
    {0x0125, TextId::CipExtInvalidOToTRedundantOwnerFlag},
    {0x0126, TextId::CipExtInvalidConfigurationSize},
    {0x0127, TextId::CipExtInvalidOToTSize},
    {0x0128, TextId::CipExtInvalidTToOSize},
    {0x0129, TextId::CipExtInvalidConfigurationApplicationPath},
    {0x012A, TextId::CipExtInvalidConsumingApplicationPath},
    {0x012B, TextId::CipExtInvalidProducingApplicationPath},
    {0x012C, TextId::CipExtConfigurationSymbolDoesNotExist},
    {0x012D, TextId::CipExtConsumingSymbolDoesNotExist},
    {0x012E, TextId::CipExtProducingSymbolDoesNotExist},
    {0x012F, TextId::CipExtInconsistentApplicationPathCombination},
    {0x0130, TextId::CipExtInconsistentConsumeDataFormat},
    {0x0131, TextId::CipExtInconsistentProduceDataFormat},
    {0x0132, TextId::CipExtNullForwardOpenNotSupported},
    {0x0203, TextId::CipExtConnectionTimedOut},
    {0x0204, TextId::CipExtUnconnectedRequestTimedOut},
    {0x0205, TextId::CipExtParameterErrorInUnconnectedRequest},
    {0x0206, TextId::CipExtMessageTooLargeForUnconnectedSend},
    {0x0207, TextId::CipExtUnconnectedAcknowledgedWithoutReply},
    {0x0301, TextId::CipExtNoBufferMemoryAvailable},
    {0x0302, TextId::CipExtNetworkBandwidthNotAvailableForData},
    {0x0303, TextId::CipExtNoConsumedConnectionIDFilterAvailable},
    {0x0304, TextId::CipExtNotConfiguredToSendScheduledPriorityData},
    {0x0305, TextId::CipExtScheduleSignatureMismatch},
    {0x0306, TextId::CipExtScheduleSignatureValidationNotPossible},
    {0x0311, TextId::CipExtPortNotAvailable},
    {0x0312, TextId::CipExtLinkAddressNotValid},
    {0x0315, TextId::CipExtInvalidSegmentInConnectionPath},
    {0x0316, TextId::CipExtForwardCloseConnectionPathMismatch},
    {0x0317, TextId::CipExtSchedulingNotSpecified},
    {0x0318, TextId::CipExtLinkAddressToSelfInvalid},
    {0x0319, TextId::CipExtSecondaryResourcesUnavailable},
    {0x031A, TextId::CipExtRackConnectionAlreadyEstablished},
    {0x031B, TextId::CipExtModuleConnectionAlreadyEstablished},
    {0x031C, TextId::CipExtMiscellaneous},
    {0x031D, TextId::CipExtRedundantConnectionMismatch},
    {0x031E, TextId::CipExtNoMoreUserConfigurableLinkConsumerResourcesAvailableInTheProducingModule},
    {0x031F, TextId::CipExtNoMoreUserConfigurableLinkConsumerResourcesConfiguredInTheProducingModule},
    {0x0800, TextId::CipExtNetworkLinkOffline},
    {0x0801, TextId::CipExtIncompatibleMulticastRPI},
    {0x0802, TextId::CipExtInvalidSafetyConnectionSize},
    {0x0803, TextId::CipExtInvalidSafetyConnectionFormat},
    {0x0804, TextId::CipExtInvalidTimeCorrectionConnectionParameters},
    {0x0805, TextId::CipExtInvalidPingIntervalEPIMultiplier},
    {0x0806, TextId::CipExtTimeCoordinationMessageMinimumMultiplier},
    {0x0807, TextId::CipExtNetworkTimeExpectationMultiplier},
    {0x0808, TextId::CipExtTimeoutMultiplier},
    {0x0809, TextId::CipExtInvalidMaximumConsumerNumber},
    {0x080A, TextId::CipExtInvalidCPCRC},
    {0x080B, TextId::CipExtTimeCorrectionConnectionIDInvalid},
    {0x080C, TextId::CipExtSCIDMismatch},
    {0x080D, TextId::CipExtTUNIDNotSet},
    {0x080E, TextId::CipExtTUNIDMismatch},
    {0x080F, TextId::CipExtConfigurationOperationNotAllowed},
    {0x0810, TextId::CipExtNoTargetApplicationDataAvailable},
    {0x0811, TextId::CipExtNoOriginatorApplicationDataAvailable},
    {0x0812, TextId::CipExtNodeAddressHasChangedSinceTheNetworkWasScheduled},
    {0x0813, TextId::CipExtNotConfiguredForOffSubnetMulticast},
    {0x0814, TextId::CipExtInvalidProduceOrConsumeDataFormat},
    {0x0916, TextId::CipExtEgressRuleDeny},
    {0x0917, TextId::CipExtEgressRuleCipherNotAllowed},
    {0x0918, TextId::CipExtNoMatchingIngressRule},
    {0x0919, TextId::CipExtIngressRuleDeny},
    {0x091A, TextId::CipExtIngressRuleDenyForANonSecureConnection},
    {0x091B, TextId::CipExtNoMatchingEgressRule},
};

// The general statuses 0x00 to 0x2C are the entries from CipGeneralSuccess on, in code order.
constexpr uint8_t kLastGeneralStatus = 0x2C;

const std::string kNone;

std::string hex(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

} // namespace

const std::string& generalStatusText(uint8_t general, const TextTable& texts)
{
    if (general > kLastGeneralStatus)
        return kNone;
    return texts.text(textIdAt(TextId::CipGeneralSuccess, general));
}

const std::string& extendedStatusText(uint16_t extended, const TextTable& texts)
{
    for (const auto& [code, id] : kExtendedStatusTexts)
        if (code == extended)
            return texts.text(id);
    return kNone;
}

std::string statusMessage(uint8_t general, std::optional<uint16_t> extended, const TextTable& texts)
{
    std::string s = hex(general, 2);
    if (extended)
        s += "/" + hex(*extended, 4);
    s += " ";
    const std::string& g = generalStatusText(general, texts);
    s += g.empty() ? texts.text(TextId::CipUnknownStatus) : g;
    // Extended statuses are the Connection Manager's only with a connection failure; with other
    // general statuses they belong to the object and are shown as numbers alone.
    if (extended && general == 0x01) {
        const std::string& e = extendedStatusText(*extended, texts);
        s += ": " + (e.empty() ? texts.text(TextId::CipUnknownStatus) : e);
    }
    return s;
}

const char* verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Accepted:
        return "accepted";
    case Verdict::Refused:
        return "refused";
    case Verdict::Unreachable:
        return "unreachable";
    case Verdict::DoesNotFit:
        return "does_not_fit";
    case Verdict::Silent:
        return "silent";
    case Verdict::NotTested:
        return "not_tested";
    }
    return "";
}

const char* keyResultName(KeyResult k)
{
    switch (k) {
    case KeyResult::Match:
        return "match";
    case KeyResult::Compatible:
        return "compatible";
    case KeyResult::Mismatch:
        return "mismatch";
    case KeyResult::NotSent:
        return "not_sent";
    }
    return "";
}

const char* sizesFromName(SizesFrom s)
{
    switch (s) {
    case SizesFrom::Device:
        return "device";
    case SizesFrom::Refusal:
        return "refusal";
    case SizesFrom::Row:
        return "row";
    }
    return "";
}

const char* keyFieldName(KeyField f)
{
    switch (f) {
    case KeyField::VendorId:
        return "vendor_id";
    case KeyField::DeviceType:
        return "device_type";
    case KeyField::ProductCode:
        return "product_code";
    case KeyField::MajorRevision:
        return "major_revision";
    case KeyField::MinorRevision:
        return "minor_revision";
    }
    return "";
}

const std::string& verdictText(Verdict v, const TextTable& texts)
{
    switch (v) {
    case Verdict::Accepted:
        return texts.text(TextId::CipVerdictAccepted);
    case Verdict::Refused:
        return texts.text(TextId::CipVerdictRefused);
    case Verdict::Unreachable:
        return texts.text(TextId::CipVerdictUnreachable);
    case Verdict::DoesNotFit:
        return texts.text(TextId::CipVerdictDoesNotFit);
    case Verdict::Silent:
        return texts.text(TextId::CipVerdictSilent);
    case Verdict::NotTested:
        return texts.text(TextId::CipVerdictNotTested);
    }
    return kNone;
}

const std::string& keyFieldText(KeyField f, const TextTable& t)
{
    switch (f) {
    case KeyField::VendorId:
        return t.text(TextId::CipKeyFieldVendor);
    case KeyField::DeviceType:
        return t.text(TextId::CipKeyFieldDeviceType);
    case KeyField::ProductCode:
        return t.text(TextId::CipKeyFieldProductCode);
    case KeyField::MajorRevision:
        return t.text(TextId::CipKeyFieldMajorRevision);
    case KeyField::MinorRevision:
        return t.text(TextId::CipKeyFieldMinorRevision);
    }
    return kNone;
}

const std::string& encapsulationStatusText(uint32_t status, const TextTable& texts)
{
    switch (status) {
    case 0x0001:
        return texts.text(TextId::CipEncapInvalidCommand);
    case 0x0002:
        return texts.text(TextId::CipEncapInsufficientMemory);
    case 0x0003:
        return texts.text(TextId::CipEncapIncorrectData);
    case 0x0064:
        return texts.text(TextId::CipEncapInvalidSession);
    case 0x0065:
        return texts.text(TextId::CipEncapInvalidLength);
    case 0x0069:
        return texts.text(TextId::CipEncapUnsupportedProtocol);
    default:
        return texts.text(TextId::CipUnknownStatus);
    }
}

void appendPart(std::string& message, const std::string& part)
{
    if (part.empty())
        return;
    if (!message.empty())
        message += "; ";
    message += part;
}

std::string netFailureMessage(const NetFailureFacts& f, const TextTable& t)
{
    switch (f.failure) {
    case NetFailure::NoAnswer:
        return fillPlaces(t.text(TextId::CipNoAnswerAdvice), {f.address, std::to_string(f.waited.count())});
    case NetFailure::PortClosed:
        return fillPlaces(t.text(TextId::CipConnectionRefused), {f.address, std::to_string(f.port)});
    case NetFailure::NoRoute:
        return noRouteMessage(f.address, t);
    case NetFailure::Closed:
        return fillPlaces(t.text(TextId::CipConnectionClosedByDevice), {f.address});
    case NetFailure::Unreadable:
        return fillPlaces(t.text(TextId::CipUnreadableReply), {f.address});
    case NetFailure::SessionRefused:
        return fillPlaces(t.text(TextId::CipSessionRefused), {f.address, hex(f.encapsulationStatus, 4)});
    case NetFailure::RequestRejected:
        return fillPlaces(t.text(TextId::CipRequestRejected), {f.address, hex(f.encapsulationStatus, 4),
                                                               encapsulationStatusText(f.encapsulationStatus, t)});
    case NetFailure::Cancelled:
        return t.text(TextId::CipCancelled);
    case NetFailure::CancelledWaiting:
        return fillPlaces(t.text(TextId::CipCancelledWaiting), {f.address});
    case NetFailure::RunLimit:
        return fillPlaces(t.text(TextId::CipRunLimit), {std::to_string(f.waited.count())});
    case NetFailure::NoSocket:
        return fillPlaces(t.text(TextId::CipNoAnswer), {f.address, "0"});
    }
    return {};
}

namespace
{

std::string keyFieldsText(const std::vector<KeyField>& fields, const TextTable& t)
{
    std::string s;
    for (KeyField f : fields)
        s += (s.empty() ? "" : ", ") + keyFieldText(f, t);
    return s;
}

// The value of a key field in the row's key and in the device's identity.
std::pair<unsigned, unsigned> keyFieldValues(KeyField f, const ElectronicKey& k, const DeviceIdentity& id)
{
    switch (f) {
    case KeyField::VendorId:
        return {k.vendorId, id.vendorId};
    case KeyField::DeviceType:
        return {k.deviceType, id.deviceType};
    case KeyField::ProductCode:
        return {k.productCode, id.productCode};
    case KeyField::MajorRevision:
        return {k.majorRevision, id.majorRevision};
    case KeyField::MinorRevision:
        return {k.minorRevision, id.minorRevision};
    }
    return {0, 0};
}

// "Wrong product code: the row has 1111, the device is 1110" for each field that differs, where
// the row's key and the identity are known.
std::string wrongKeyWords(const RowVerdict& v, const RowConnection& c, const TextTable& t)
{
    const auto key = c.electronicKey ? decodeKeyBytes(*c.electronicKey) : std::nullopt;
    if (!key || !v.identity || v.key != KeyResult::Mismatch)
        return {};
    std::string s;
    for (KeyField f : v.keyFields) {
        const auto [row, device] = keyFieldValues(f, *key, *v.identity);
        appendPart(s, fillPlaces(t.text(TextId::CipWrongKeyExpected),
                                 {keyFieldText(f, t), std::to_string(row), std::to_string(device)}));
    }
    return s;
}

// The fix names the column by its title in the grid, as the user sees it.
std::string fixWords(const RowVerdict& v, const TextTable& t)
{
    if (!v.fix)
        return {};
    const std::optional<RuleAttr> attr = ruleAttrNamed(v.fix->attribute);
    const std::string column = attr ? t.text(kRulesColumnTitles[static_cast<size_t>(*attr) + 1]) : v.fix->attribute;
    return fillPlaces(t.text(TextId::CipFixValue), {column, v.fix->value});
}

} // namespace

std::string acceptedMessage(const RowVerdict& v, const RowConnection& c, bool identityKnown, const TextTable& t)
{
    std::string m;
    // The fault leads.
    if (c.rowInputEnd() > v.toSize)
        appendPart(m, fillPlaces(t.text(TextId::CipInputTooLong),
                                 {std::to_string(c.rowInputEnd()), t.text(TextId::RulesColumnStartInput),
                                  t.text(TextId::RulesColumnNumInput), std::to_string(v.toSize)}));
    if (c.rowOutputEnd() > v.otSize)
        appendPart(m, fillPlaces(t.text(TextId::CipOutputTooLong),
                                 {std::to_string(c.rowOutputEnd()), t.text(TextId::RulesColumnStartOutput),
                                  t.text(TextId::RulesColumnNumOutput), std::to_string(v.otSize)}));
    appendPart(m, wrongKeyWords(v, c, t));
    const TextId from = v.sizesFrom == SizesFrom::Device    ? TextId::CipSizesFromDevice
                        : v.sizesFrom == SizesFrom::Refusal ? TextId::CipSizesFromRefusal
                                                            : TextId::CipSizesFromRow;
    appendPart(m, fillPlaces(t.text(TextId::CipAcceptedSizes),
                             {std::to_string(v.toSize), std::to_string(v.otSize), t.text(from)}));
    if (v.key == KeyResult::Mismatch)
        appendPart(m, fillPlaces(t.text(TextId::CipKeyMismatch), {keyFieldsText(v.keyFields, t)}));
    else if (v.key == KeyResult::Compatible)
        appendPart(m, t.text(TextId::CipKeyCompatible));
    if (!identityKnown)
        appendPart(m, t.text(TextId::CipIdentityUnknown));
    appendPart(m, fillPlaces(t.text(TextId::CipRpiUsed), {std::to_string(v.rpiMs)}));
    appendPart(m, fillPlaces(t.text(TextId::CipTOPackets), {std::to_string(v.packetsReceived)}));
    appendPart(m, fixWords(v, t));
    return m;
}

std::string refusalMessage(const RowVerdict& v, const RowConnection& c, const CipStatus& s,
                           const std::optional<DeviceIdentity>& identity, uint16_t toWire, const TextTable& t)
{
    std::string m;
    const auto ext = s.extended();
    appendPart(m, wrongKeyWords(v, c, t));
    // A size the device names, against the row's.
    if (s.general == 0x01 && ext && (*ext == 0x0109 || *ext == 0x0127 || *ext == 0x0128) && s.additional.size() >= 2) {
        const bool ot = *ext == 0x0127 || (*ext == 0x0109 && s.additional[1] != toWire);
        const uint16_t named = s.additional[1];
        appendPart(m, fillPlaces(t.text(TextId::CipSizeRefusedExpected),
                                 {t.text(ot ? TextId::CipDirectionOT : TextId::CipDirectionTO),
                                  std::to_string(ot ? v.otSize : v.toSize),
                                  std::to_string(ot ? dataSizeOT(c, named) : dataSizeTO(c, named))}));
    }
    appendPart(m, statusMessage(s.general, ext, t));
    if (v.key == KeyResult::Mismatch && !v.keyFields.empty())
        appendPart(m, fillPlaces(t.text(TextId::CipKeyMismatch), {keyFieldsText(v.keyFields, t)}));
    // The hint of what to change in the row.
    std::string hint;
    if (s.general == 0x04 || s.general == 0x05)
        hint = t.text(TextId::CipHintConnectionPoint);
    if (s.general == 0x01 && ext) {
        switch (*ext) {
        case 0x0114:
        case 0x0115:
            if (identity)
                hint = fillPlaces(t.text(TextId::CipHintIdentity),
                                  {std::to_string(identity->vendorId), std::to_string(identity->deviceType),
                                   std::to_string(identity->productCode)});
            break;
        case 0x0116:
            if (identity)
                hint = fillPlaces(t.text(TextId::CipHintRevision), {revisionText(*identity)});
            break;
        case 0x0109:
        case 0x0127:
        case 0x0128:
            if (s.additional.size() >= 2) {
                const bool ot = *ext == 0x0127 || (*ext == 0x0109 && s.additional[1] != toWire);
                const uint16_t size = s.additional[1];
                const uint16_t data = ot ? dataSizeOT(c, size) : dataSizeTO(c, size);
                hint = fillPlaces(t.text(TextId::CipHintSize),
                                  {std::to_string(size), t.text(ot ? TextId::CipDirectionOT : TextId::CipDirectionTO),
                                   std::to_string(data)});
            }
            break;
        case 0x0118:
        case 0x0126:
        case 0x0129:
            hint = fillPlaces(t.text(TextId::CipHintDataSegment),
                              {std::to_string(c.dataSegment ? c.dataSegment->size() : 0)});
            break;
        case 0x0107:
        case 0x0110:
        case 0x0117:
        case 0x012A:
        case 0x012B:
        case 0x012F:
        case 0x0315:
            hint = t.text(TextId::CipHintConnectionPoint);
            break;
        case 0x0111:
        case 0x0112:
        case 0x011B:
            hint = t.text(TextId::CipHintRpi);
            break;
        case 0x0100:
        case 0x0106:
            // A row of this project holding it says so instead.
            if (v.conflictsWith.empty())
                hint = t.text(TextId::CipHintInUse);
            break;
        default:
            break;
        }
    }
    appendPart(m, hint);
    if (!identity)
        appendPart(m, t.text(TextId::CipIdentityUnknown));
    appendPart(m, fillPlaces(t.text(TextId::CipRpiUsed), {std::to_string(v.rpiMs)}));
    appendPart(m, fixWords(v, t));
    return m;
}

std::string conflictMessage(const std::vector<int>& rows, const TextTable& t)
{
    std::string m;
    for (int r : rows)
        appendPart(m, fillPlaces(t.text(TextId::CipConflictRow), {std::to_string(r)}));
    return m;
}

std::string notTestedMessage(const RowConnection& c, const TextTable& t)
{
    if (!c.checkFault)
        return {};
    return rulesFailureMessage(RulesFailure{*c.checkFault, c.row, std::nullopt}, t);
}

std::string sizeTooLargeMessage(uint16_t instance, uint32_t deviceBytes, uint32_t most, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipDeviceSizeTooLarge),
                      {std::to_string(instance), std::to_string(deviceBytes), std::to_string(most)});
}

std::string forwardOpenNoReplyMessage(std::chrono::milliseconds waited, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipForwardOpenNoReply), {std::to_string(waited.count())});
}

std::string replyNotOursMessage(const std::string& address, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipReplyNotOurs), {address});
}

std::string pathTooLongMessage(size_t bytes, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipPathTooLong), {std::to_string(bytes)});
}

std::string noSuchAssemblyMessage(uint16_t instance, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipNoSuchAssembly), {std::to_string(instance)});
}

std::string noIpv4Message(const std::string& address, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipNoIpv4Address), {address});
}

std::string closeUnansweredMessage(const TextTable& t)
{
    return t.text(TextId::CipForwardCloseUnanswered);
}

std::string outputsHeldBackMessage(const TextTable& t)
{
    return t.text(TextId::CipOutputsHeldBack);
}

std::string silentMessage(std::chrono::milliseconds waited, const TextTable& t)
{
    return fillPlaces(t.text(TextId::CipSilentNoData), {std::to_string(waited.count())});
}

std::string listenMessage(const RowVerdict& v, std::chrono::milliseconds listened, const TextTable& t)
{
    std::string m = v.packetsReceived == 0
                        ? t.text(TextId::CipListenNoData)
                        : fillPlaces(t.text(TextId::CipListenReceived),
                                     {std::to_string(v.packetsReceived), std::to_string(listened.count())});
    if (v.listen && v.listen->lost > 0)
        appendPart(m, fillPlaces(t.text(TextId::CipListenSummary),
                                 {std::to_string(v.listen->packets), std::to_string(v.listen->lost),
                                  std::to_string(v.listen->reopened), std::to_string(v.listen->packetsAfterReopen)}));
    if (v.outputsHeldBack)
        appendPart(m, t.text(TextId::CipOutputsHeldBack));
    return m;
}

std::string keyBytesText(const DeviceIdentity& id, bool compatibility)
{
    const uint8_t bytes[8] = {static_cast<uint8_t>(id.vendorId & 0xFF),
                              static_cast<uint8_t>(id.vendorId >> 8),
                              static_cast<uint8_t>(id.deviceType & 0xFF),
                              static_cast<uint8_t>(id.deviceType >> 8),
                              static_cast<uint8_t>(id.productCode & 0xFF),
                              static_cast<uint8_t>(id.productCode >> 8),
                              static_cast<uint8_t>((id.majorRevision & 0x7F) | (compatibility ? 0x80 : 0)),
                              id.minorRevision};
    std::string s;
    for (uint8_t b : bytes) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", b);
        s += (s.empty() ? "" : ", ") + std::string(buf);
    }
    return s;
}

std::string revisionText(const DeviceIdentity& id)
{
    return std::to_string(id.majorRevision) + "." + std::to_string(id.minorRevision);
}

std::string serialText(const DeviceIdentity& id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(id.serialNumber));
    return buf;
}

} // namespace qx::cip
