// The working of both recorders: opening the device for a format, blocks of the record length
// announced by EndArrayRecord and handed out by GetRecordedArray, Timer events with the frames
// recorded and the channels' peak levels, and the stored Accu and AGC settings. What was
// recorded before CloseDevice stays fetchable: the first GetRecordedArray after it returns it.
#pragma once

#include <memory>
#include <vector>

#include "suite/devices/CaptureEngine.h"
#include "suite/devices/DeviceCore.h"

namespace suitedevices {

class RecorderEvents {
public:
    virtual void RaiseEndArrayRecord(LONG frames) = 0;
    // Every sink gets its own array of `levels`.
    virtual void RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels) = 0;
    virtual void RaiseGainChange(LONG gain) = 0;

protected:
    ~RecorderEvents() = default;
};

class RecorderCore : public DeviceCore {
public:
    RecorderCore(RecorderEvents* events, IUnknown* eventSource, const CLSID& clsid, const IID& iid);
    ~RecorderCore() override;

    HRESULT OpenDevice(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG channelMask);
    HRESULT CloseDevice();
    HRESULT GetRecordedArray(SAFEARRAY** array);
    HRESULT GetRecentArray(LONG frames, SAFEARRAY** array);
    HRESULT SetTimerInterval(LONG milliseconds);
    HRESULT SetRecordLength(LONG milliseconds);
    // The current input's volume; fires GainChange when that input records.
    HRESULT put_InputVolume(LONG volume);

    LONG accuAttackTime = 0, accuAttackLevel = 0, accuReleaseTime = 0, accuReleaseLevel = 0, accuEnabled = 0;
    LONG agcLowLevel = 0, agcHighLevel = 0, agcAttackTime = 0, agcEnabled = 0;

private:
    void Service() override;

    RecorderEvents* m_events;
    std::unique_ptr<CaptureEngine> m_engine;  // kept after CloseDevice: its frames stay fetchable
    LONG m_timerMs = 50;
    LONG m_recordMs = 1000;
    size_t m_blockFrames = 0;
    uint64_t m_announced = 0;  // blocks announced this session
    uint64_t m_nextTimerFrame = 0;
    uint64_t m_lastTimerFrame = 0;
};

// Raises a recorder's Timer (DISPID 2) on every sink of `cp`, each with its own levels array
// passed by reference: a sink that takes the event owns the array, one that fails it leaves it
// to be destroyed here.
void RaiseTimerToEachSink(CComConnectionPoint& cp, IUnknown* source, LONGLONG position,
                          const std::vector<int16_t>& levels);

}  // namespace suitedevices
