// One open output stream: blocks already in the device format wait in a queue that the engine's
// I/O thread writes to PortAudio (blocking writes, so a device without a clock still receives
// every frame in order and nothing else). The I/O thread only moves data and calls `notify`,
// which must be cheap and thread-safe; the UI thread reads what happened with TakeProgress.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "suite/devices/PcmFormat.h"
#include "suite/devices/PortAudioSession.h"
#include "suite/devices/RecentRing.h"

namespace suitedevices {

class PlaybackEngine {
public:
    explicit PlaybackEngine(std::function<void()> notify);
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // Opens and starts the stream; `bufferMs` is the device buffer asked for. Fails with
    // *refused set when the device does not take the format.
    bool Open(const DeviceInfo& device, const PcmFormat& format, int bufferMs, bool* refused, std::string* why);
    // Stops at once, dropping what is queued; the I/O thread has ended when it returns.
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }
    const PcmFormat& Format() const { return m_format; }

    // Queues whole frames in the device format.
    void Queue(std::vector<uint8_t> frames);
    uint64_t QueuedBlocks() const { return m_queued; }

    struct Progress {
        uint64_t blocksConsumed = 0;  // blocks written to the device completely
        uint64_t framesPlayed = 0;  // frames written less those still in the device buffer
        bool drained = false;  // nothing queued and the device buffer has played out
        bool failed = false;  // the device failed; nothing more will play
    };
    // UI thread. Re-arms the notification, then reads the counters.
    Progress TakeProgress();

    // The last min(frames, held) frames played, appended to `out`; returns the frames.
    size_t Recent(size_t frames, std::vector<uint8_t>& out) const;

private:
    void Run();
    void Signal();

    std::function<void()> m_notify;
    void* m_stream = nullptr;  // PaStream
    PcmFormat m_format;
    size_t m_chunkFrames = 0;
    long m_bufferFrames = 0;
    std::unique_ptr<RecentRing> m_recent;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<uint8_t>> m_blocks;
    bool m_stop = false;
    uint64_t m_queued = 0;  // UI thread

    std::atomic<bool> m_notifyArmed{true};
    std::atomic<uint64_t> m_consumed{0};
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_played{0};
    std::atomic<bool> m_drained{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stopFlag{false};
    std::thread m_thread;
};

}  // namespace suitedevices
