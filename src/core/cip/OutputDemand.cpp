#include "cip/OutputDemand.h"

#include <algorithm>

namespace qx::cip
{

void OutputDemand::set(int row, std::vector<uint8_t> data)
{
    // Under the lock, so that no subscriber is called once unsubscribe has returned.
    const std::lock_guard lock(m_mutex);
    m_outputs[row] = std::move(data);
    for (const auto& [id, changed] : m_subscribers)
        changed();
}

std::optional<std::vector<uint8_t>> OutputDemand::outputs(int row) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_outputs.find(row);
    if (it == m_outputs.end())
        return std::nullopt;
    return it->second;
}

size_t OutputDemand::subscribe(std::function<void()> changed)
{
    const std::lock_guard lock(m_mutex);
    const size_t id = m_nextId++;
    m_subscribers.emplace_back(id, std::move(changed));
    return id;
}

void OutputDemand::unsubscribe(size_t id)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_subscribers, [id](const auto& s) { return s.first == id; });
}

} // namespace qx::cip
