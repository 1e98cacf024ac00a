#include "platform/ui/Apartment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace platform::ui {
namespace {

const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the UI thread; Qt's event loop hands it one event per batch of posts.
class PumpReceiver final : public QObject {
public:
    explicit PumpReceiver(Apartment* apartment) : m_apartment(apartment) {}
    bool event(QEvent* e) override
    {
        if (e->type() != kPumpEvent) return QObject::event(e);
        m_apartment->PumpPending();
        return true;
    }

private:
    Apartment* m_apartment;
};

}  // namespace

Apartment& Apartment::Instance()
{
    static Apartment* const apartment = new Apartment();
    return *apartment;
}

Apartment::Apartment() : m_uiThread(std::this_thread::get_id()), m_receiver(new PumpReceiver(this)) {}

void Apartment::Post(std::function<void()> closure)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(closure));
        if (!m_wakePending) {
            m_wakePending = true;
            wake = true;
        }
    }
    m_posted.notify_all();
    if (wake) WakeEventLoop();
}

void Apartment::WakeEventLoop()
{
    // Without an application object nothing would deliver the event: hand pumps only.
    if (QCoreApplication::instance()) QCoreApplication::postEvent(m_receiver, new QEvent(kPumpEvent));
}

size_t Apartment::PumpPending()
{
    if (!IsUiThread()) return 0;
    if (m_running) {
        // A nested event loop: the outer pump wakes the loop again when it ends.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakePending = false;
        return 0;
    }
    size_t count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakePending = false;
        count = m_queue.size();
    }
    m_running = true;
    size_t ran = 0;
    for (; ran < count; ++ran) {
        std::function<void()> closure;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_queue.empty()) break;
            closure = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            closure();
        } catch (...) {
        }
    }
    m_running = false;
    // Closures posted meanwhile (or held back by a nested event loop) need a new wake-up.
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_queue.empty() && !m_wakePending) {
            m_wakePending = true;
            wake = true;
        }
    }
    if (wake) WakeEventLoop();
    return ran;
}

bool Apartment::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (!IsUiThread() || m_running) return done();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PumpPending();
        if (done()) return true;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_posted.wait_until(lock, deadline, [this] { return !m_queue.empty(); })) break;
    }
    PumpPending();
    return done();
}

size_t Apartment::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

}  // namespace platform::ui
