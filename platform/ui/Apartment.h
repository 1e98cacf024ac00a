// The UI thread's apartment: the thread that first asks for it is the UI thread; any thread can
// post a closure to it; closures run on the UI thread one at a time, in posting order, from Qt's
// event loop (when a QCoreApplication exists) or from a hand pump.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace platform::ui {

class Apartment {
public:
    // The process's apartment, made on the first call; that call's thread is the UI thread.
    static Apartment& Instance();

    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }

    // Any thread. The closure runs later on the UI thread; an exception it throws is dropped.
    void Post(std::function<void()> closure);

    // UI thread only. Runs the closures queued when the call began; returns how many ran.
    // Closures never nest: called from inside a closure it runs nothing and returns 0.
    size_t PumpPending();

    // UI thread only. Pumps until `done` holds or the timeout passes; returns the last `done`.
    // From inside a closure it only evaluates `done`.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Closures waiting to run.
    size_t PendingCount() const;

private:
    Apartment();
    ~Apartment() = delete;  // lives as long as the process
    void WakeEventLoop();

    const std::thread::id m_uiThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
    bool m_wakePending = false;
    bool m_running = false;  // UI thread only
    QObject* m_receiver = nullptr;
};

}  // namespace platform::ui
