// One open input stream: the engine's I/O thread reads PortAudio (blocking reads) into a FIFO
// that the UI thread empties block by block, and into a ring of the most recent audio. Frames
// recorded before Close stay in the FIFO until read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "suite/devices/ByteFifo.h"
#include "suite/devices/PcmFormat.h"
#include "suite/devices/PortAudioSession.h"
#include "suite/devices/RecentRing.h"

namespace suitedevices {

class CaptureEngine {
public:
    explicit CaptureEngine(std::function<void()> notify);
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Opens and starts the stream. The FIFO holds at least `fifoFrames` frames.
    bool Open(const DeviceInfo& device, const PcmFormat& format, int bufferMs, size_t fifoFrames, bool* refused,
              std::string* why);
    // Stops recording; what was recorded stays readable.
    void Close();
    bool IsOpen() const { return m_stream != nullptr; }
    const PcmFormat& Format() const { return m_format; }

    struct Progress {
        uint64_t framesRecorded = 0;  // frames the device delivered
        uint64_t framesStored = 0;  // of them, frames the FIFO took
        bool failed = false;
    };
    // UI thread. Re-arms the notification, then reads the counters.
    Progress TakeProgress();

    size_t AvailableFrames() const;
    // Moves up to `frames` recorded frames to the end of `out`; returns the frames.
    size_t Read(size_t frames, std::vector<uint8_t>& out);
    // The last min(frames, held) frames recorded, appended to `out`; returns the frames.
    size_t Recent(size_t frames, std::vector<uint8_t>& out) const;

private:
    void Run();
    void Signal();

    std::function<void()> m_notify;
    void* m_stream = nullptr;  // PaStream
    PcmFormat m_format;
    size_t m_chunkFrames = 0;
    std::unique_ptr<ByteFifo> m_fifo;
    std::unique_ptr<RecentRing> m_recent;

    std::atomic<bool> m_notifyArmed{true};
    std::atomic<uint64_t> m_recorded{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace suitedevices
