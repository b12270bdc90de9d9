#pragma once

// The outputs a drive asks for: the O->T data of each driven row, set from any thread and taken
// by the threads that send the rows' packets. Only the drive use case makes one; a verify or a
// live session without it sends Idle in every O->T packet.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace qx::cip
{

class OutputDemand
{
public:
    OutputDemand() = default;
    OutputDemand(const OutputDemand&) = delete;
    OutputDemand& operator=(const OutputDemand&) = delete;

    // The O->T data bytes of the row from its first byte (bytes past the connection's size are
    // dropped, missing ones are 0). Every subscriber is told.
    void set(int row, std::vector<uint8_t> data);
    // The data asked for the row, or nothing (the row is not driven).
    std::optional<std::vector<uint8_t>> outputs(int row) const;

    // Called on the setting thread after each set, under the demand's lock: subscribers must only
    // post work, never wait or read the demand.
    size_t subscribe(std::function<void()> changed);
    void unsubscribe(size_t id);

private:
    mutable std::mutex m_mutex;
    std::map<int, std::vector<uint8_t>> m_outputs;
    size_t m_nextId = 1;
    std::vector<std::pair<size_t, std::function<void()>>> m_subscribers;
};

} // namespace qx::cip
