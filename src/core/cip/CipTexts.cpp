#include "cip/Verify.h"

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
    }
    return kNone;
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
