#include "cip/MessageRouter.h"

namespace qx::cip::detail
{

namespace
{
constexpr uint8_t kStatusObjectDoesNotExist = 0x16;
constexpr uint8_t kStatusPathDestinationUnknown = 0x05;
} // namespace

const std::optional<DeviceIdentity>& MessageRouter::identity(std::chrono::milliseconds timeout)
{
    if (m_identityAsked || !m_session.open())
        return m_identity;
    m_identityAsked = true;
    RRDataReply reply;
    if (m_session.request(getAttributesAllRequest(kClassIdentity, 1), {}, timeout, reply) == NetResult::Ok) {
        const auto mr = decodeMessageRouterReply(reply.unconnectedData);
        if (mr && mr->service == kServiceGetAttributesAll && mr->status.ok())
            m_identity = decodeIdentity(mr->data);
    }
    if (!m_identity && m_session.open()) {
        DeviceIdentity id;
        if (m_session.listIdentity(timeout, id) == NetResult::Ok)
            m_identity = id;
    }
    return m_identity;
}

AssemblySize MessageRouter::assemblySize(uint16_t instance, std::chrono::milliseconds timeout)
{
    if (const auto it = m_sizes.find(instance); it != m_sizes.end())
        return it->second;
    AssemblySize size;
    if (!m_session.open())
        return size; // not asked: a later step may ask again
    RRDataReply reply;
    const NetResult r = m_session.request(getAttributeSingleRequest(kClassAssembly, instance, kAttributeAssemblySize),
                                          {}, timeout, reply);
    if (r == NetResult::Ok) {
        const auto mr = decodeMessageRouterReply(reply.unconnectedData);
        if (mr && mr->service == kServiceGetAttributeSingle && mr->status.ok())
            size.bytes = decodeAssemblySize(mr->data);
        else if (mr && mr->service == kServiceGetAttributeSingle)
            size.noSuchAssembly =
                mr->status.general == kStatusObjectDoesNotExist || mr->status.general == kStatusPathDestinationUnknown;
    }
    if (r == NetResult::Ok || r == NetResult::Rejected)
        m_sizes.emplace(instance, size);
    return size;
}

} // namespace qx::cip::detail
