#include "cip/Cancel.h"

#include <asio.hpp>

#include <algorithm>
#include <csignal>
#include <thread>

namespace qx::cip
{

void CancelToken::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return;
    m_cancelled = true;
    for (auto& [id, onCancel] : m_subscribers)
        onCancel();
}

bool CancelToken::cancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

size_t CancelToken::subscribe(std::function<void()> onCancel)
{
    const std::lock_guard lock(m_mutex);
    const size_t id = m_nextId++;
    if (m_cancelled)
        onCancel();
    m_subscribers.emplace_back(id, std::move(onCancel));
    return id;
}

void CancelToken::unsubscribe(size_t id)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_subscribers, [id](const auto& s) { return s.first == id; });
}

struct InterruptCancel::Impl
{
    asio::io_context io;
    asio::signal_set signals{io, SIGINT, SIGTERM};
    std::thread thread;
};

InterruptCancel::InterruptCancel(CancelToken& token) : m_impl(std::make_unique<Impl>())
{
    m_impl->signals.async_wait([&token](const asio::error_code& ec, int) {
        if (!ec)
            token.cancel();
    });
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->io.run(); });
}

InterruptCancel::~InterruptCancel()
{
    asio::post(m_impl->io, [impl = m_impl.get()] {
        asio::error_code ignored;
        impl->signals.cancel(ignored);
    });
    m_impl->thread.join();
}

} // namespace qx::cip
