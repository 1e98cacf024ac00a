/*
 * Runs a capture device and turns its progress into events. OpenDevice builds a fresh engine and
 * resets the frame counters; Service compares the engine's progress with those counters to raise
 * block and timer events, and GetRecordedArray takes audio out of the engine. CloseDevice stops
 * the engine but does not drop it. The session number, renewed on closing, tells Service that an
 * event handler has closed or reopened the device under it.
 */
#include "suite/devices/RecorderCore.h"

#include <algorithm>

#include "suite/devices/DeviceErrors.h"

namespace suitedevices {

RecorderCore::RecorderCore(RecorderEvents* events, IUnknown* eventSource, const CLSID& clsid, const IID& iid)
    : DeviceCore(Direction::Input, eventSource, clsid, iid), m_events(events)
{
}

RecorderCore::~RecorderCore()
{
    NewSession();
    m_engine.reset();
}

HRESULT RecorderCore::OpenDevice(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG channelMask)
{
    // A failure after this leaves the earlier engine closed but in place, so its unread frames can
    // still be fetched.
    CloseDevice();
    const DeviceInfo* device = nullptr;
    PcmFormat format;
    if (HRESULT hr = PrepareOpen(sampleRate, channels, bitsPerSample, channelMask, &device, &format); FAILED(hr))
        return hr;
    std::string why;
    // The record length becomes frames here, so SetRecordLength acts from the next OpenDevice. The
    // product needs 64 bits: 48000 Hz times 60000 ms overflows a signed 32-bit value. The minimum
    // of 1 keeps Service from dividing by zero.
    m_blockFrames = std::max<size_t>(1, size_t(int64_t(format.rate) * m_recordMs / 1000));
    // Room for five seconds, or four blocks, of audio nobody has fetched yet.
    const size_t fifoFrames = std::max(size_t(format.rate) * 5, m_blockFrames * 4);
    auto engine = std::make_unique<CaptureEngine>(MakeNotifier());
    bool refused = false;
    if (!engine->Open(*device, format, 100, fifoFrames, &refused, &why))
        return Fail(refused ? E_DEVICE_FORMAT : E_DEVICE_OPEN, why);
    // Only a successful open gives up the earlier engine and the frames left in it.
    m_engine = std::move(engine);
    m_announced = 0;
    m_nextTimerFrame = 0;
    m_lastTimerFrame = 0;
    return S_OK;
}

HRESULT RecorderCore::CloseDevice()
{
    NewSession();
    if (m_engine) m_engine->Close();
    return S_OK;
}

HRESULT RecorderCore::GetRecordedArray(SAFEARRAY** array)
{
    if (!array) return E_POINTER;
    *array = nullptr;
    if (!m_engine) return Fail(E_DEVICE_NOT_OPEN, kTextNotOpen);
    std::vector<uint8_t> data;
    // A closed engine hands over all that is left, an open one exactly one block or nothing. In
    // the latter case the array is made from empty data.
    if (!m_engine->IsOpen())
        m_engine->Read(m_engine->AvailableFrames(), data);
    else if (m_engine->AvailableFrames() >= m_blockFrames)
        m_engine->Read(m_blockFrames, data);
    *array = MakeBlockArray(m_engine->Format(), data);
    return *array ? S_OK : E_OUTOFMEMORY;
}

HRESULT RecorderCore::GetRecentArray(LONG frames, SAFEARRAY** array)
{
    return RecentArray(m_engine.get(), frames, array);
}

HRESULT RecorderCore::SetTimerInterval(LONG milliseconds)
{
    if (milliseconds < 1) return Fail(E_INVALIDARG, "The timer interval must be at least 1 ms.");
    // Service reads this on each pass, so a new interval also acts on an open device, once the
    // timer mark already set is reached.
    m_timerMs = milliseconds;
    return S_OK;
}

HRESULT RecorderCore::SetRecordLength(LONG milliseconds)
{
    if (milliseconds < 1 || milliseconds > 60000) return Fail(E_INVALIDARG, "The record length must be 1 to 60000 ms.");
    m_recordMs = milliseconds;
    return S_OK;
}

HRESULT RecorderCore::put_InputVolume(LONG volume)
{
    HRESULT hr = put_LineVolume(volume);
    if (FAILED(hr)) return hr;
    bool recording = false;
    get_LineSwitch(&recording);
    if (recording) {
        LONG now = 0;
        get_LineVolume(&now);
        m_events->RaiseGainChange(now);
    }
    return S_OK;
}

void RecorderCore::Service()
{
    if (!m_engine || !m_engine->IsOpen()) return;
    const uint64_t session = Session();
    const CaptureEngine::Progress p = m_engine->TakeProgress();
    // With blocks of 8000 frames and 20000 stored, two blocks are due and the last 4000 frames
    // wait for a later pass.
    while (m_announced < p.framesStored / m_blockFrames) {
        ++m_announced;
        m_events->RaiseEndArrayRecord(LONG(m_blockFrames));
        // After a close or reopen by the handler, p describes a finished session and must not be
        // used further.
        if (session != Session()) return;
    }
    const PcmFormat& f = m_engine->Format();
    const uint64_t timerFrames = std::max<uint64_t>(1, uint64_t(f.rate) * uint64_t(m_timerMs) / 1000);
    // Both marks start at 0, so the second test holds back the first event until something has
    // been recorded.
    if (p.framesRecorded >= m_nextTimerFrame && p.framesRecorded > m_lastTimerFrame) {
        // The next mark is the first multiple of the interval past the present position, so a late
        // pass raises one event and does not catch up: with 400 frames per interval and 950
        // recorded it becomes 1200.
        m_nextTimerFrame = (p.framesRecorded / timerFrames + 1) * timerFrames;
        std::vector<int16_t> levels;
        if (ParamIsTrue("LevelEnabled")) {
            std::vector<uint8_t> recent;
            const size_t frames = m_engine->Recent(size_t(p.framesRecorded - m_lastTimerFrame), recent);
            PeakLevels(f, recent.data(), frames, levels);
        }
        // Stored before the event, because a handler that reopens the device resets this to 0 and
        // a later write would spoil the new session.
        m_lastTimerFrame = p.framesRecorded;
        m_events->RaiseTimer(LONGLONG(p.framesRecorded), levels);
    }
}

void RaiseTimerToEachSink(CComConnectionPoint& cp, IUnknown* source, LONGLONG position,
                          const std::vector<int16_t>& levels)
{
    // A sink may drop the last outside reference to the source while it runs.
    CComPtr<IUnknown> keep(source);
    std::vector<IDispatch*> sinks = cp.SnapshotSinks();
    for (IDispatch* sink : sinks) {
        SAFEARRAY* sa = MakeLevelArray(levels);
        VARIANT args[2];  // in reverse order
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        args[1].vt = VT_I8;
        args[1].llVal = position;
        args[0].vt = VARTYPE(VT_BYREF | VT_ARRAY | VT_I2);
        args[0].pparray = &sa;
        DISPPARAMS dp = {args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        // Stays E_FAIL when a sink throws, so its array is destroyed and the remaining sinks are
        // still called.
        HRESULT hr = E_FAIL;
        try {
            hr = sink->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        } catch (...) {
        }
        VariantClear(&result);
        if (FAILED(hr) && sa) SafeArrayDestroy(sa);
    }
    for (IDispatch* sink : sinks) sink->Release();
}

}  // namespace suitedevices
