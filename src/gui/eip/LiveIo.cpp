#include "gui/eip/LiveIo.h"

#include "gui/eip/BackgroundVerify.h"

#include <QTimer>

#include <algorithm>

namespace qx::gui
{

using std::chrono::milliseconds;

LiveIo::LiveIo(QObject* parent) : QObject(parent)
{
    m_verify = new BackgroundVerify(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &LiveIo::refresh);
    connect(m_verify, &BackgroundVerify::ended, this, [this](const std::vector<qx::cip::RowVerdict>& verdicts) {
        for (const qx::cip::RowVerdict& v : verdicts)
            for (Row& r : m_rows)
                if (r.row == v.row) {
                    r.verdict = v;
                    r.done = true;
                }
        refresh();
        m_timer->stop();
        emit ended();
    });
}

LiveIo::~LiveIo()
{
    // The core's threads call packet(): they end before this object does.
    delete m_verify;
    m_verify = nullptr;
}

bool LiveIo::start(const std::vector<qx::cip::RowConnection>& rows, const qx::cip::VerifyOptions& options,
                   const qx::TextTable& texts)
{
    if (rows.empty() || isRunning())
        return false;
    m_rows.clear();
    for (const qx::cip::RowConnection& c : rows) {
        Row r;
        r.row = c.row;
        r.address = c.address;
        r.rpiMs = c.rpiMs;
        r.keepFrom = c.startInput;
        r.keepCount = c.numInput;
        m_rows.push_back(std::move(r));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_incoming.assign(m_rows.size(), Incoming{});
        m_incomingRows.clear();
        for (const Row& r : m_rows)
            m_incomingRows.push_back(r.row);
    }
    m_shown.assign(m_rows.size(), Health::Opening);
    qx::cip::VerifyOptions listen = options;
    listen.listen = qx::cip::kListenUntilStopped;
    qx::cip::VerifyCallbacks callbacks;
    callbacks.rowOpened = [this](const qx::cip::RowVerdict& v) {
        for (Row& r : m_rows)
            if (r.row == v.row) {
                r.opened = true;
                r.openedAt = Clock::now();
                r.verdict = v;
            }
        m_dirty = true;
    };
    callbacks.rowDone = [this](const qx::cip::RowVerdict& v) {
        for (Row& r : m_rows)
            if (r.row == v.row) {
                r.done = true;
                r.verdict = v;
            }
        m_dirty = true;
    };
    callbacks.linkChanged = [this](int row, bool lost) {
        for (Row& r : m_rows)
            if (r.row == row) {
                r.reconnecting = lost;
                r.reconnects += lost ? 1 : 0;
                // Open again: the data of the connection that was lost are not this one's.
                if (!lost) {
                    r.openedAt = Clock::now();
                    r.lastPacket.reset();
                    r.data.clear();
                }
            }
        m_dirty = true;
        if (lost)
            emit linkLost(row);
    };
    callbacks.ioData = [this](int row, std::span<const uint8_t> data, uint16_t) { packet(row, data); };
    m_verify->start(rows, listen, texts, std::move(callbacks));
    m_dirty = true;
    m_timer->start();
    return true;
}

bool LiveIo::isRunning() const
{
    return m_verify && m_verify->isRunning();
}

void LiveIo::stop()
{
    m_verify->stop();
}

void LiveIo::stopAndWait(QWidget* window, const QString& waitingText)
{
    m_verify->stopAndWait(window, waitingText);
}

const LiveIo::Row* LiveIo::row(int number) const
{
    for (const Row& r : m_rows)
        if (r.row == number)
            return &r;
    return nullptr;
}

void LiveIo::packet(int row, std::span<const uint8_t> data)
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_incomingRows.size(); ++i)
        if (m_incomingRows[i] == row) {
            Incoming& in = m_incoming[i];
            in.data.assign(data.begin(), data.end());
            ++in.packets;
            in.last = now;
        }
}

LiveIo::Health LiveIo::health(const Row& r, Clock::time_point now)
{
    if (r.done && !r.opened)
        return Health::NotOpen;
    if (r.done)
        return Health::Closed;
    if (!r.opened)
        return Health::Opening;
    if (r.reconnecting)
        return Health::Reconnecting;
    const auto rpi = milliseconds(std::max<uint32_t>(r.rpiMs, 1));
    const milliseconds staleAfter = std::max(milliseconds(500), 4 * rpi);
    const milliseconds lostAfter = std::max(milliseconds(2000), 16 * rpi);
    const Clock::time_point since = r.lastPacket ? *r.lastPacket : r.openedAt;
    const auto quiet = now - since;
    if (quiet >= lostAfter)
        return Health::Lost;
    if (quiet >= staleAfter)
        return Health::Stale;
    return r.lastPacket ? Health::Receiving : Health::OpenNoData;
}

void LiveIo::refresh()
{
    bool changed = m_dirty;
    m_dirty = false;
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_rows.size() && i < m_incoming.size(); ++i) {
            Incoming& in = m_incoming[i];
            if (in.packets == 0)
                continue;
            Row& r = m_rows[i];
            r.packets += in.packets;
            r.lastPacket = in.last;
            r.data = in.data;
            in.packets = 0;
            changed = true;
        }
    }
    // A row whose data grows old changes its looks without a packet.
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Health h = health(m_rows[i], now);
        if (i < m_shown.size() && h != m_shown[i]) {
            m_shown[i] = h;
            changed = true;
        }
        // The seconds without data that a stale or lost row tells grow.
        if (h == Health::Stale || h == Health::Lost || h == Health::Reconnecting)
            changed = true;
    }
    if (!changed)
        return;
    ++m_refreshes;
    emit refreshed();
}

} // namespace qx::gui
