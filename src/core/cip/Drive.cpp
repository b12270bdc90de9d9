/*
 * Drives a set of connections from one byte area and collects their input in another. The
 * constructor cuts the outgoing area into per-row data and hands it to a VerifySession through a
 * shared OutputDemand; that session's callbacks place arriving data, count packets and turn the
 * final verdicts into drive results. The callbacks hold State weakly and do nothing once it is
 * gone. The mutex guards both areas, the counts, the finished flag and the results, while plan,
 * texts and callbacks are set before the VerifySession exists and only read afterwards.
 */
#include "cip/Drive.h"

#include "cip/CipTexts.h"
#include "common/Strings.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qx::cip
{

std::vector<uint8_t> rowOutputs(const DrivePlacement& p, const std::vector<uint8_t>& fromMaster)
{
    // With outputStart 2, fromMasterLength 3 and fromMasterOffset 4 the result has 5 bytes: two
    // zeros, then bytes 4 to 6 of the area. Where the area ends early, the rest stays zero, so the
    // size sent depends on the placement alone.
    std::vector<uint8_t> data(size_t(p.outputStart) + p.fromMasterLength, 0);
    for (size_t i = 0; i < p.fromMasterLength && p.fromMasterOffset + i < fromMaster.size(); ++i)
        data[p.outputStart + i] = fromMaster[p.fromMasterOffset + i];
    return data;
}

void placeRowInputs(const DrivePlacement& p, std::span<const uint8_t> data, std::vector<uint8_t>& toMaster)
{
    for (size_t i = 0; i < p.toMasterLength; ++i) {
        const size_t from = size_t(p.inputStart) + i, to = p.toMasterOffset + i;
        // Both positions grow with i, so the first one out of range ends the copy. With inputStart
        // 4, toMasterLength 4 and a 6-byte packet, only bytes 4 and 5 are placed; the last two
        // places keep what an earlier packet put there.
        if (from >= data.size() || to >= toMaster.size())
            break;
        toMaster[to] = data[from];
    }
}

const char* driveVerdictName(DriveVerdict v)
{
    switch (v) {
    case DriveVerdict::Driven:
        return "driven";
    case DriveVerdict::Lost:
        return "lost";
    case DriveVerdict::NotDriven:
        break;
    }
    return "not_driven";
}

std::vector<RowDrive> driveResults(const std::vector<RowConnection>& rows, const std::vector<RowVerdict>& verdicts,
                                   const TextTable& texts)
{
    std::vector<RowDrive> out;
    // Verdicts and rows are matched by position, not by row number, so both lists must be in the
    // same order. A verdict without a row counts as having no run/idle header.
    for (size_t i = 0; i < verdicts.size(); ++i) {
        RowDrive d;
        d.verify = verdicts[i];
        const RowVerdict& v = d.verify;
        const bool header = i < rows.size() && rows[i].formatOT == RealTimeFormat::RunIdleHeader;
        // Loss is tested first: a lost row may also have been accepted and have exchanged packets,
        // and would otherwise be reported as driven.
        if (v.lostWhileDriven) {
            d.verdict = DriveVerdict::Lost;
            d.message = texts.text(TextId::DriveRowLost);
        } else if (v.verdict == Verdict::Accepted && v.runPackets > 0 && v.packetsReceived > 0) {
            d.verdict = DriveVerdict::Driven;
            d.message = fillPlaces(texts.text(TextId::DriveRowDriven),
                                   {std::to_string(v.runPackets), std::to_string(v.packetsReceived)});
        } else if (v.verdict == Verdict::Accepted && !header) {
            // Only the message is chosen here and in the next branch; d.verdict keeps its default,
            // NotDriven.
            d.message = texts.text(TextId::DriveRowNoHeader);
        } else {
            d.message = fillPlaces(texts.text(TextId::DriveRowNotDriven), {verdictText(v.verdict, texts), v.message});
        }
        out.push_back(std::move(d));
    }
    return out;
}

struct DriveSession::State
{
    DrivePlan plan;
    TextTable texts;
    DriveCallbacks callbacks;
    // Shared with the VerifySession through options.drive, which is how new output data reaches
    // connections that are already open.
    std::shared_ptr<OutputDemand> demand = std::make_shared<OutputDemand>();
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::vector<uint8_t> fromMaster, toMaster;
    // Runs parallel to plan.rows: the same index means the same row.
    std::vector<size_t> packets;
    bool finished = false;
    std::vector<RowDrive> results;
    // Set once the verify runs; a lost connection asks it to end.
    std::atomic<VerifySession*> session{nullptr};

    const DrivePlacement* placement(int row) const
    {
        // The first placement with this row number wins; a row without one gives nullptr, which
        // callers must check.
        const auto it = std::find_if(plan.placements.begin(), plan.placements.end(),
                                     [row](const DrivePlacement& p) { return p.row == row; });
        return it == plan.placements.end() ? nullptr : &*it;
    }
    // Every row's O->T data from the area (under no lock: the demand has its own).
    void demandAll(const std::vector<uint8_t>& area)
    {
        for (const RowConnection& r : plan.rows) {
            const DrivePlacement* p = placement(r.row);
            // A row without a placement gets an empty vector, not a block of zeros.
            demand->set(r.row, p ? rowOutputs(*p, area) : std::vector<uint8_t>{});
        }
    }
};

DriveSession::DriveSession(DrivePlan plan, std::vector<uint8_t> fromMaster, VerifyOptions options,
                           const TextTable& texts, DriveCallbacks callbacks)
    : m_state(std::make_shared<State>())
{
    State& s = *m_state;
    s.plan = std::move(plan);
    s.texts = texts;
    s.callbacks = std::move(callbacks);
    fromMaster.resize(s.plan.fromMasterSize, 0);
    s.fromMaster = fromMaster;
    s.toMaster.assign(s.plan.toMasterSize, 0);
    s.packets.assign(s.plan.rows.size(), 0);
    // Filled before the VerifySession is created, so that each row's data is there when the
    // session first asks for it.
    s.demandAll(fromMaster);
    options.drive = s.demand;
    // A zero or negative listen time means no time limit here, not an immediate end.
    if (options.listen.count() <= 0)
        options.listen = kListenUntilStopped;

    VerifyCallbacks vc;
    std::weak_ptr<State> weak = m_state;
    vc.rowOpened = [weak](const RowVerdict& v) {
        if (auto st = weak.lock(); st && st->callbacks.rowOpened)
            st->callbacks.rowOpened(v);
    };
    vc.ioData = [weak](int row, std::span<const uint8_t> data, uint16_t) {
        auto st = weak.lock();
        if (!st)
            return;
        {
            // The lock ends before the user's callback is called. That callback may then call
            // toMaster() or packets(), which take the same non-recursive mutex and would deadlock
            // otherwise, and it already sees this packet's data.
            std::lock_guard lock(st->mutex);
            if (const DrivePlacement* p = st->placement(row))
                placeRowInputs(*p, data, st->toMaster);
            for (size_t i = 0; i < st->plan.rows.size(); ++i)
                if (st->plan.rows[i].row == row)
                    ++st->packets[i];
        }
        if (st->callbacks.ioData)
            st->callbacks.ioData(row);
    };
    vc.linkChanged = [weak](int row, bool lost) {
        auto st = weak.lock();
        // Only a loss matters here; a link that comes back does not undo the stop already asked
        // for.
        if (!st || !lost)
            return;
        if (st->callbacks.lost)
            st->callbacks.lost(row);
        // Only a request, not stop(): this runs inside one of the session's own callbacks, where
        // waiting for the session to end could mean waiting for itself.
        if (VerifySession* session = st->session.load())
            session->requestStop();
    };
    vc.ended = [weak](const std::vector<RowVerdict>& verdicts) {
        auto st = weak.lock();
        if (!st)
            return;
        std::vector<RowDrive> results = driveResults(st->plan.rows, verdicts, st->texts);
        {
            std::lock_guard lock(st->mutex);
            // State keeps a copy for results(), and the local list goes to the callback outside
            // the lock. Waiters are woken first, so wait() can return before the ended callback
            // has run.
            st->results = results;
            st->finished = true;
            st->cv.notify_all();
        }
        if (st->callbacks.ended)
            st->callbacks.ended(results);
    };
    m_session = std::make_unique<VerifySession>(s.plan.rows, options, texts, std::move(vc));
    s.session = m_session.get();
}

DriveSession::~DriveSession()
{
    // Cleared first, so that a loss reported during the shutdown does not reach for a session
    // being destroyed. State outlives the reset below, so callbacks that come while the
    // connections close still find it.
    m_state->session = nullptr;
    m_session.reset(); // stops: Idle, then close
}

void DriveSession::setFromMaster(std::vector<uint8_t> bytes)
{
    // The new area replaces the old one whole: shorter input clears the tail instead of leaving
    // the previous bytes there.
    bytes.resize(m_state->plan.fromMasterSize, 0);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->fromMaster = bytes;
    }
    m_state->demandAll(bytes);
}

std::vector<uint8_t> DriveSession::fromMaster() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->fromMaster;
}

std::vector<uint8_t> DriveSession::toMaster() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->toMaster;
}

std::vector<size_t> DriveSession::packets() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->packets;
}

void DriveSession::stop()
{
    if (m_session)
        m_session->stop();
}

void DriveSession::requestStop()
{
    if (m_session)
        m_session->requestStop();
}

bool DriveSession::finished() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

bool DriveSession::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->mutex);
    // The predicate is checked before sleeping, so a drive that ended earlier returns true at
    // once. False means the time ran out first; the drive itself goes on.
    return m_state->cv.wait_for(lock, timeout, [this] { return m_state->finished; });
}

std::vector<RowDrive> DriveSession::results() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished ? m_state->results : std::vector<RowDrive>{};
}

} // namespace qx::cip
