#pragma once

// Internal to the EtherNet/IP client: the connection manager role, Forward_Open and
// Forward_Close over an encapsulation session. It leaves nothing open behind it: whenever a
// Forward_Open's reply is late, cut off or cannot be read, or answers another request than ours,
// the connection it may have opened is closed again (on a new session when the old one broke).

#include "cip/EncapSession.h"

#include <chrono>

namespace qx::cip::detail
{

struct ForwardOpenOutcome
{
    enum class Kind {
        Accepted,   // the device opened the connection: success and reply are set
        Refused,    // the device refused it: status is set
        NoReply,    // no reply within the time-out (the connection was closed again)
        Unreadable, // a reply that cannot be read or that is not ours (closed again)
        Failed,     // the session failed before or while asking: net tells how
    };
    Kind kind = Kind::Failed;
    NetResult net = NetResult::Failed;
    CipStatus status;
    ForwardOpenSuccess success;
    RRDataReply reply;
    // Unreadable: the reply reads, but answers another request (connection serial, originator).
    bool foreign = false;
    // The Forward_Close that followed a doubtful reply went unanswered.
    bool closeUnanswered = false;
};

class ConnectionManager
{
public:
    ConnectionManager(EncapSession& session, uint32_t address, uint16_t port)
        : m_session(session), m_address(address), m_port(port)
    {
    }

    ForwardOpenOutcome forwardOpen(const ForwardOpenParams& p, const std::vector<CpfItem>& extraItems,
                                   std::chrono::milliseconds timeout);
    // Whatever was asked before, also after a cancel (each wait then capped): true when the device
    // answered.
    bool forwardClose(const ForwardOpenParams& p, std::chrono::milliseconds timeout);

private:
    EncapSession& m_session;
    uint32_t m_address;
    uint16_t m_port;
};

// Whether a successful reply answers the request: the connection serial, the originator's vendor
// and serial number.
bool replyMatches(const ForwardOpenParams& p, const ForwardOpenSuccess& s);

} // namespace qx::cip::detail
