/*
 * Turns player calls into work for a PlaybackEngine and the engine's progress into events.
 * PlayArray checks a block, converts it to the opened format and queues it; Service compares a
 * snapshot of the engine's counters with the counts kept here and raises what is due. Event
 * handlers may call back into the player, so state is updated before an event and the session
 * number is compared after it.
 */
#include "suite/devices/PlayerCore.h"

#include <algorithm>

#include "suite/devices/DeviceErrors.h"

namespace suitedevices {

PlayerCore::PlayerCore(PlayerEvents* events, IUnknown* eventSource, const CLSID& clsid, const IID& iid)
    : DeviceCore(Direction::Output, eventSource, clsid, iid), m_events(events)
{
}

PlayerCore::~PlayerCore()
{
    NewSession();
    // Ends the I/O thread while the DeviceCore base, which supplied its notifier, still exists.
    m_engine.reset();
}

HRESULT PlayerCore::OpenDevice(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG channelMask)
{
    CloseDevice();
    const DeviceInfo* device = nullptr;
    PcmFormat format;
    if (HRESULT hr = PrepareOpen(sampleRate, channels, bitsPerSample, channelMask, &device, &format); FAILED(hr))
        return hr;
    std::string why;
    m_engine = std::make_unique<PlaybackEngine>(MakeNotifier());
    bool refused = false;
    if (!m_engine->Open(*device, format, m_bufferMs, &refused, &why)) {
        m_engine.reset();
        return Fail(refused ? E_DEVICE_FORMAT : E_DEVICE_OPEN, why);
    }
    m_converter.Reset();
    // These counts restart together with the new engine's own counters, which they are compared
    // with.
    m_requested = 0;
    m_lastTimerFrame = 0;
    m_nextTimerFrame = 0;
    m_endRaised = false;
    return S_OK;
}

HRESULT PlayerCore::CloseDevice()
{
    NewSession();
    if (m_engine) m_engine->Close();
    return S_OK;
}

HRESULT PlayerCore::PlayArray(SAFEARRAY** array)
{
    if (!array || !*array) return E_POINTER;
    if (!m_engine || !m_engine->IsOpen()) return Fail(E_DEVICE_NOT_OPEN, kTextNotOpen);
    SAFEARRAY* sa = *array;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(sa, &vt)) || vt != VT_UI1 || SafeArrayGetDim(sa) != 1)
        return Fail(E_DEVICE_BAD_BLOCK, "The block must be a one-dimensional byte array.");
    const size_t size = size_t(SafeArrayElementCount(sa));
    // The pointer is valid only until SafeArrayUnaccessData, so parsing and conversion finish
    // first, and the failure paths after this access unlock the array too.
    const uint8_t* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, (void**)&data))) return Fail(E_DEVICE_BAD_BLOCK, "The block cannot be read.");
    PcmFormat from;
    size_t header = 0;
    std::string why;
    if (!ParseBlockHeader(data, size, &from, &header, &why)) {
        SafeArrayUnaccessData(sa);
        return Fail(E_DEVICE_BAD_BLOCK, why);
    }
    // The division drops an incomplete last frame: 1003 bytes of 16-bit stereo make 250 frames,
    // leaving 3 bytes unused.
    const size_t frames = (size - header) / size_t(from.FrameBytes());
    std::vector<uint8_t> pcm;
    const bool converted = m_converter.Convert(from, data + header, frames, m_engine->Format(), pcm, &why);
    SafeArrayUnaccessData(sa);
    if (!converted) return Fail(E_DEVICE_CONVERSION, why);
    m_engine->Queue(std::move(pcm));
    m_endRaised = false;
    return S_OK;
}

HRESULT PlayerCore::GetRecentArray(LONG frames, SAFEARRAY** array)
{
    return RecentArray(m_engine.get(), frames, array);
}

HRESULT PlayerCore::SetTimerInterval(LONG milliseconds)
{
    // Service reads the interval on its passes, so a change reaches an open device; the buffer
    // length below is used only by the next OpenDevice.
    if (milliseconds < 1) return Fail(E_INVALIDARG, "The timer interval must be at least 1 ms.");
    m_timerMs = milliseconds;
    return S_OK;
}

HRESULT PlayerCore::SetBufferLength(LONG milliseconds)
{
    if (milliseconds < 10 || milliseconds > 2000) return Fail(E_INVALIDARG, "The buffer length must be 10 to 2000 ms.");
    m_bufferMs = milliseconds;
    return S_OK;
}

void PlayerCore::RaiseTimer(uint64_t position)
{
    const PcmFormat& f = m_engine->Format();
    std::vector<int16_t> levels;
    if (levelEnabled) {
        std::vector<uint8_t> recent;
        const size_t frames = m_engine->Recent(size_t(position - m_lastTimerFrame), recent);
        PeakLevels(f, recent.data(), frames, levels);
    }
    // Stored before the event, since a handler that reopens the device resets this field and a
    // later write would spoil the new session.
    m_lastTimerFrame = position;
    SAFEARRAY* sa = MakeLevelArray(levels);
    // Only the low 32 bits of the position are passed on.
    m_events->RaiseTimer(LONG(position & 0xFFFFFFFFu), &sa);
    if (sa) SafeArrayDestroy(sa);
}

void PlayerCore::Service()
{
    if (!m_engine || !m_engine->IsOpen()) return;
    const uint64_t session = Session();
    const PlaybackEngine::Progress p = m_engine->TakeProgress();
    // A failed device gets a single EndPlay and no further block requests or Timer events.
    if (p.failed) {
        if (!m_endRaised) {
            m_endRaised = true;
            m_events->RaiseEndPlay();
        }
        return;
    }
    while (m_requested < p.blocksConsumed) {
        ++m_requested;
        m_events->RaiseBlockRequest();
        if (session != Session()) return;
    }
    const PcmFormat& f = m_engine->Format();
    const uint64_t timerFrames = std::max<uint64_t>(1, uint64_t(f.rate) * uint64_t(m_timerMs) / 1000);
    // The handlers above may have queued a block after the snapshot was taken. The counts then
    // differ, and the old drained flag no longer means the end.
    const bool ended = p.drained && m_engine->QueuedBlocks() == p.blocksConsumed && !m_endRaised;
    if ((p.framesPlayed >= m_nextTimerFrame || ended) && p.framesPlayed > m_lastTimerFrame) {
        // Moves to the next multiple of the interval: 20 ms at 44100 Hz is 882 frames, so at frame
        // 2000 the next is 2646. Missed intervals are not made up.
        m_nextTimerFrame = (p.framesPlayed / timerFrames + 1) * timerFrames;
        RaiseTimer(p.framesPlayed);
        if (session != Session()) return;
    }
    // Compared again because the Timer handler may have queued more.
    if (ended && m_engine->QueuedBlocks() == p.blocksConsumed) {
        m_endRaised = true;
        m_events->RaiseEndPlay();
    }
}

}  // namespace suitedevices
