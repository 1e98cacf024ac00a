// The working of both players: opening the device for a format, queueing blocks (converted
// when their header differs from the opened format), and turning the I/O thread's progress
// into events on the UI thread: one block request for every block the device has taken, Timer
// events with the frames played, and EndPlay once every queued block has been played.
#pragma once

#include <memory>

#include "suite/devices/BlockConverter.h"
#include "suite/devices/DeviceCore.h"
#include "suite/devices/PlaybackEngine.h"

namespace suitedevices {

class PlayerEvents {
public:
    virtual void RaiseBlockRequest() = 0;
    // The array stays the player's.
    virtual void RaiseTimer(LONG position, SAFEARRAY** levels) = 0;
    virtual void RaiseEndPlay() = 0;

protected:
    ~PlayerEvents() = default;
};

class PlayerCore : public DeviceCore {
public:
    PlayerCore(PlayerEvents* events, IUnknown* eventSource, const CLSID& clsid, const IID& iid);
    ~PlayerCore() override;

    HRESULT OpenDevice(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG channelMask);
    HRESULT CloseDevice();
    HRESULT PlayArray(SAFEARRAY** array);
    HRESULT GetRecentArray(LONG frames, SAFEARRAY** array);
    HRESULT SetTimerInterval(LONG milliseconds);
    HRESULT SetBufferLength(LONG milliseconds);

    LONG levelEnabled = 0;

private:
    void Service() override;
    void RaiseTimer(uint64_t position);

    PlayerEvents* m_events;
    std::unique_ptr<PlaybackEngine> m_engine;  // kept after CloseDevice for GetRecentArray
    BlockConverter m_converter;
    LONG m_timerMs = 20;
    LONG m_bufferMs = 100;
    uint64_t m_requested = 0;  // block requests raised this session
    uint64_t m_nextTimerFrame = 0;
    uint64_t m_lastTimerFrame = 0;
    bool m_endRaised = false;
};

}  // namespace suitedevices
