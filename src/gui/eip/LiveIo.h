#pragma once

#include "cip/RowConnection.h"
#include "cip/Verify.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QTimer;
class QWidget;

namespace qx::gui
{

class BackgroundVerify;

// The live T->O data of the enabled rows for the I/O map: each row's connection opened in listen
// mode (the core sends Idle, never Run), the bytes last received per row, and whether they are
// fresh. The packets arrive on the core's threads at the rows' RPI; the window sees them at most
// ten times a second, on its own thread.
class LiveIo : public QObject
{
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    // The window's view is refreshed this often at most.
    static constexpr int kRefreshMs = 100;

    enum class Health {
        Opening,      // the connection is being opened
        OpenNoData,   // open, nothing received yet
        Receiving,    // data within the last four RPIs
        Stale,        // open, but no data for four RPIs (at least half a second)
        Lost,         // no data for the connection's time-out (sixteen RPIs, at least two seconds)
        Reconnecting, // the core found the connection lost and opens it again
        NotOpen,      // refused or unreachable; the message says why
        Closed,       // Live was switched off
    };

    struct Row
    {
        int row = 0;
        std::string address;
        uint32_t rpiMs = 0;
        // The adapter bytes the row keeps: Start_Input and Num_Input.
        uint16_t keepFrom = 0, keepCount = 0;
        bool opened = false;
        bool done = false;         // the core gave the row's verdict: it is closed (or never opened)
        bool reconnecting = false; // lost; a new Forward Open is on its way
        size_t reconnects = 0;     // the times it was lost
        std::optional<qx::cip::RowVerdict> verdict;
        std::vector<uint8_t> data;
        size_t packets = 0;
        Clock::time_point openedAt{};
        std::optional<Clock::time_point> lastPacket;
    };

    explicit LiveIo(QObject* parent = nullptr);
    ~LiveIo() override;

    // Opens the rows' connections; false when there is none or a session runs.
    bool start(const std::vector<qx::cip::RowConnection>& rows, const qx::cip::VerifyOptions& options,
               const qx::TextTable& texts);
    bool isRunning() const;
    // Closes every connection in the background.
    void stop();
    // Closes every connection and waits for it (the window is going).
    void stopAndWait(QWidget* window, const QString& waitingText);

    // The rows as the window last saw them.
    const std::vector<Row>& rows() const { return m_rows; }
    const Row* row(int number) const;
    static Health health(const Row& row, Clock::time_point now);
    Health health(const Row& row) const { return health(row, Clock::now()); }

    // A T->O packet of a row (from any thread): kept until the next refresh.
    void packet(int row, std::span<const uint8_t> data);
    // Takes the packets kept since the last refresh into the window's view; the timer calls it
    // every kRefreshMs, so `refreshed` comes at most that often.
    void refresh();
    size_t refreshCount() const { return m_refreshes; }

signals:
    // The view changed: new data, a row opened or closed, or a row's data grew old.
    void refreshed();
    // Every connection is closed.
    void ended();
    // The core found a row's connection lost (no T->O data within its time-out).
    void linkLost(int row);

private:
    struct Incoming
    {
        std::vector<uint8_t> data;
        size_t packets = 0;
        Clock::time_point last{};
    };

    BackgroundVerify* m_verify = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<Row> m_rows;
    // What the core's threads hand over, by index of m_rows.
    std::mutex m_mutex;
    std::vector<Incoming> m_incoming;
    std::vector<int> m_incomingRows; // the row of each entry of m_incoming
    std::vector<Health> m_shown;
    size_t m_refreshes = 0;
    bool m_dirty = false;
};

} // namespace qx::gui
