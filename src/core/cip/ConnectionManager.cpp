#include "cip/ConnectionManager.h"

namespace qx::cip::detail
{

bool replyMatches(const ForwardOpenParams& p, const ForwardOpenSuccess& s)
{
    return s.connectionSerial == p.connectionSerial && s.originatorVendorId == p.originatorVendorId &&
           s.originatorSerial == p.originatorSerial;
}

ForwardOpenOutcome ConnectionManager::forwardOpen(const ForwardOpenParams& p, const std::vector<CpfItem>& extraItems,
                                                  std::chrono::milliseconds timeout)
{
    ForwardOpenOutcome out;
    out.net = m_session.request(forwardOpenRequest(p), extraItems, timeout, out.reply);
    using Kind = ForwardOpenOutcome::Kind;
    if (out.net == NetResult::Ok) {
        const auto fo = decodeForwardOpenReply(out.reply.unconnectedData);
        if (fo && !fo->status.ok()) {
            out.kind = Kind::Refused;
            out.status = fo->status;
            return out;
        }
        if (fo && fo->success && replyMatches(p, *fo->success)) {
            out.kind = Kind::Accepted;
            out.status = fo->status;
            out.success = *fo->success;
            return out;
        }
        out.kind = Kind::Unreadable;
        out.foreign = fo && fo->success;
    } else if (out.net == NetResult::TimedOut) {
        out.kind = Kind::NoReply;
    } else if (out.net == NetResult::Malformed) {
        out.kind = Kind::Unreadable;
    } else {
        out.kind = Kind::Failed;
    }
    // The device may have opened the connection although its answer did not reach us whole; a
    // session refused or refusing before the request was sent opened nothing.
    const bool mayBeOpen = out.kind != Kind::Failed || out.net == NetResult::Closed || out.net == NetResult::Cancelled;
    if (mayBeOpen)
        out.closeUnanswered = !forwardClose(p, timeout);
    return out;
}

bool ConnectionManager::forwardClose(const ForwardOpenParams& p, std::chrono::milliseconds timeout)
{
    if (m_session.ensureOpen(m_address, m_port, timeout, Cancellable::No) != NetResult::Ok)
        return false;
    RRDataReply reply;
    if (m_session.request(forwardCloseRequest(p), {}, timeout, reply, Cancellable::No) != NetResult::Ok)
        return false;
    const auto mr = decodeMessageRouterReply(reply.unconnectedData);
    return mr && mr->service == kServiceForwardClose;
}

} // namespace qx::cip::detail
