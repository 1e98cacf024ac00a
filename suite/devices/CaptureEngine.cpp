/*
 * Runs a recording thread between a PortAudio input stream and two buffers. Open sets up buffers,
 * counters and flags and then starts Run, which reads fixed chunks, stores them and calls Signal.
 * The notified side calls TakeProgress and then Read to fetch the audio. Close ends the thread but
 * leaves the buffers in place.
 */
#include "suite/devices/CaptureEngine.h"

#include "suite/devices/PortAudioStream.h"

#include <portaudio.h>

#include <algorithm>

namespace suitedevices {

CaptureEngine::CaptureEngine(std::function<void()> notify) : m_notify(std::move(notify)) {}

CaptureEngine::~CaptureEngine() { Close(); }

bool CaptureEngine::Open(const DeviceInfo& device, const PcmFormat& format, int bufferMs, size_t fifoFrames,
                         bool* refused, std::string* why)
{
    Close();
    void* stream = OpenPortAudioStream(Direction::Input, device, format, bufferMs, refused, why);
    if (!stream) return false;
    m_stream = stream;
    m_format = format;
    // At 44100 Hz a read takes 441 frames; below 6400 Hz the floor of 64 applies.
    m_chunkFrames = size_t(std::max(64, format.rate / 100));  // 10 ms per read
    const size_t fb = size_t(format.FrameBytes());
    // Room for at least one chunk, or even an empty FIFO would have to drop part of each read.
    m_fifo = std::make_unique<ByteFifo>(std::max(fifoFrames, m_chunkFrames) * fb);
    // Holds two seconds of audio.
    m_recent = std::make_unique<RecentRing>(size_t(format.rate) * 2 * fb);
    m_recorded = 0;
    m_failed = false;
    m_stop = false;
    m_notifyArmed = true;
    // Started last, because Run uses the fields set above from its first pass.
    m_thread = std::thread(&CaptureEngine::Run, this);
    return true;
}

void CaptureEngine::Close()
{
    if (!m_stream) return;
    m_stop = true;
    // The thread may still be inside a read on the stream, so it must end before the stream is
    // closed.
    if (m_thread.joinable()) m_thread.join();
    ClosePortAudioStream(m_stream);
    m_stream = nullptr;
}

CaptureEngine::Progress CaptureEngine::TakeProgress()
{
    // Comes before the counters are read: a chunk that arrives in between then signals again
    // instead of going unnoticed.
    m_notifyArmed = true;
    Progress p;
    p.failed = m_failed.load();
    p.framesRecorded = m_recorded.load();
    if (m_fifo && m_format.FrameBytes() > 0) p.framesStored = m_fifo->TotalStored() / uint64_t(m_format.FrameBytes());
    return p;
}

size_t CaptureEngine::AvailableFrames() const
{
    if (!m_fifo || m_format.FrameBytes() == 0) return 0;
    return m_fifo->Size() / size_t(m_format.FrameBytes());
}

size_t CaptureEngine::Read(size_t frames, std::vector<uint8_t>& out)
{
    if (!m_fifo || m_format.FrameBytes() == 0) return 0;
    const size_t fb = size_t(m_format.FrameBytes());
    return m_fifo->Read(frames * fb, out) / fb;
}

size_t CaptureEngine::Recent(size_t frames, std::vector<uint8_t>& out) const
{
    if (!m_recent || m_format.FrameBytes() == 0) return 0;
    const size_t fb = size_t(m_format.FrameBytes());
    return m_recent->CopyTail(frames * fb, out) / fb;
}

void CaptureEngine::Signal()
{
    // One notification is sent until TakeProgress arms the flag again, so a slow reader does not
    // pile up calls.
    if (m_notifyArmed.exchange(false)) m_notify();
}

void CaptureEngine::Run()
{
    auto* stream = static_cast<PaStream*>(m_stream);
    const size_t fb = size_t(m_format.FrameBytes());
    std::vector<uint8_t> chunk(m_chunkFrames * fb);
    while (!m_stop) {
        const PaError err = Pa_ReadStream(stream, chunk.data(), (unsigned long)m_chunkFrames);
        // An overflow means that earlier input was lost, but this chunk is filled, so recording
        // goes on.
        if (err != paNoError && err != paInputOverflowed) {
            // Set before the signal, so that the notified side finds it.
            m_failed = true;
            Signal();
            return;
        }
        m_fifo->Write(chunk.data(), chunk.size());
        m_recent->Write(chunk.data(), chunk.size());
        // Counts the whole chunk even if the FIFO took only part of it.
        m_recorded += m_chunkFrames;
        Signal();
    }
}

}  // namespace suitedevices
