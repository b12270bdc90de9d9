#include "cip/EncapSession.h"

#include "text/ErrorText.h"

namespace qx::cip::detail
{

namespace
{

NetResult fromError(const asio::error_code& ec)
{
    if (!ec)
        return NetResult::Ok;
    if (ec == asio::error::connection_refused)
        return NetResult::Refused;
    if (isNoRouteError(ec.value()))
        return NetResult::NoRoute;
    if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe)
        return NetResult::Closed;
    return NetResult::Failed;
}

NetResult fromWait(WaitResult w)
{
    return w == WaitResult::Cancelled ? NetResult::Cancelled : NetResult::TimedOut;
}

} // namespace

EncapSession::EncapSession(OperationRunner& runner) : m_runner(runner), m_socket(runner.io()) {}

EncapSession::~EncapSession()
{
    // A destructor must not throw: when the goodbye cannot even be built (no memory), the socket
    // still closes with the session.
    try {
        close();
    } catch (...) {
    }
}

SenderContext EncapSession::nextContext()
{
    SenderContext c{};
    const uint64_t v = ++m_contextCounter;
    for (int i = 0; i < 8; ++i)
        c[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return c;
}

NetResult EncapSession::connect(uint32_t address, uint16_t port, std::chrono::milliseconds timeout,
                                Cancellable cancellable)
{
    const asio::ip::tcp::endpoint ep(asio::ip::address_v4(address), port);
    asio::error_code result;
    const WaitResult w = m_runner.run(
        timeout,
        [&](auto done) {
            m_socket.async_connect(ep, [&result, done](const asio::error_code& ec) {
                result = ec;
                done();
            });
        },
        [this] {
            asio::error_code ignored;
            m_socket.close(ignored);
        },
        cancellable);
    if (w != WaitResult::Done || result) {
        asio::error_code ignored;
        m_socket.close(ignored);
        return w != WaitResult::Done ? fromWait(w) : fromError(result);
    }
    asio::error_code ec;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
    const auto local = m_socket.local_endpoint(ec);
    if (!ec && local.address().is_v4())
        m_localAddress = local.address().to_v4().to_uint();
    return NetResult::Ok;
}

NetResult EncapSession::ensureOpen(uint32_t address, uint16_t port, std::chrono::milliseconds timeout,
                                   Cancellable cancellable)
{
    if (open())
        return NetResult::Ok;
    close();
    NetResult r = connect(address, port, timeout, cancellable);
    if (r == NetResult::Ok)
        r = registerSession(timeout, cancellable);
    if (r != NetResult::Ok)
        close();
    return r;
}

NetResult EncapSession::transfer(bool write, Clock::time_point deadline, Cancellable cancellable,
                                 const std::vector<uint8_t>* bytes)
{
    asio::error_code result;
    const auto start = [&](auto done) {
        const auto handler = [&result, done](const asio::error_code& ec, size_t) {
            result = ec;
            done();
        };
        if (write)
            asio::async_write(m_socket, asio::buffer(*bytes), handler);
        else
            asio::async_read(m_socket, asio::buffer(m_buffer), handler);
    };
    // A transfer that outlives its deadline or the cancel is stopped; the socket stays open.
    const WaitResult w = m_runner.run(
        deadline - Clock::now(), start,
        [this] {
            asio::error_code ignored;
            m_socket.cancel(ignored);
        },
        cancellable);
    if (w != WaitResult::Done)
        return fromWait(w);
    return fromError(result);
}

NetResult EncapSession::writeAll(const std::vector<uint8_t>& bytes, Clock::time_point deadline, Cancellable cancellable)
{
    return transfer(true, deadline, cancellable, &bytes);
}

NetResult EncapSession::readExactly(size_t n, Clock::time_point deadline, Cancellable cancellable)
{
    m_buffer.resize(n);
    if (n == 0)
        return NetResult::Ok;
    return transfer(false, deadline, cancellable, nullptr);
}

NetResult EncapSession::exchange(const std::vector<uint8_t>& message, EncapCommand command,
                                 std::chrono::milliseconds timeout, Cancellable cancellable,
                                 std::vector<uint8_t>& replyData)
{
    if (!m_socket.is_open())
        return NetResult::Closed;
    ++m_exchanges;
    const auto deadline = Clock::now() + timeout;
    NetResult r = writeAll(message, deadline, cancellable);
    if (r != NetResult::Ok)
        return r;
    r = readExactly(kEncapsulationHeaderSize, deadline, cancellable);
    if (r != NetResult::Ok)
        return r;
    const auto header = decodeEncapsulationHeader(m_buffer);
    if (!header || header->length > kMaxEncapsulationMessage - kEncapsulationHeaderSize)
        return NetResult::Malformed;
    // One request is outstanding at a time: the reply names its command, our context and, once
    // registered, our session.
    const auto sent = decodeEncapsulationHeader(message);
    if (header->command != static_cast<uint16_t>(command) || !sent || header->senderContext != sent->senderContext)
        return NetResult::Malformed;
    if (command == EncapCommand::SendRRData && header->sessionHandle != m_session)
        return NetResult::Malformed;
    const uint32_t status = header->status;
    const uint32_t session = header->sessionHandle;
    r = readExactly(header->length, deadline, cancellable);
    if (r != NetResult::Ok)
        return r;
    m_lastStatus = status;
    if (status != 0)
        return NetResult::Rejected;
    if (command == EncapCommand::RegisterSession)
        m_session = session;
    replyData = m_buffer;
    return NetResult::Ok;
}

NetResult EncapSession::registerSession(std::chrono::milliseconds timeout, Cancellable cancellable)
{
    std::vector<uint8_t> data;
    const NetResult r =
        exchange(registerSessionRequest(nextContext()), EncapCommand::RegisterSession, timeout, cancellable, data);
    if (r == NetResult::Ok && m_session == 0)
        return NetResult::Malformed;
    return r;
}

NetResult EncapSession::request(std::span<const uint8_t> mrRequest, const std::vector<CpfItem>& extraItems,
                                std::chrono::milliseconds timeout, RRDataReply& reply, Cancellable cancellable)
{
    std::vector<uint8_t> data;
    const NetResult r = exchange(sendRRDataRequest(m_session, nextContext(), mrRequest, extraItems),
                                 EncapCommand::SendRRData, timeout, cancellable, data);
    // A step cut short may leave its reply on the way: the stream is out of step, so the next
    // step connects anew.
    if (r != NetResult::Ok && r != NetResult::Rejected)
        close();
    if (r != NetResult::Ok)
        return r;
    auto decoded = decodeSendRRDataReply(data);
    if (!decoded) {
        close();
        return NetResult::Malformed;
    }
    reply = std::move(*decoded);
    return NetResult::Ok;
}

NetResult EncapSession::listIdentity(std::chrono::milliseconds timeout, DeviceIdentity& identity)
{
    std::vector<uint8_t> data;
    const NetResult r = exchange(listIdentityRequest(kListIdentityMaxDelayMs, nextContext()),
                                 EncapCommand::ListIdentity, timeout, Cancellable::Yes, data);
    if (r != NetResult::Ok && r != NetResult::Rejected)
        close();
    if (r != NetResult::Ok)
        return r;
    const auto items = decodeCpf(data);
    if (!items)
        return NetResult::Malformed;
    for (const CpfItem& item : *items)
        if (item.type == kItemListIdentity)
            if (const auto id = decodeIdentityItem(item.data)) {
                identity = *id;
                return NetResult::Ok;
            }
    return NetResult::Malformed;
}

NetResult EncapSession::nop()
{
    if (!m_socket.is_open())
        return NetResult::Closed;
    return writeAll(encapsulation(EncapCommand::Nop, m_session, nextContext(), {}),
                    Clock::now() + std::chrono::milliseconds(200), Cancellable::No);
}

void EncapSession::close()
{
    if (!m_socket.is_open())
        return;
    if (m_session != 0) {
        // No reply comes; a short bounded write is all it takes.
        const auto message = unregisterSessionRequest(m_session, nextContext());
        writeAll(message, Clock::now() + std::chrono::milliseconds(200), Cancellable::No);
        m_session = 0;
    }
    asio::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
}

} // namespace qx::cip::detail
