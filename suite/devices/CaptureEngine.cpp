#include "suite/devices/CaptureEngine.h"

#include <portaudio.h>

#include <algorithm>

namespace suitedevices {
namespace {

PaSampleFormat PaFormat(int bits)
{
    switch (bits) {
    case 8: return paUInt8;
    case 16: return paInt16;
    case 24: return paInt24;
    default: return paInt32;
    }
}

}  // namespace

CaptureEngine::CaptureEngine(std::function<void()> notify) : m_notify(std::move(notify)) {}

CaptureEngine::~CaptureEngine() { Close(); }

bool CaptureEngine::Open(const DeviceInfo& device, const PcmFormat& format, int bufferMs, size_t fifoFrames,
                         bool* refused, std::string* why)
{
    Close();
    *refused = false;
    if (!IsPlayableFormat(format, why) || format.channels > device.maxChannels) {
        if (format.channels > device.maxChannels && why) *why = "The device has fewer channels.";
        *refused = true;
        return false;
    }
    PaStreamParameters in{};
    in.device = device.paIndex;
    in.channelCount = format.channels;
    in.sampleFormat = PaFormat(format.bits);
    in.suggestedLatency = std::clamp(bufferMs, 10, 2000) / 1000.0;
    if (Pa_IsFormatSupported(&in, nullptr, format.rate) != paFormatIsSupported) {
        if (why) *why = "The sound device does not support this format.";
        *refused = true;
        return false;
    }
    PaStream* stream = nullptr;
    PaError err = Pa_OpenStream(&stream, &in, nullptr, format.rate, paFramesPerBufferUnspecified,
                                paClipOff | paDitherOff, nullptr, nullptr);
    if (err == paNoError) {
        err = Pa_StartStream(stream);
        if (err != paNoError) Pa_CloseStream(stream);
    }
    if (err != paNoError) {
        if (why) *why = std::string("The sound device could not be opened: ") + Pa_GetErrorText(err);
        *refused = err == paSampleFormatNotSupported || err == paInvalidSampleRate || err == paInvalidChannelCount;
        return false;
    }
    m_stream = stream;
    m_format = format;
    m_chunkFrames = size_t(std::max(64, format.rate / 100));  // 10 ms per read
    const size_t fb = size_t(format.FrameBytes());
    m_fifo = std::make_unique<ByteFifo>(std::max(fifoFrames, m_chunkFrames) * fb);
    m_recent = std::make_unique<RecentRing>(size_t(format.rate) * 2 * fb);
    m_recorded = 0;
    m_failed = false;
    m_stop = false;
    m_notifyArmed = true;
    m_thread = std::thread(&CaptureEngine::Run, this);
    return true;
}

void CaptureEngine::Close()
{
    if (!m_stream) return;
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    auto* stream = static_cast<PaStream*>(m_stream);
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    m_stream = nullptr;
}

CaptureEngine::Progress CaptureEngine::TakeProgress()
{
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
    if (m_notifyArmed.exchange(false)) m_notify();
}

void CaptureEngine::Run()
{
    auto* stream = static_cast<PaStream*>(m_stream);
    const size_t fb = size_t(m_format.FrameBytes());
    std::vector<uint8_t> chunk(m_chunkFrames * fb);
    while (!m_stop) {
        const PaError err = Pa_ReadStream(stream, chunk.data(), (unsigned long)m_chunkFrames);
        if (err != paNoError && err != paInputOverflowed) {
            m_failed = true;
            Signal();
            return;
        }
        m_fifo->Write(chunk.data(), chunk.size());
        m_recent->Write(chunk.data(), chunk.size());
        m_recorded += m_chunkFrames;
        Signal();
    }
}

}  // namespace suitedevices
