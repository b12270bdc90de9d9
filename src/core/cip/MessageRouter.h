#pragma once

// Internal to the EtherNet/IP client: the message router role, the unconnected requests of a
// verify over one encapsulation session. Each answer is asked for once per device: the identity
// once, each assembly's size once per instance.

#include "cip/EncapSession.h"

#include <chrono>
#include <map>
#include <optional>

namespace qx::cip::detail
{

// The size attribute of one assembly instance as the device answered it.
struct AssemblySize
{
    std::optional<uint16_t> bytes;
    // The device says it has no such instance (Object does not exist); without bytes and
    // without this the device did not tell (no attribute, no answer).
    bool noSuchAssembly = false;
};

class MessageRouter
{
public:
    explicit MessageRouter(EncapSession& session) : m_session(session) {}

    // Get_Attributes_All of the Identity object, else ListIdentity over the session; nothing when
    // the device tells neither.
    const std::optional<DeviceIdentity>& identity(std::chrono::milliseconds timeout);
    AssemblySize assemblySize(uint16_t instance, std::chrono::milliseconds timeout);

private:
    EncapSession& m_session;
    bool m_identityAsked = false;
    std::optional<DeviceIdentity> m_identity;
    std::map<uint16_t, AssemblySize> m_sizes;
};

} // namespace qx::cip::detail
