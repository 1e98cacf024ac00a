/*
 * Writes queued audio blocks to a PortAudio output stream on a thread of its own and publishes
 * counters for another thread to poll. Open resets the state and starts Run; Queue hands blocks
 * over under m_mutex; Run takes them one at a time, writes them in short chunks and calls Signal,
 * which stays quiet until TakeProgress arms it again. Close raises the stop flags, joins the
 * thread and only then closes the stream.
 */
#include "suite/devices/PlaybackEngine.h"

#include "suite/devices/PortAudioStream.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>

namespace suitedevices {
namespace {

constexpr auto kDrainPoll = std::chrono::milliseconds(5);

}  // namespace

PlaybackEngine::PlaybackEngine(std::function<void()> notify) : m_notify(std::move(notify)) {}

PlaybackEngine::~PlaybackEngine() { Close(); }

bool PlaybackEngine::Open(const DeviceInfo& device, const PcmFormat& format, int bufferMs, bool* refused,
                          std::string* why)
{
    Close();
    void* stream = OpenPortAudioStream(Direction::Output, device, format, bufferMs, refused, why);
    if (!stream) return false;
    m_stream = stream;
    m_format = format;
    // The floor of 64 frames matters at low rates: 48000 Hz gives 480 frames, while 1000 Hz would
    // give only 10 and gets 64.
    m_chunkFrames = size_t(std::max(64, format.rate / 100));  // 10 ms per write
    // Nothing has been written yet, so the free room is the whole device buffer, against which Run
    // later measures what is still unplayed. An error code is negative and becomes 0, and frames
    // then count as played once written.
    m_bufferFrames = std::max<long>(Pa_GetStreamWriteAvailable(stream), 0);
    // Holds two seconds of sound: 48000 Hz, 16-bit stereo needs 384000 bytes.
    m_recent = std::make_unique<RecentRing>(size_t(format.rate) * 2 * size_t(format.FrameBytes()));
    m_stop = false;
    m_stopFlag = false;
    m_queued = 0;
    m_consumed = 0;
    m_written = 0;
    m_played = 0;
    m_drained = false;
    m_failed = false;
    m_notifyArmed = true;
    // The thread starts last because Run reads the stream, format and sizes above without a lock.
    m_thread = std::thread(&PlaybackEngine::Run, this);
    return true;
}

void PlaybackEngine::Close()
{
    if (!m_stream) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Two flags for two readers: m_stop is tested under the mutex when waiting, m_stopFlag
        // without it between chunks.
        m_stop = true;
        m_stopFlag = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    ClosePortAudioStream(m_stream);
    m_stream = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.clear();
}

void PlaybackEngine::Queue(std::vector<uint8_t> frames)
{
    if (!m_stream) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocks.push_back(std::move(frames));
        ++m_queued;
        m_drained = false;
    }
    m_wake.notify_all();
}

PlaybackEngine::Progress PlaybackEngine::TakeProgress()
{
    // Arming comes before the reads, so progress made after them causes a new notification instead
    // of being lost.
    m_notifyArmed = true;
    Progress p;
    p.drained = m_drained.load();
    p.failed = m_failed.load();
    p.blocksConsumed = m_consumed.load();
    p.framesPlayed = m_played.load();
    return p;
}

size_t PlaybackEngine::Recent(size_t frames, std::vector<uint8_t>& out) const
{
    if (!m_recent || m_format.FrameBytes() == 0) return 0;
    const size_t fb = size_t(m_format.FrameBytes());
    return m_recent->CopyTail(frames * fb, out) / fb;
}

void PlaybackEngine::Signal()
{
    if (m_notifyArmed.exchange(false)) m_notify();
}

void PlaybackEngine::Run()
{
    auto* stream = static_cast<PaStream*>(m_stream);
    const size_t fb = size_t(m_format.FrameBytes());
    auto updatePlayed = [&] {
        const long avail = Pa_GetStreamWriteAvailable(stream);
        // With a buffer of 4800 frames and room for 1800, 3000 are unplayed; if 10000 were
        // written, 7000 have played.
        const uint64_t inDevice = avail >= 0 && avail < m_bufferFrames ? uint64_t(m_bufferFrames - avail) : 0;
        const uint64_t written = m_written.load();
        m_played = written > inDevice ? written - inDevice : 0;
        return inDevice;
    };
    for (;;) {
        std::vector<uint8_t> block;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_blocks.empty() && !m_stop) {
                // Idle: watch the device buffer play out, then report the drain once.
                if (!m_drained && m_consumed.load() > 0 && !m_failed) {
                    // PortAudio is asked without the lock so that Queue need not wait. A block may
                    // arrive meanwhile, hence the second look at m_blocks.
                    lock.unlock();
                    const uint64_t inDevice = updatePlayed();
                    lock.lock();
                    if (inDevice == 0 && m_blocks.empty()) {
                        m_drained = true;
                        lock.unlock();
                        Signal();
                        continue;
                    }
                    // The device playing out does not signal m_wake, so this wait needs a timeout.
                    m_wake.wait_for(lock, kDrainPoll);
                } else {
                    m_wake.wait(lock, [this] { return m_stop || !m_blocks.empty(); });
                }
                continue;
            }
            if (m_stop) return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        // After a failure the remaining blocks are counted as consumed but not written.
        if (m_failed) {
            ++m_consumed;
            continue;
        }
        const size_t frames = block.size() / fb;
        for (size_t done = 0; done < frames && !m_stopFlag;) {
            const size_t n = std::min(m_chunkFrames, frames - done);
            const PaError err = Pa_WriteStream(stream, block.data() + done * fb, (unsigned long)n);
            // An underflow reports a gap before this write; the data was still accepted, so
            // playback goes on.
            if (err != paNoError && err != paOutputUnderflowed) {
                m_failed = true;
                break;
            }
            m_recent->Write(block.data() + done * fb, n * fb);
            done += n;
            m_written += n;
            updatePlayed();
            Signal();
        }
        if (m_stopFlag) return;
        ++m_consumed;
        Signal();
    }
}

}  // namespace suitedevices
