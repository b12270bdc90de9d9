#include "cip/Verify.h"

#include "cip/Decoders.h"
#include "cip/EncapSession.h"
#include "cip/Requests.h"
#include "cip/Wait.h"
#include "common/Strings.h"
#include "text/ErrorText.h"

#include <asio.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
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

std::string hexText(unsigned v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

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

void appendPart(std::string& message, const std::string& part)
{
    if (part.empty())
        return;
    if (!message.empty())
        message += "; ";
    message += part;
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
    return t.text(TextId::CipKeyFieldVendor);
}

std::string keyFieldsText(const std::vector<KeyField>& fields, const TextTable& t)
{
    std::string s;
    for (KeyField f : fields)
        s += (s.empty() ? "" : ", ") + keyFieldText(f, t);
    return s;
}

bool isSizeRefusal(const CipStatus& s)
{
    const auto ext = s.extended();
    return s.general == 0x01 && ext && (*ext == 0x0109 || *ext == 0x0127 || *ext == 0x0128) && s.additional.size() >= 2;
}

// One accepted connection while it is open.
struct OpenConnection
{
    size_t index = 0; // into the rows and verdicts
    ForwardOpenParams params;
    uint32_t otConnectionId = 0;
    uint32_t toConnectionId = 0;
    uint32_t deviceAddress = 0;
    uint16_t otPort = kIoPort;
    std::vector<uint8_t> otPayload; // what each O->T packet carries after its sequence count
    bool sendOutputs = false;
    uint32_t encapSequence = 0;
    uint16_t sequenceCount = 0;
    Clock::duration rpi{};
    Clock::time_point nextSend{};
    Clock::time_point openedAt{};
};

struct Shared
{
    const std::vector<RowConnection>& rows;
    const VerifyOptions& options;
    const TextTable& texts;
    const VerifyCallbacks& callbacks;
    const std::atomic<bool>* cancel;
    std::vector<RowVerdict>& verdicts;
};

// The work on one device: its rows one after the other over one encapsulation session.
class DeviceRun
{
public:
    DeviceRun(Shared& s, uint32_t address)
        : m_s(s), m_address(address), m_session(m_io, s.cancel), m_udp(m_io), m_random(std::random_device{}())
    {
    }

    void run(const std::vector<size_t>& rowIndexes)
    {
        const bool untilStopped = m_s.options.listen == kListenUntilStopped;
        for (size_t index : rowIndexes) {
            if (m_s.callbacks.rowStarted)
                m_s.callbacks.rowStarted(m_s.rows[index].row);
            std::optional<OpenConnection> open = tryRow(index);
            if (open && m_s.options.listen.count() > 0) {
                if (m_s.callbacks.rowOpened)
                    m_s.callbacks.rowOpened(m_s.verdicts[index]);
                if (untilStopped) {
                    m_open.push_back(std::move(*open));
                    continue;
                }
                std::vector<OpenConnection> one{std::move(*open)};
                listen(one, Clock::now() + m_s.options.listen);
                open = std::move(one.front());
            }
            if (open)
                closeConnection(*open);
            finishRow(index);
        }
        if (!m_open.empty()) {
            listen(m_open, Clock::time_point::max());
            for (OpenConnection& c : m_open) {
                closeConnection(c);
                finishRow(c.index);
            }
            m_open.clear();
        }
        m_session.setCancel(nullptr);
        m_session.close();
    }

private:
    const TextTable& t() const { return m_s.texts; }
    milliseconds timeout() const { return m_s.options.timeout; }

    void finishRow(size_t index)
    {
        if (m_s.callbacks.rowDone)
            m_s.callbacks.rowDone(m_s.verdicts[index]);
    }

    // Unreachable, with the message of what failed.
    void unreachable(RowVerdict& v, NetResult r, milliseconds waited)
    {
        v.verdict = Verdict::Unreachable;
        v.waited = waited;
        std::string m;
        switch (r) {
        case NetResult::Refused:
            m = fillPlaces(t().text(TextId::CipConnectionRefused), {v.address, std::to_string(m_s.options.port)});
            break;
        case NetResult::Rejected:
            m = fillPlaces(t().text(TextId::CipSessionRefused),
                           {v.address, hexText(m_session.encapsulationStatus(), 4)});
            break;
        case NetResult::Closed:
            m = fillPlaces(t().text(TextId::CipConnectionClosedByDevice), {v.address});
            break;
        case NetResult::Malformed:
            m = fillPlaces(t().text(TextId::CipUnreadableReply), {v.address});
            break;
        case NetResult::NoRoute:
            m = noRouteMessage(v.address, t());
            break;
        case NetResult::Cancelled:
            m = t().text(TextId::CipCancelled);
            break;
        default:
            m = fillPlaces(t().text(TextId::CipNoAnswer), {v.address, std::to_string(waited.count())});
            break;
        }
        appendPart(v.message, m);
    }

    NetResult ensureSession(milliseconds& waited)
    {
        if (m_session.open())
            return NetResult::Ok;
        m_session.close();
        const auto start = Clock::now();
        NetResult r = m_session.connect(m_address, m_s.options.port, timeout());
        if (r == NetResult::Ok)
            r = m_session.registerSession(timeout());
        waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        if (r == NetResult::TimedOut)
            waited = timeout();
        if (r != NetResult::Ok)
            m_session.close();
        return r;
    }

    // A request over the session; a broken session is closed so that the next step connects anew.
    NetResult request(const std::vector<uint8_t>& mr, const std::vector<CpfItem>& extra, RRDataReply& reply)
    {
        const NetResult r = m_session.request(mr, extra, timeout(), reply);
        if (r != NetResult::Ok && r != NetResult::Rejected)
            m_session.close();
        return r;
    }

    void readIdentity()
    {
        if (m_identityAsked)
            return;
        m_identityAsked = true;
        RRDataReply reply;
        if (request(getAttributesAllRequest(kClassIdentity, 1), {}, reply) == NetResult::Ok) {
            const auto mr = decodeMessageRouterReply(reply.unconnectedData);
            if (mr && mr->service == kServiceGetAttributesAll && mr->status.ok())
                m_identity = decodeIdentity(mr->data);
        }
        if (!m_identity && m_session.open()) {
            DeviceIdentity id;
            const NetResult r = m_session.listIdentity(timeout(), id);
            if (r == NetResult::Ok)
                m_identity = id;
            else if (r != NetResult::Rejected)
                m_session.close(); // the stream may be out of step: the next step connects anew
        }
    }

    std::optional<uint16_t> assemblySize(uint16_t instance)
    {
        if (!m_session.open())
            return std::nullopt;
        RRDataReply reply;
        if (request(getAttributeSingleRequest(kClassAssembly, instance, kAttributeAssemblySize), {}, reply) !=
            NetResult::Ok)
            return std::nullopt;
        const auto mr = decodeMessageRouterReply(reply.unconnectedData);
        if (!mr || mr->service != kServiceGetAttributeSingle || !mr->status.ok())
            return std::nullopt;
        return decodeAssemblySize(mr->data);
    }

    bool openUdp()
    {
        if (m_udp.is_open())
            return true;
        asio::error_code ec;
        m_udp.open(asio::ip::udp::v4(), ec);
        if (ec)
            return false;
        m_udp.bind(asio::ip::udp::endpoint(asio::ip::address_v4(m_session.localAddress()), m_s.options.ioPort), ec);
        if (ec) {
            m_udp.close(ec);
            return false;
        }
        return true;
    }

    uint16_t udpPort() const
    {
        asio::error_code ec;
        const auto ep = m_udp.local_endpoint(ec);
        return ec ? kIoPort : ep.port();
    }

    // The hint a refusal gives on what to change in the row.
    std::string refusalHint(const RowConnection& c, const CipStatus& s, uint16_t otWire, uint16_t toWire)
    {
        const auto ext = s.extended();
        if (s.general == 0x04 || s.general == 0x05)
            return t().text(TextId::CipHintConnectionPoint);
        if (s.general != 0x01 || !ext)
            return {};
        switch (*ext) {
        case 0x0114:
        case 0x0115:
            if (m_identity)
                return fillPlaces(t().text(TextId::CipHintIdentity),
                                  {std::to_string(m_identity->vendorId), std::to_string(m_identity->deviceType),
                                   std::to_string(m_identity->productCode)});
            return {};
        case 0x0116:
            if (m_identity)
                return fillPlaces(t().text(TextId::CipHintRevision), {revisionText(*m_identity)});
            return {};
        case 0x0109:
        case 0x0127:
        case 0x0128:
            if (s.additional.size() >= 2) {
                const bool ot = *ext == 0x0127 || (*ext == 0x0109 && s.additional[1] != toWire);
                const uint16_t size = s.additional[1];
                const uint16_t data = ot ? dataSizeOT(c, size) : dataSizeTO(c, size);
                return fillPlaces(t().text(TextId::CipHintSize),
                                  {std::to_string(size), t().text(ot ? TextId::CipDirectionOT : TextId::CipDirectionTO),
                                   std::to_string(data)});
            }
            (void)otWire;
            return {};
        case 0x0118:
        case 0x0126:
        case 0x0129:
            return fillPlaces(t().text(TextId::CipHintDataSegment),
                              {std::to_string(c.dataSegment ? c.dataSegment->size() : 0)});
        case 0x0107:
        case 0x0110:
        case 0x0117:
        case 0x012A:
        case 0x012B:
        case 0x012F:
        case 0x0315:
            return t().text(TextId::CipHintConnectionPoint);
        case 0x0111:
        case 0x0112:
        case 0x011B:
            return t().text(TextId::CipHintRpi);
        case 0x0100:
        case 0x0106:
            return t().text(TextId::CipHintInUse);
        default:
            return {};
        }
    }

    std::optional<OpenConnection> tryRow(size_t index)
    {
        const RowConnection& c = m_s.rows[index];
        RowVerdict& v = m_s.verdicts[index];
        v.row = c.row;
        v.address = c.address;
        // Until the identity or the device's answer judges it, the key has not reached the device.
        v.key = KeyResult::NotSent;
        if (cancelled(m_s.cancel)) {
            unreachable(v, NetResult::Cancelled, milliseconds(0));
            return std::nullopt;
        }
        milliseconds waited{0};
        if (const NetResult r = ensureSession(waited); r != NetResult::Ok) {
            unreachable(v, r, waited);
            return std::nullopt;
        }
        readIdentity();
        v.identity = m_identity;

        // The key as the identity judges it; without an identity the device's answer judges it.
        const auto key = c.electronicKey ? decodeKeyBytes(*c.electronicKey) : std::nullopt;
        if (c.electronicKey && key && m_identity)
            v.key = compareKey(*key, *m_identity, v.keyFields);
        else if (c.electronicKey && !key)
            v.key = KeyResult::Mismatch;

        // Sizes: the device's assemblies, else the row's.
        const auto deviceTO = assemblySize(c.connectionPointTO);
        const auto deviceOT =
            c.formatOT == RealTimeFormat::Heartbeat ? std::optional<uint16_t>(0) : assemblySize(c.connectionPointOT);
        uint16_t toData = deviceTO ? *deviceTO : clampData(c.rowInputEnd());
        uint16_t otData = deviceOT ? *deviceOT : clampData(c.rowOutputEnd());
        v.sizesFrom = deviceTO && deviceOT ? SizesFrom::Device : SizesFrom::Row;

        if (const NetResult r = ensureSession(waited); r != NetResult::Ok) {
            unreachable(v, r, waited);
            return std::nullopt;
        }
        if (!openUdp()) {
            unreachable(v, NetResult::Failed, milliseconds(0));
            return std::nullopt;
        }

        ForwardOpenParams p;
        p.connectionSerial = static_cast<uint16_t>(m_random());
        p.originatorVendorId = kOriginatorVendorId;
        p.originatorSerial = originatorSerial();
        p.otConnectionId = static_cast<uint32_t>(m_random()) | 1u;
        p.toConnectionId = static_cast<uint32_t>(m_random()) | 1u;
        p.otRpiUs = p.toRpiUs = rpiMicroseconds(c.rpiMs);
        p.connectionPath = connectionPath(c);
        p.otWireSize = wireSizeOT(c, otData);
        p.toWireSize = wireSizeTO(c, toData);
        if (p.connectionPath.size() > 510) {
            v.verdict = Verdict::Refused;
            appendPart(v.message,
                       fillPlaces(t().text(TextId::CipPathTooLong), {std::to_string(p.connectionPath.size())}));
            return std::nullopt;
        }
        // The device sends T->O packets to the port this socket listens on.
        const std::vector<CpfItem> extra{sockaddrItem(kItemSockaddrTO, m_session.localAddress(), udpPort())};

        const uint16_t firstOtWire = p.otWireSize;
        bool size0109Applied = false;
        bool size0109ToOt = false;
        for (int attempt = 1;; ++attempt) {
            RRDataReply reply;
            const auto sentAt = Clock::now();
            const NetResult r = request(forwardOpenRequest(p), extra, reply);
            if (r != NetResult::Ok) {
                // The device may have opened the connection without its answer reaching us.
                if (r == NetResult::TimedOut || r == NetResult::Cancelled || r == NetResult::Closed) {
                    OpenConnection maybe;
                    maybe.index = index;
                    maybe.params = p;
                    closeConnection(maybe, /*quiet=*/true);
                }
                if (r == NetResult::TimedOut) {
                    v.verdict = Verdict::Unreachable;
                    v.waited = timeout();
                    appendPart(v.message, fillPlaces(t().text(TextId::CipForwardOpenNoReply),
                                                     {std::to_string(timeout().count())}));
                } else {
                    unreachable(v, r, std::chrono::duration_cast<milliseconds>(Clock::now() - sentAt));
                }
                return std::nullopt;
            }
            const auto fo = decodeForwardOpenReply(reply.unconnectedData);
            if (!fo || (fo->status.ok() && !fo->success)) {
                unreachable(v, NetResult::Malformed, milliseconds(0));
                return std::nullopt;
            }
            v.generalStatus = fo->status.general;
            v.extendedStatus = fo->status.extended();
            if (fo->status.ok())
                return accepted(index, p, *fo->success, reply);

            // A size the device names is tried once more in its place.
            if (isSizeRefusal(fo->status) && attempt < kMaxForwardOpenAttempts) {
                const uint16_t ext = *fo->status.extended();
                const uint16_t named = fo->status.additional[1];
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
            refused(v, c, fo->status, p);
            return std::nullopt;
        }
    }

    void refused(RowVerdict& v, const RowConnection& c, const CipStatus& s, const ForwardOpenParams& p)
    {
        v.verdict = Verdict::Refused;
        v.toSize = dataSizeTO(c, p.toWireSize);
        v.otSize = dataSizeOT(c, p.otWireSize);
        const auto ext = s.extended();
        // Without an identity to compare, the device's refusal names the key field.
        if (c.electronicKey && !m_identity && s.general == 0x01 && ext) {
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
        if (c.electronicKey && !m_identity && v.key == KeyResult::NotSent)
            v.key = KeyResult::Match;
        appendPart(v.message, statusMessage(s.general, ext, t()));
        if (v.key == KeyResult::Mismatch && !v.keyFields.empty())
            appendPart(v.message, fillPlaces(t().text(TextId::CipKeyMismatch), {keyFieldsText(v.keyFields, t())}));
        appendPart(v.message, refusalHint(c, s, p.otWireSize, p.toWireSize));
        if (!m_identity)
            appendPart(v.message, t().text(TextId::CipIdentityUnknown));
    }

    OpenConnection accepted(size_t index, const ForwardOpenParams& p, const ForwardOpenSuccess& s,
                            const RRDataReply& reply)
    {
        const RowConnection& c = m_s.rows[index];
        RowVerdict& v = m_s.verdicts[index];
        v.toSize = dataSizeTO(c, p.toWireSize);
        v.otSize = dataSizeOT(c, p.otWireSize);
        v.fits = c.rowInputEnd() <= v.toSize && c.rowOutputEnd() <= v.otSize;
        v.verdict = v.fits ? Verdict::Accepted : Verdict::DoesNotFit;
        // Without an identity to compare, the device's acceptance says the key matches.
        if (c.electronicKey && !m_identity && v.key == KeyResult::NotSent)
            v.key = KeyResult::Match;

        const TextId from = v.sizesFrom == SizesFrom::Device    ? TextId::CipSizesFromDevice
                            : v.sizesFrom == SizesFrom::Refusal ? TextId::CipSizesFromRefusal
                                                                : TextId::CipSizesFromRow;
        appendPart(v.message, fillPlaces(t().text(TextId::CipAcceptedSizes),
                                         {std::to_string(v.toSize), std::to_string(v.otSize), t().text(from)}));
        if (c.rowInputEnd() > v.toSize)
            appendPart(v.message, fillPlaces(t().text(TextId::CipInputDoesNotFit),
                                             {std::to_string(c.rowInputEnd()), std::to_string(v.toSize)}));
        if (c.rowOutputEnd() > v.otSize)
            appendPart(v.message, fillPlaces(t().text(TextId::CipOutputDoesNotFit),
                                             {std::to_string(c.rowOutputEnd()), std::to_string(v.otSize)}));
        if (v.key == KeyResult::Mismatch)
            appendPart(v.message, fillPlaces(t().text(TextId::CipKeyMismatch), {keyFieldsText(v.keyFields, t())}));
        else if (v.key == KeyResult::Compatible)
            appendPart(v.message, t().text(TextId::CipKeyCompatible));
        if (!m_identity)
            appendPart(v.message, t().text(TextId::CipIdentityUnknown));

        OpenConnection o;
        o.index = index;
        o.params = p;
        o.otConnectionId = s.otConnectionId;
        o.toConnectionId = s.toConnectionId;
        o.deviceAddress = m_address;
        if (reply.sockaddrOT && reply.sockaddrOT->port != 0)
            o.otPort = reply.sockaddrOT->port;
        // Outputs never run: with a run/idle header every packet says Idle; a format without
        // header but with data would be taken as outputs, so nothing is sent at all.
        switch (c.formatOT) {
        case RealTimeFormat::RunIdleHeader:
            o.otPayload.assign(4 + size_t(v.otSize), 0); // header 0: Idle
            o.sendOutputs = true;
            break;
        case RealTimeFormat::ZeroLength:
        case RealTimeFormat::Heartbeat:
            o.sendOutputs = true; // no data: Idle, or the heartbeat
            break;
        case RealTimeFormat::Modeless:
            o.sendOutputs = v.otSize == 0;
            break;
        }
        const auto rpi = std::chrono::microseconds(std::max<uint32_t>(p.otRpiUs, 1000));
        o.rpi = rpi;
        o.openedAt = Clock::now();
        o.nextSend = o.openedAt;
        return o;
    }

    void sendIo(OpenConnection& o)
    {
        ++o.encapSequence;
        ++o.sequenceCount;
        const auto packet = ioPacket(o.otConnectionId, o.encapSequence, o.sequenceCount, o.otPayload);
        asio::error_code ec;
        m_udp.send_to(asio::buffer(packet), asio::ip::udp::endpoint(asio::ip::address_v4(o.deviceAddress), o.otPort), 0,
                      ec);
    }

    void receiveIo(std::vector<OpenConnection>& open, Clock::time_point until)
    {
        const auto st = newOp();
        m_udp.async_receive_from(asio::buffer(m_ioBuffer), m_from, opHandler(st));
        const WaitResult w = waitUntil(m_io, st->done, until, m_s.cancel, [this] {
            asio::error_code ignored;
            m_udp.cancel(ignored);
        });
        if (w != WaitResult::Done || st->ec)
            return;
        if (!m_from.address().is_v4() || m_from.address().to_v4().to_uint() != m_address)
            return;
        const auto packet = decodeIoPacket(std::span<const uint8_t>(m_ioBuffer.data(), st->bytes));
        if (!packet)
            return;
        for (OpenConnection& o : open) {
            if (packet->connectionId != o.toConnectionId)
                continue;
            const RowConnection& c = m_s.rows[o.index];
            RowVerdict& v = m_s.verdicts[o.index];
            std::span<const uint8_t> data(packet->data);
            const size_t skip = headerBytes(c.formatTO);
            data = data.size() >= skip ? data.subspan(skip) : std::span<const uint8_t>();
            v.data.assign(data.begin(), data.end());
            ++v.packetsReceived;
            if (m_s.callbacks.ioData)
                m_s.callbacks.ioData(c.row, data, packet->sequenceCount);
        }
    }

    void listen(std::vector<OpenConnection>& open, Clock::time_point end)
    {
        auto lastNop = Clock::now();
        while (!cancelled(m_s.cancel)) {
            const auto now = Clock::now();
            if (now >= end)
                break;
            Clock::time_point next = end;
            for (OpenConnection& o : open) {
                if (!o.sendOutputs)
                    continue;
                if (now >= o.nextSend) {
                    sendIo(o);
                    o.nextSend += o.rpi;
                    if (o.nextSend < now)
                        o.nextSend = now + o.rpi;
                }
                next = std::min(next, o.nextSend);
            }
            if (now - lastNop >= kNopInterval) {
                m_session.nop();
                lastNop = now;
            }
            receiveIo(open, std::min(next, now + kNopInterval));
        }
        const auto endedAt = Clock::now();
        for (OpenConnection& o : open) {
            RowVerdict& v = m_s.verdicts[o.index];
            const auto ms = std::chrono::duration_cast<milliseconds>(endedAt - o.openedAt);
            appendPart(v.message, v.packetsReceived == 0
                                      ? t().text(TextId::CipListenNoData)
                                      : fillPlaces(t().text(TextId::CipListenReceived),
                                                   {std::to_string(v.packetsReceived), std::to_string(ms.count())}));
            if (!o.sendOutputs) {
                v.outputsHeldBack = true;
                appendPart(v.message, t().text(TextId::CipOutputsHeldBack));
            }
        }
    }

    // Forward_Close, whatever was asked before: the device is left free. Runs also after a stop.
    void closeConnection(OpenConnection& o, bool quiet = false)
    {
        m_session.setCancel(nullptr);
        milliseconds waited{0};
        bool answered = false;
        if (ensureSession(waited) == NetResult::Ok) {
            RRDataReply reply;
            if (request(forwardCloseRequest(o.params), {}, reply) == NetResult::Ok) {
                const auto mr = decodeMessageRouterReply(reply.unconnectedData);
                answered = mr && mr->service == kServiceForwardClose;
            }
        }
        m_session.setCancel(m_s.cancel);
        if (!answered && !quiet)
            appendPart(m_s.verdicts[o.index].message, t().text(TextId::CipForwardCloseUnanswered));
    }

    Shared& m_s;
    uint32_t m_address;
    asio::io_context m_io;
    EncapSession m_session;
    asio::ip::udp::socket m_udp;
    asio::ip::udp::endpoint m_from;
    std::array<uint8_t, kMaxIoPacket> m_ioBuffer{};
    std::mt19937 m_random;
    bool m_identityAsked = false;
    std::optional<DeviceIdentity> m_identity;
    std::vector<OpenConnection> m_open;
};

// Set on the threads of a verify, so that a stop asked for from a callback does not wait for
// the thread it runs on.
thread_local bool t_verifyThread = false;

std::vector<RowVerdict> runVerify(const std::vector<RowConnection>& rows, const VerifyOptions& options,
                                  const TextTable& texts, const VerifyCallbacks& callbacks,
                                  const std::atomic<bool>* cancel)
{
    std::vector<RowVerdict> verdicts(rows.size());
    Shared shared{rows, options, texts, callbacks, cancel, verdicts};

    // Rows without an address a device can have are answered at once; the others are grouped by
    // device, in the order of their first row.
    std::vector<std::pair<uint32_t, std::vector<size_t>>> devices;
    std::map<uint32_t, size_t> deviceIndex;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].ipv4) {
            RowVerdict& v = verdicts[i];
            v.row = rows[i].row;
            v.address = rows[i].address;
            v.key = KeyResult::NotSent;
            v.message = fillPlaces(texts.text(TextId::CipNoIpv4Address), {rows[i].address});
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
            DeviceRun run(shared, devices[d].first);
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
    return verdicts;
}

} // namespace

std::vector<RowVerdict> verifyRows(const std::vector<RowConnection>& rows, const VerifyOptions& options,
                                   const TextTable& texts, const VerifyCallbacks& callbacks,
                                   const std::atomic<bool>* cancel)
{
    return runVerify(rows, options, texts, callbacks, cancel);
}

struct VerifySession::State
{
    std::vector<RowConnection> rows;
    VerifyOptions options;
    TextTable texts;
    VerifyCallbacks callbacks;
    std::atomic<bool> stop{false};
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
    m_state->options = options;
    m_state->texts = texts;
    m_state->callbacks = std::move(callbacks);
    // The thread shares the state, so that it outlives a session dropped from a callback.
    m_state->thread = std::thread([s = m_state] {
        t_verifyThread = true;
        auto results = runVerify(s->rows, s->options, s->texts, s->callbacks, &s->stop);
        std::lock_guard lock(s->mutex);
        s->results = std::move(results);
        s->finished = true;
        s->cv.notify_all();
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
    m_state->stop = true;
    if (t_verifyThread)
        return;
    if (m_state->thread.joinable())
        m_state->thread.join();
}

void VerifySession::requestStop()
{
    m_state->stop = true;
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
