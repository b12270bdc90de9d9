#include "cip/Verify.h"

#include "cip/ConnectionManager.h"
#include "cip/Decoders.h"
#include "cip/EncapSession.h"
#include "cip/IoConnection.h"
#include "cip/MessageRouter.h"
#include "cip/Operation.h"
#include "cip/Requests.h"
#include "cip/Scan.h"
#include "common/Strings.h"
#include "eip/EdsReader.h"
#include "eip/SharedConnections.h"
#include "text/ErrorText.h"

#include <asio.hpp>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace qx::cip
{

namespace
{

using namespace detail;
using std::chrono::milliseconds;

// The originator's vendor ID in Forward_Open: together with the originator serial number and
// the connection serial number it names the connection; no device gives it another meaning.
constexpr uint16_t kOriginatorVendorId = 0xFFFE;
// A quiet encapsulation session is kept alive with a NOP this often while listening.
constexpr milliseconds kNopInterval{30000};
// The most Forward_Open attempts for one row (the first and the retries with a size the device
// named).
constexpr int kMaxForwardOpenAttempts = 3;
// The run's limit when the options give none.
constexpr milliseconds kDefaultRunLimit{30000};
// A connection counts as lost when no T->O packet came for this many RPIs, and at least this long.
constexpr int kLostAfterRpis = 16;
constexpr milliseconds kLostAfterLeast{500};
// The most data bytes a Large_Forward_Open's size field carries with the sequence count and header.
constexpr uint32_t kMaxWireSize = 0xFFFF;

uint32_t originatorSerial()
{
    static const uint32_t serial = [] {
        std::random_device rd;
        return static_cast<uint32_t>(rd()) | 1u;
    }();
    return serial;
}

uint32_t rpiMicroseconds(uint32_t ms)
{
    const uint64_t us = uint64_t(ms) * 1000u;
    return us > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(us);
}

// Row sizes on the wire can exceed what a connection carries; the device then names its size.
uint16_t clampData(uint32_t bytes)
{
    return static_cast<uint16_t>(std::min<uint32_t>(bytes, 65000));
}

milliseconds toMs(Clock::duration d)
{
    return std::chrono::duration_cast<milliseconds>(d);
}

// The row's key against the device's identity: zero fields of the key match anything; with the
// compatibility bit the device may have a higher minor revision.
KeyResult compareKey(const ElectronicKey& k, const DeviceIdentity& id, std::vector<KeyField>& fields)
{
    fields.clear();
    if (k.vendorId != 0 && k.vendorId != id.vendorId)
        fields.push_back(KeyField::VendorId);
    if (k.deviceType != 0 && k.deviceType != id.deviceType)
        fields.push_back(KeyField::DeviceType);
    if (k.productCode != 0 && k.productCode != id.productCode)
        fields.push_back(KeyField::ProductCode);
    if (k.majorRevision != 0 && k.majorRevision != id.majorRevision)
        fields.push_back(KeyField::MajorRevision);
    const bool minorSet = k.majorRevision != 0 && k.minorRevision != 0;
    if (minorSet && k.compatibility && k.minorRevision > id.minorRevision)
        fields.push_back(KeyField::MinorRevision);
    if (minorSet && !k.compatibility && k.minorRevision != id.minorRevision)
        fields.push_back(KeyField::MinorRevision);
    if (!fields.empty())
        return KeyResult::Mismatch;
    if (minorSet && k.compatibility && k.minorRevision != id.minorRevision) {
        fields.push_back(KeyField::MinorRevision);
        return KeyResult::Compatible;
    }
    return KeyResult::Match;
}

bool isSizeRefusal(const CipStatus& s)
{
    const auto ext = s.extended();
    return s.general == 0x01 && ext && (*ext == 0x0109 || *ext == 0x0127 || *ext == 0x0128) && s.additional.size() >= 2;
}

NetFailure failureOf(NetResult r)
{
    switch (r) {
    case NetResult::Refused:
        return NetFailure::PortClosed;
    case NetResult::NoRoute:
        return NetFailure::NoRoute;
    case NetResult::Closed:
        return NetFailure::Closed;
    case NetResult::Malformed:
        return NetFailure::Unreadable;
    case NetResult::Rejected:
        return NetFailure::RequestRejected;
    case NetResult::Cancelled:
        return NetFailure::CancelledWaiting;
    default:
        return NetFailure::NoAnswer;
    }
}

struct Shared
{
    const std::vector<RowConnection>& rows;
    const VerifyOptions& options;
    const TextTable& texts;
    const VerifyCallbacks& callbacks;
    CancelToken* cancel;
    std::vector<RowVerdict>& verdicts;
    Clock::time_point runDeadline;
};

// One accepted connection of a device while the device's rows are open.
struct OpenRow
{
    size_t index = 0; // into the rows and verdicts
    ForwardOpenParams params;
    std::vector<CpfItem> extra; // the socket address item the Forward Open carried
    std::unique_ptr<IoConnection> io;
    Clock::time_point openedAt{};
    Clock::duration lostAfter{};
    bool lost = false;
    Clock::time_point nextReopen{};
    size_t packetsBefore = 0; // of the connections before the current one
    bool reopenedOnce = false;
    size_t packetsAtReopen = 0;
    PacketIntervals intervals;
};

// The verify of one device: its rows over one session, opened together, tried, closed.
class DeviceVerify
{
public:
    DeviceVerify(Shared& s, uint32_t address)
        : m_s(s), m_address(address), m_runner(m_io, s.cancel), m_channel(m_io), m_session(m_runner),
          m_router(m_session), m_manager(m_session, address, s.options.port), m_random(std::random_device{}())
    {
        m_channel.setDevice(address);
        // A change of the outputs asked for reaches the connections on this device's thread.
        if (s.options.drive)
            m_driveSubscription = s.options.drive->subscribe([this] {
                asio::post(m_io, [this] {
                    for (OpenRow& o : m_open)
                        applyDrive(o);
                });
            });
    }
    ~DeviceVerify()
    {
        if (m_s.options.drive)
            m_s.options.drive->unsubscribe(m_driveSubscription);
    }
    DeviceVerify(const DeviceVerify&) = delete;
    DeviceVerify& operator=(const DeviceVerify&) = delete;

    void run(const std::vector<size_t>& rowIndexes)
    {
        for (size_t index : rowIndexes) {
            if (m_s.callbacks.rowStarted)
                m_s.callbacks.rowStarted(m_s.rows[index].row);
            openRow(index);
            // A row left closed has its verdict at once; an open one once it is closed again.
            if (!isOpen(index) && m_s.callbacks.rowDone)
                m_s.callbacks.rowDone(m_s.verdicts[index]);
        }
        awaitFirstData();
        // Nothing open, nothing to listen to: the device's rows are done.
        if (m_s.options.listen.count() > 0 && !m_open.empty())
            listen();
        idleBeforeClose();
        for (OpenRow& o : m_open)
            finishOpen(o);
        for (OpenRow& o : m_open)
            closeRow(o);
        m_session.close();
        m_channel.close();
        for (const OpenRow& o : m_open)
            if (m_s.callbacks.rowDone)
                m_s.callbacks.rowDone(m_s.verdicts[o.index]);
    }

private:
    const TextTable& t() const { return m_s.texts; }

    // The wait of one step: the time-out, within the row's and the run's deadlines.
    milliseconds stepTimeout() const
    {
        const auto now = Clock::now();
        const auto end = std::min(m_rowDeadline, m_s.runDeadline);
        const auto left = end > now ? toMs(end - now) : milliseconds(0);
        return std::max(milliseconds(1), std::min(m_s.options.timeout, left));
    }

    void unreachable(RowVerdict& v, NetFailure f, milliseconds waited)
    {
        v.verdict = Verdict::Unreachable;
        v.waited = waited;
        NetFailureFacts facts{f, v.address, m_s.options.port, waited, m_session.encapsulationStatus()};
        if (f == NetFailure::CancelledWaiting && v.key == KeyResult::NotSent && !m_sessionTried)
            facts.failure = NetFailure::Cancelled;
        appendPart(v.message, netFailureMessage(facts, t()));
    }

    // The session, once per device; a failure answers every row of the device alike.
    bool ensureSession(RowVerdict& v)
    {
        if (m_session.open())
            return true;
        if (m_sessionFailure) {
            unreachable(v, *m_sessionFailure, m_sessionWaited);
            return false;
        }
        if (m_runner.cancelled()) {
            unreachable(v, NetFailure::Cancelled, milliseconds(0));
            return false;
        }
        const auto start = Clock::now();
        const milliseconds timeout = stepTimeout();
        const NetResult r = m_session.ensureOpen(m_address, m_s.options.port, timeout);
        m_sessionTried = true;
        if (r == NetResult::Ok)
            return true;
        m_sessionWaited = r == NetResult::TimedOut ? timeout : toMs(Clock::now() - start);
        NetFailure f = failureOf(r);
        if (r == NetResult::Rejected)
            f = NetFailure::SessionRefused;
        // A session that broke after it was open once is tried anew by the next row; one never
        // opened answers every row alike.
        if (!m_sessionOpenedOnce)
            m_sessionFailure = f;
        unreachable(v, f, m_sessionWaited);
        return false;
    }

    void openRow(size_t index)
    {
        const RowConnection& c = m_s.rows[index];
        RowVerdict& v = m_s.verdicts[index];
        v.key = KeyResult::NotSent;
        v.rpiMs = c.rpiMs;
        // Of the earlier rows with this connection, the ones that hold it now: the rows of a
        // device are opened together, as the converter opens them.
        std::erase_if(v.conflictsWith, [this](int holder) {
            return std::none_of(m_open.begin(), m_open.end(),
                                [&](const OpenRow& o) { return m_s.rows[o.index].row == holder && !o.lost; });
        });
        m_rowDeadline = Clock::now() + m_s.options.timeout * std::max(1, m_s.options.rowSteps);
        if (m_runner.cancelled()) {
            unreachable(v, NetFailure::Cancelled, milliseconds(0));
            return;
        }
        if (Clock::now() >= m_s.runDeadline) {
            unreachable(v, NetFailure::RunLimit, toMs(m_s.runDeadline - runStart()));
            return;
        }
        if (!ensureSession(v))
            return;
        m_sessionOpenedOnce = true;
        const std::optional<DeviceIdentity>& identity = m_router.identity(stepTimeout());
        v.identity = identity;

        // The key as the identity judges it; without an identity the device's answer judges it.
        const auto key = c.electronicKey ? decodeKeyBytes(*c.electronicKey) : std::nullopt;
        if (c.electronicKey && key && identity)
            v.key = compareKey(*key, *identity, v.keyFields);
        else if (c.electronicKey && !key)
            v.key = KeyResult::Mismatch;
        if (v.key == KeyResult::Mismatch && identity && key)
            v.fix = VerdictFix{"ElectronicKey", keyBytesText(*identity, key->compatibility)};

        // Sizes: the device's assemblies (asked once per instance), else the row's.
        const AssemblySize deviceTO = m_router.assemblySize(c.connectionPointTO, stepTimeout());
        const AssemblySize deviceOT = c.formatOT == RealTimeFormat::Heartbeat
                                          ? AssemblySize{uint16_t(0), false}
                                          : m_router.assemblySize(c.connectionPointOT, stepTimeout());
        // Sizes the device names are checked against what a connection carries, never wrapped.
        const uint32_t overheadTO = kSequenceCountBytes + headerBytes(c.formatTO);
        const uint32_t overheadOT = kSequenceCountBytes + headerBytes(c.formatOT);
        for (const auto& [size, point, overhead] : {std::tuple{deviceTO, c.connectionPointTO, overheadTO},
                                                    std::tuple{deviceOT, c.connectionPointOT, overheadOT}})
            if (size.bytes && *size.bytes + overhead > kMaxWireSize) {
                v.verdict = Verdict::Refused;
                appendPart(v.message, sizeTooLargeMessage(point, *size.bytes, kMaxWireSize - overhead, t()));
                return;
            }
        const uint16_t toData = deviceTO.bytes ? *deviceTO.bytes : clampData(c.rowInputEnd());
        const uint16_t otData = deviceOT.bytes ? *deviceOT.bytes : clampData(c.rowOutputEnd());
        v.sizesFrom = deviceTO.bytes && deviceOT.bytes ? SizesFrom::Device : SizesFrom::Row;
        std::string missing;
        if (deviceTO.noSuchAssembly)
            appendPart(missing, noSuchAssemblyMessage(c.connectionPointTO, t()));
        if (deviceOT.noSuchAssembly)
            appendPart(missing, noSuchAssemblyMessage(c.connectionPointOT, t()));

        if (!ensureSession(v))
            return;
        if (!m_channel.open(m_session.localAddress(), m_s.options.ioPort)) {
            unreachable(v, NetFailure::NoSocket, milliseconds(0));
            return;
        }

        ForwardOpenParams p;
        p.connectionSerial = static_cast<uint16_t>(m_random());
        p.originatorVendorId = kOriginatorVendorId;
        p.originatorSerial = originatorSerial();
        p.otConnectionId = static_cast<uint32_t>(m_random()) | 1u;
        p.toConnectionId = static_cast<uint32_t>(m_random()) | 1u;
        p.otRpiUs = p.toRpiUs = rpiMicroseconds(c.rpiMs);
        p.connectionPath = connectionPath(c);
        p.otWireSize = static_cast<uint16_t>(otData + overheadOT);
        p.toWireSize = static_cast<uint16_t>(toData + overheadTO);
        if (p.connectionPath.size() > 510) {
            v.verdict = Verdict::Refused;
            appendPart(v.message, pathTooLongMessage(p.connectionPath.size(), t()));
            return;
        }
        // The device sends T->O packets to the port this socket listens on.
        const std::vector<CpfItem> extra{sockaddrItem(kItemSockaddrTO, m_session.localAddress(), m_channel.port())};

        const uint16_t firstOtWire = p.otWireSize;
        bool size0109Applied = false;
        bool size0109ToOt = false;
        for (int attempt = 1;; ++attempt) {
            if (!ensureSession(v))
                return;
            const auto sentAt = Clock::now();
            const milliseconds timeout = stepTimeout();
            const ForwardOpenOutcome out = m_manager.forwardOpen(p, extra, timeout);
            using Kind = ForwardOpenOutcome::Kind;
            if (out.kind == Kind::Accepted) {
                v.generalStatus = out.status.general;
                v.extendedStatus = out.status.extended();
                accepted(index, p, extra, out, identity.has_value());
                return;
            }
            if (out.kind != Kind::Refused) {
                if (out.kind == Kind::NoReply) {
                    v.verdict = Verdict::Unreachable;
                    v.waited = timeout;
                    appendPart(v.message, forwardOpenNoReplyMessage(timeout, t()));
                } else if (out.kind == Kind::Unreadable && out.foreign) {
                    v.verdict = Verdict::Unreachable;
                    appendPart(v.message, replyNotOursMessage(v.address, t()));
                } else {
                    const NetFailure f = out.kind == Kind::Unreadable ? NetFailure::Unreadable : failureOf(out.net);
                    unreachable(v, f, toMs(Clock::now() - sentAt));
                }
                if (out.closeUnanswered)
                    appendPart(v.message, closeUnansweredMessage(t()));
                return;
            }
            v.generalStatus = out.status.general;
            v.extendedStatus = out.status.extended();
            v.toSize = dataSizeTO(c, p.toWireSize);
            v.otSize = dataSizeOT(c, p.otWireSize);

            // A size the device names is tried once more in its place.
            if (isSizeRefusal(out.status) && attempt < kMaxForwardOpenAttempts) {
                const uint16_t ext = *out.status.extended();
                const uint16_t named = out.status.additional[1];
                bool retry = false;
                if (ext == 0x0127 && named != p.otWireSize) {
                    p.otWireSize = named;
                    retry = true;
                } else if (ext == 0x0128 && named != p.toWireSize) {
                    p.toWireSize = named;
                    retry = true;
                } else if (ext == 0x0109 && !size0109Applied) {
                    // The code does not tell the direction: the O->T size first, where it differs.
                    size0109Applied = true;
                    size0109ToOt = named != p.otWireSize;
                    (size0109ToOt ? p.otWireSize : p.toWireSize) = named;
                    retry = true;
                } else if (ext == 0x0109 && size0109ToOt) {
                    // The second answer tells which direction the first one meant.
                    if (named == firstOtWire) {
                        p.toWireSize = p.otWireSize;
                        p.otWireSize = firstOtWire;
                    } else {
                        p.toWireSize = named;
                    }
                    size0109ToOt = false;
                    retry = true;
                }
                if (retry) {
                    v.sizesFrom = SizesFrom::Refusal;
                    p.connectionSerial = static_cast<uint16_t>(m_random());
                    continue;
                }
            }
            refused(v, c, out.status, p, identity);
            appendPart(v.message, missing);
            return;
        }
    }

    void refused(RowVerdict& v, const RowConnection& c, const CipStatus& s, const ForwardOpenParams& p,
                 const std::optional<DeviceIdentity>& identity)
    {
        v.verdict = Verdict::Refused;
        const auto ext = s.extended();
        // Without an identity to compare, the device's refusal names the key field.
        if (c.electronicKey && !identity && s.general == 0x01 && ext) {
            if (*ext == 0x0114)
                v.keyFields = {KeyField::VendorId, KeyField::ProductCode};
            else if (*ext == 0x0115)
                v.keyFields = {KeyField::DeviceType};
            else if (*ext == 0x0116)
                v.keyFields = {KeyField::MajorRevision, KeyField::MinorRevision};
            if (!v.keyFields.empty())
                v.key = KeyResult::Mismatch;
        }
        // The device read the key and found nothing wrong with it.
        if (c.electronicKey && !identity && v.key == KeyResult::NotSent)
            v.key = KeyResult::Match;
        // A size the device names where the row's own sizes were sent: the row's count to type.
        if (isSizeRefusal(s) && !v.fix) {
            const bool ot = *ext == 0x0127 || (*ext == 0x0109 && s.additional[1] != p.toWireSize);
            const uint16_t data = ot ? dataSizeOT(c, s.additional[1]) : dataSizeTO(c, s.additional[1]);
            const uint16_t start = ot ? c.startOutput : c.startInput;
            if (data >= start)
                v.fix = VerdictFix{ot ? "Num_Output" : "Num_Input", std::to_string(data - start)};
        }
        if (!v.fix && identity && refusesConnectionPoint(s))
            v.fix = connectionPointFix(c, *identity);
        std::string m = conflictMessage(v.conflictsWith, t());
        appendPart(m, refusalMessage(v, c, s, identity, p.toWireSize, t()));
        appendPart(v.message, m);
    }

    static bool refusesConnectionPoint(const CipStatus& s)
    {
        const auto ext = s.extended();
        if (s.general == 0x04 || s.general == 0x05)
            return true;
        return s.general == 0x01 && ext &&
               (*ext == 0x0107 || *ext == 0x0117 || *ext == 0x012A || *ext == 0x012B || *ext == 0x0315);
    }

    // The connection point to type, where the device's EDS file names its connections: the row's
    // point of one direction is none of the file's, while a connection of the file has the row's
    // other point (else the file's first connection gives the O->T point).
    std::optional<VerdictFix> connectionPointFix(const RowConnection& c, const DeviceIdentity& identity)
    {
        if (m_s.options.edsFolder.empty())
            return std::nullopt;
        if (!m_edsRead) {
            m_edsRead = true;
            if (const auto file = findEdsFor(m_s.options.edsFolder, identity)) {
                EdsReader reader;
                try {
                    reader.readEdsFile(*file);
                    m_edsConnections = reader.connectionList;
                } catch (const std::exception&) {
                    // A file that cannot be read names no connection point.
                }
            }
        }
        if (m_edsConnections.empty())
            return std::nullopt;
        const auto hasOT = [&](uint32_t p) {
            return std::any_of(m_edsConnections.begin(), m_edsConnections.end(),
                               [p](const EdsConnection& e) { return e.ConnPointOT == p; });
        };
        const auto hasTO = [&](uint32_t p) {
            return std::any_of(m_edsConnections.begin(), m_edsConnections.end(),
                               [p](const EdsConnection& e) { return e.ConnPointTO == p; });
        };
        for (const EdsConnection& e : m_edsConnections) {
            if (!hasOT(c.connectionPointOT) && e.ConnPointTO == c.connectionPointTO)
                return VerdictFix{"Connection_Point_O_T", std::to_string(e.ConnPointOT)};
            if (!hasTO(c.connectionPointTO) && e.ConnPointOT == c.connectionPointOT)
                return VerdictFix{"Connection_Point_T_O", std::to_string(e.ConnPointTO)};
        }
        if (!hasOT(c.connectionPointOT))
            return VerdictFix{"Connection_Point_O_T", std::to_string(m_edsConnections.front().ConnPointOT)};
        return std::nullopt;
    }

    void accepted(size_t index, const ForwardOpenParams& p, const std::vector<CpfItem>& extra,
                  const ForwardOpenOutcome& out, bool identityKnown)
    {
        const RowConnection& c = m_s.rows[index];
        RowVerdict& v = m_s.verdicts[index];
        v.toSize = dataSizeTO(c, p.toWireSize);
        v.otSize = dataSizeOT(c, p.otWireSize);
        v.fits = c.rowInputEnd() <= v.toSize && c.rowOutputEnd() <= v.otSize;
        v.verdict = v.fits ? Verdict::Accepted : Verdict::DoesNotFit;
        // Without an identity to compare, the device's acceptance says the key matches.
        if (c.electronicKey && !identityKnown && v.key == KeyResult::NotSent)
            v.key = KeyResult::Match;
        if (!v.fix && c.rowInputEnd() > v.toSize)
            v.fix = c.startInput < v.toSize
                        ? VerdictFix{"Num_Input", std::to_string(v.toSize - c.startInput)}
                        : VerdictFix{"Start_Input", std::to_string(v.toSize - std::min(v.toSize, c.numInput))};
        if (!v.fix && c.rowOutputEnd() > v.otSize)
            v.fix = c.startOutput < v.otSize
                        ? VerdictFix{"Num_Output", std::to_string(v.otSize - c.startOutput)}
                        : VerdictFix{"Start_Output", std::to_string(v.otSize - std::min(v.otSize, c.numOutput))};
        m_identityKnown = identityKnown;

        OpenRow o;
        o.index = index;
        o.params = p;
        o.extra = extra;
        o.openedAt = Clock::now();
        const auto rpi = std::chrono::microseconds(std::max<uint32_t>(p.toRpiUs, 1000));
        o.lostAfter = std::max<Clock::duration>(rpi * kLostAfterRpis, kLostAfterLeast);
        m_open.push_back(std::move(o));
        startIo(m_open.back(), out);
        if (m_s.options.listen.count() > 0 && m_s.callbacks.rowOpened) {
            RowVerdict now = v;
            now.message = acceptedMessage(v, c, identityKnown, t());
            m_s.callbacks.rowOpened(now);
        }
    }

    void startIo(OpenRow& o, const ForwardOpenOutcome& out)
    {
        const RowConnection& c = m_s.rows[o.index];
        const uint16_t otPort =
            out.reply.sockaddrOT && out.reply.sockaddrOT->port != 0 ? out.reply.sockaddrOT->port : kIoPort;
        o.io = std::make_unique<IoConnection>(m_channel, c, o.params, out.success, m_address, otPort,
                                              dataSizeOT(c, o.params.otWireSize));
        const size_t index = o.index;
        o.io->onData = [this, index](std::span<const uint8_t> data, uint16_t sequence) {
            // What comes back once a drive says Idle is the answer to Idle, not to the outputs.
            if (m_driveEnded)
                return;
            RowVerdict& v = m_s.verdicts[index];
            v.data.assign(data.begin(), data.end());
            ++v.packetsReceived;
            if (m_s.callbacks.ioData)
                m_s.callbacks.ioData(m_s.rows[index].row, data, sequence);
            if (m_awaitingFirstData && allHaveData())
                m_runner.wake();
            if (m_listening)
                m_runner.wake();
        };
        applyDrive(o);
        o.io->start(m_io);
    }

    // Run and the row's data, where the drive asks for it, the device accepted the row as it
    // stands and the O->T format can say Idle again afterwards.
    void applyDrive(OpenRow& o)
    {
        if (!m_s.options.drive || !o.io || m_driveEnded)
            return;
        const RowConnection& c = m_s.rows[o.index];
        if (m_s.verdicts[o.index].verdict != Verdict::Accepted || c.formatOT != RealTimeFormat::RunIdleHeader)
            return;
        if (const auto data = m_s.options.drive->outputs(c.row))
            o.io->driveOutputs(*data);
    }

    // The end of a drive: every connection that was driven says Idle with zero data, a few
    // packets in a row, before its Forward_Close. Runs also after a stop or a cancel.
    void idleBeforeClose()
    {
        if (!m_s.options.drive)
            return;
        m_driveEnded = true;
        Clock::duration interval{};
        bool any = false;
        for (OpenRow& o : m_open)
            if (o.io && o.io->runPacketsSent() > 0) {
                o.io->idleOutputs();
                interval = std::max(interval, o.io->rpi());
                any = true;
            }
        if (!any)
            return;
        interval = std::min<Clock::duration>(interval, kIdleIntervalMost);
        for (int i = 0; i < kIdlePacketsBeforeClose; ++i) {
            for (OpenRow& o : m_open)
                if (o.io && o.io->runPacketsSent() > 0)
                    o.io->sendOnce();
            pause(interval);
        }
    }

    // A wait that a cancel does not shorten (within kWaitAfterCancel): the I/O goes on meanwhile.
    void pause(Clock::duration d)
    {
        asio::steady_timer timer(m_io);
        m_runner.run(
            d,
            [&timer](auto done) {
                timer.expires_at(Clock::time_point::max());
                timer.async_wait([done](const asio::error_code&) { done(); });
            },
            [&timer] { timer.cancel(); }, Cancellable::No);
    }

    bool isOpen(size_t index) const
    {
        return std::any_of(m_open.begin(), m_open.end(), [index](const OpenRow& o) { return o.index == index; });
    }

    bool allHaveData() const
    {
        return std::all_of(m_open.begin(), m_open.end(),
                           [this](const OpenRow& o) { return m_s.verdicts[o.index].packetsReceived > 0; });
    }

    Clock::duration firstDataWait(const OpenRow& o) const
    {
        const auto rpi = std::chrono::microseconds(std::max<uint32_t>(o.params.toRpiUs, 1000));
        return std::max<Clock::duration>(rpi * kFirstDataRpis, kFirstDataLeast);
    }

    // The first T->O packet of every open connection, each awaited four RPIs (at least 100 ms)
    // from its acceptance.
    void awaitFirstData()
    {
        if (m_open.empty())
            return;
        Clock::time_point until{};
        for (const OpenRow& o : m_open)
            until = std::max(until, o.openedAt + firstDataWait(o));
        m_awaitingFirstData = true;
        while (!allHaveData() && Clock::now() < until)
            if (m_runner.sleepUntil(until) == WaitResult::Cancelled)
                break;
        m_awaitingFirstData = false;
    }

    // Keeps the connections open, reopening each lost one about once a second, until the listen
    // time ends or the run is cancelled.
    void listen()
    {
        const bool untilStopped = m_s.options.listen == kListenUntilStopped;
        const auto start = Clock::now();
        const auto end = untilStopped ? Clock::time_point::max() : start + m_s.options.listen;
        auto nextNop = start + kNopInterval;
        m_listening = true;
        while (!m_runner.cancelled() && !m_driveEnded) {
            const auto now = Clock::now();
            if (now >= end)
                break;
            for (OpenRow& o : m_open)
                checkLink(o, now);
            if (m_driveEnded)
                break;
            if (now >= nextNop) {
                m_session.nop();
                nextNop = now + kNopInterval;
            }
            Clock::time_point next = std::min(end, nextNop);
            for (const OpenRow& o : m_open) {
                if (o.lost)
                    next = std::min(next, o.nextReopen);
                else if (o.io)
                    next = std::min(next, o.io->lastPacketAt().value_or(o.openedAt) + o.lostAfter);
            }
            if (m_runner.sleepUntil(next) == WaitResult::Cancelled)
                break;
        }
        m_listening = false;
        m_listened = toMs(Clock::now() - start);
    }

    void checkLink(OpenRow& o, Clock::time_point now)
    {
        RowVerdict& v = m_s.verdicts[o.index];
        if (!v.listen)
            v.listen = ListenStats{};
        if (!o.lost && o.io && now >= o.io->lastPacketAt().value_or(o.openedAt) + o.lostAfter && m_s.options.drive) {
            // A drive is not opened again behind the user's back: the loss ends it, and the
            // connections say Idle and are closed as at every end.
            ++v.listen->lost;
            v.lostWhileDriven = o.io->runPacketsSent() > 0;
            m_driveEnded = true;
            if (m_s.callbacks.linkChanged)
                m_s.callbacks.linkChanged(m_s.rows[o.index].row, true);
            return;
        }
        if (!o.lost && o.io && now >= o.io->lastPacketAt().value_or(o.openedAt) + o.lostAfter) {
            o.lost = true;
            ++v.listen->lost;
            keepCounts(o);
            o.io->stop();
            // The device may still hold it; a device that restarted answers as it will.
            m_manager.forwardClose(o.params, stepTimeoutForListen());
            o.io.reset();
            o.nextReopen = now + m_s.options.reopenInterval;
            if (m_s.callbacks.linkChanged)
                m_s.callbacks.linkChanged(m_s.rows[o.index].row, true);
            return;
        }
        if (o.lost && now >= o.nextReopen) {
            o.nextReopen = now + m_s.options.reopenInterval;
            if (m_session.ensureOpen(m_address, m_s.options.port, m_s.options.timeout) != NetResult::Ok)
                return;
            ForwardOpenParams p = o.params;
            p.connectionSerial = static_cast<uint16_t>(m_random());
            p.otConnectionId = static_cast<uint32_t>(m_random()) | 1u;
            p.toConnectionId = static_cast<uint32_t>(m_random()) | 1u;
            std::vector<CpfItem> extra{sockaddrItem(kItemSockaddrTO, m_session.localAddress(), m_channel.port())};
            const ForwardOpenOutcome out = m_manager.forwardOpen(p, extra, m_s.options.timeout);
            if (out.kind != ForwardOpenOutcome::Kind::Accepted)
                return;
            o.params = p;
            o.extra = extra;
            o.lost = false;
            o.openedAt = Clock::now();
            if (!o.reopenedOnce) {
                o.reopenedOnce = true;
                o.packetsAtReopen = v.packetsReceived;
            }
            ++v.listen->reopened;
            startIo(o, out);
            if (m_s.callbacks.linkChanged)
                m_s.callbacks.linkChanged(m_s.rows[o.index].row, false);
        }
    }

    milliseconds stepTimeoutForListen() const { return std::min(m_s.options.timeout, kWaitAfterCancel); }

    // The intervals of a connection that ends, kept for the row's figures.
    void keepCounts(OpenRow& o)
    {
        if (!o.io)
            return;
        const PacketIntervals& i = o.io->intervals();
        o.intervals.count += i.count;
        o.intervals.total += i.total;
        o.intervals.min = std::min(o.intervals.min, i.min);
        o.intervals.max = std::max(o.intervals.max, i.max);
    }

    // The verdict of an accepted row as its test ended: silent without data, the figures of listening.
    void finishOpen(OpenRow& o)
    {
        const RowConnection& c = m_s.rows[o.index];
        RowVerdict& v = m_s.verdicts[o.index];
        if (o.io) {
            v.outputsHeldBack = o.io->outputsHeldBack();
            v.runPackets += o.io->runPacketsSent();
        }
        keepCounts(o);
        std::string m = conflictMessage(v.conflictsWith, t());
        if (v.packetsReceived == 0) {
            const auto waited = m_s.options.listen.count() > 0 ? m_listened : toMs(firstDataWait(o));
            if (v.verdict == Verdict::Accepted)
                v.verdict = Verdict::Silent;
            appendPart(m, silentMessage(waited, t()));
        }
        appendPart(m, acceptedMessage(v, c, m_identityKnown, t()));
        if (v.listen || m_s.options.listen.count() > 0) {
            if (!v.listen)
                v.listen = ListenStats{};
            ListenStats& l = *v.listen;
            l.packets = v.packetsReceived;
            l.packetsAfterReopen = o.reopenedOnce ? v.packetsReceived - o.packetsAtReopen : 0;
            if (o.intervals.count > 0) {
                const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
                l.rpiMinMs = ms(o.intervals.min);
                l.rpiMaxMs = ms(o.intervals.max);
                l.rpiMeanMs = ms(o.intervals.total) / double(o.intervals.count);
            }
            appendPart(m, listenMessage(v, m_listened, t()));
        } else if (v.outputsHeldBack) {
            appendPart(m, outputsHeldBackMessage(t()));
        }
        v.message = m;
    }

    // Forward_Close, whatever was asked before: the device is left free. Runs also after a stop.
    void closeRow(OpenRow& o)
    {
        if (o.io)
            o.io->stop();
        if (o.lost)
            return; // closed when it was lost; no reopen was accepted since
        milliseconds timeout = std::min(m_s.options.timeout, kWaitAfterCancel);
        // After a cancel all closing of the device together takes at most kWaitAfterCancel, so
        // that a stop never waits out one time-out per row.
        if (m_runner.cancelled()) {
            const auto now = Clock::now();
            if (!m_closeDeadline)
                m_closeDeadline = now + kWaitAfterCancel;
            timeout = std::min(timeout, *m_closeDeadline > now ? toMs(*m_closeDeadline - now) : milliseconds(0));
        }
        if (timeout.count() <= 0 || !m_manager.forwardClose(o.params, timeout))
            appendPart(m_s.verdicts[o.index].message, closeUnansweredMessage(t()));
    }

    Clock::time_point runStart() const { return m_s.runDeadline - runLimit(m_s.options); }

public:
    static milliseconds runLimit(const VerifyOptions& o)
    {
        return o.runLimit.count() > 0 ? o.runLimit : kDefaultRunLimit;
    }

private:
    Shared& m_s;
    uint32_t m_address;
    asio::io_context m_io;
    OperationRunner m_runner;
    IoChannel m_channel;
    EncapSession m_session;
    MessageRouter m_router;
    ConnectionManager m_manager;
    std::mt19937 m_random;
    std::vector<OpenRow> m_open;
    Clock::time_point m_rowDeadline = Clock::time_point::max();
    std::optional<NetFailure> m_sessionFailure;
    milliseconds m_sessionWaited{0};
    bool m_sessionTried = false;
    bool m_sessionOpenedOnce = false;
    bool m_identityKnown = false;
    bool m_edsRead = false;
    std::optional<Clock::time_point> m_closeDeadline;
    std::vector<EdsConnection> m_edsConnections;
    bool m_awaitingFirstData = false;
    bool m_listening = false;
    milliseconds m_listened{0};
    size_t m_driveSubscription = 0;
    bool m_driveEnded = false;
};

// Set on the threads of a verify, so that a stop asked for from a callback does not wait for
// the thread it runs on.
thread_local bool t_verifyThread = false;

std::vector<RowVerdict> runVerify(const std::vector<RowConnection>& rows, const VerifyOptions& options,
                                  const TextTable& texts, const VerifyCallbacks& callbacks, CancelToken* cancel)
{
    std::vector<RowVerdict> verdicts(rows.size());
    Shared shared{rows, options, texts, callbacks, cancel, verdicts, Clock::now() + DeviceVerify::runLimit(options)};

    // Which rows hold a connection an earlier row already holds: known before any test.
    std::vector<ConnectionOwnerKey> keys;
    std::vector<size_t> keyIndex;
    for (size_t i = 0; i < rows.size(); ++i) {
        verdicts[i].row = rows[i].row;
        verdicts[i].address = rows[i].address;
        verdicts[i].rpiMs = rows[i].rpiMs;
        if (rows[i].ipv4 && !rows[i].checkFault) {
            keys.push_back({rows[i].row, *rows[i].ipv4, rows[i].connectionPointOT, rows[i].connectionPointTO});
            keyIndex.push_back(i);
        }
    }
    const auto holders = sharedConnections(keys);
    for (size_t k = 0; k < keys.size(); ++k)
        verdicts[keyIndex[k]].conflictsWith = holders[k];

    // Rows the check refuses and rows without an address a device can have are answered at once;
    // the others are grouped by device, in the order of their first row.
    std::vector<std::pair<uint32_t, std::vector<size_t>>> devices;
    std::map<uint32_t, size_t> deviceIndex;
    for (size_t i = 0; i < rows.size(); ++i) {
        RowVerdict& v = verdicts[i];
        if (rows[i].checkFault || !rows[i].ipv4) {
            v.verdict = rows[i].checkFault ? Verdict::NotTested : Verdict::Unreachable;
            v.message = rows[i].checkFault ? notTestedMessage(rows[i], texts) : noIpv4Message(rows[i].address, texts);
            if (callbacks.rowStarted)
                callbacks.rowStarted(v.row);
            if (callbacks.rowDone)
                callbacks.rowDone(v);
            continue;
        }
        const auto [it, inserted] = deviceIndex.emplace(*rows[i].ipv4, devices.size());
        if (inserted)
            devices.push_back({*rows[i].ipv4, {}});
        devices[it->second].second.push_back(i);
    }

    // A fixed I/O port can be bound once only: then the devices take turns.
    size_t parallel = std::max<size_t>(1, options.maxParallelDevices);
    if (options.ioPort != 0)
        parallel = 1;
    parallel = std::min(parallel, devices.size());
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        // The caller's thread works too; it is a verify thread only as long as it does.
        const bool was = std::exchange(t_verifyThread, true);
        struct Restore
        {
            bool value;
            ~Restore() { t_verifyThread = value; }
        } restore{was};
        for (;;) {
            const size_t d = next.fetch_add(1);
            if (d >= devices.size())
                return;
            DeviceVerify run(shared, devices[d].first);
            run.run(devices[d].second);
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < parallel; ++i)
        threads.emplace_back(worker);
    if (parallel > 0)
        worker();
    for (std::thread& th : threads)
        th.join();
    if (callbacks.ended)
        callbacks.ended(verdicts);
    return verdicts;
}

} // namespace

std::vector<RowVerdict> verifyRows(const std::vector<RowConnection>& rows, const VerifyOptions& options,
                                   const TextTable& texts, const VerifyCallbacks& callbacks, CancelToken* cancel)
{
    return runVerify(rows, options, texts, callbacks, cancel);
}

struct VerifySession::State
{
    std::vector<RowConnection> rows;
    VerifyOptions options;
    TextTable texts;
    VerifyCallbacks callbacks;
    CancelToken stop;
    mutable std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    std::vector<RowVerdict> results;
    std::thread thread;
};

VerifySession::VerifySession(std::vector<RowConnection> rows, VerifyOptions options, const TextTable& texts,
                             VerifyCallbacks callbacks)
    : m_state(std::make_shared<State>())
{
    m_state->rows = std::move(rows);
    m_state->options = std::move(options);
    m_state->texts = texts;
    m_state->callbacks = std::move(callbacks);
    // The thread shares the state, so that it outlives a session dropped from a callback.
    m_state->thread = std::thread([s = m_state] {
        t_verifyThread = true;
        // The results are there before the ended callback runs.
        VerifyCallbacks callbacks = s->callbacks;
        callbacks.ended = nullptr;
        auto results = runVerify(s->rows, s->options, s->texts, callbacks, &s->stop);
        {
            std::lock_guard lock(s->mutex);
            s->results = results;
            s->finished = true;
            s->cv.notify_all();
        }
        if (s->callbacks.ended)
            s->callbacks.ended(results);
    });
}

VerifySession::~VerifySession()
{
    stop();
    if (m_state->thread.joinable())
        m_state->thread.detach(); // dropped from one of its own callbacks: it ends by itself
}

void VerifySession::stop()
{
    m_state->stop.cancel();
    if (t_verifyThread)
        return;
    if (m_state->thread.joinable())
        m_state->thread.join();
}

void VerifySession::requestStop()
{
    m_state->stop.cancel();
}

bool VerifySession::finished() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

bool VerifySession::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->cv.wait_for(lock, timeout, [this] { return m_state->finished; });
}

std::vector<RowVerdict> VerifySession::results() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished ? m_state->results : std::vector<RowVerdict>{};
}

} // namespace qx::cip
