// What both players forward to their PlayerCore, behind the exception boundary: the device, the
// playback calls, the timer and the kept level settings. The player makes m_core in its
// FinalConstruct.
#pragma once

#include <memory>

#include "platform/com/com.h"
#include "suite/devices/PlayerCore.h"
#include "suite/devices/StoredProperty.h"

// Forwards the player interface Itf, a template parameter so that different interfaces can share
// these bodies, to one PlayerCore. Arguments go through unchanged and the core's HRESULT is the
// result, so range and pointer checks belong in the core. The methods use m_core without testing
// it, so it must be set before the first call.
template <class Itf>
class CPlayerComponent : public IDispatchImpl<Itf> {
public:
    STDMETHOD(OpenDevice)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelMask) override
    {
        return ComBoundary([&] { return m_core->OpenDevice(SampleRate, Channels, BitsPerSample, ChannelMask); });
    }
    STDMETHOD(CloseDevice)() override
    {
        return ComBoundary([&] { return m_core->CloseDevice(); });
    }
    STDMETHOD(PlayArray)(SAFEARRAY** Array) override
    {
        return ComBoundary([&] { return m_core->PlayArray(Array); });
    }
    STDMETHOD(GetRecentArray)(LONG Frames, SAFEARRAY** Array) override
    {
        return ComBoundary([&] { return m_core->GetRecentArray(Frames, Array); });
    }
    STDMETHOD(SetTimerInterval)(LONG Milliseconds) override
    {
        return ComBoundary([&] { return m_core->SetTimerInterval(Milliseconds); });
    }

    // The output names of the interface map to direction-neutral methods that PlayerCore inherits
    // from DeviceCore, which it constructs with Direction::Output.
    STDMETHOD(get_devOutputCount)(LONG* pVal) override
    {
        return ComBoundary([&] { return m_core->get_DeviceCount(pVal); });
    }
    STDMETHOD(get_devOutputName)(BSTR* pVal) override
    {
        return ComBoundary([&] { return m_core->get_DeviceName(pVal); });
    }
    STDMETHOD(get_devOutputNum)(LONG* pVal) override
    {
        return ComBoundary([&] { return m_core->get_DeviceNum(pVal); });
    }
    STDMETHOD(put_devOutputNum)(LONG newVal) override
    {
        return ComBoundary([&] { return m_core->put_DeviceNum(newVal); });
    }

    // Of these settings, PlayerCore reads levelEnabled when it raises Timer: at 0 no peaks are
    // measured.
    DEVICE_STORED_PROPERTY_INLINE(LevelDynamicRange, levelDynamicRange)
    DEVICE_STORED_PROPERTY_INLINE(LevelTimeRange, levelTimeRange)
    DEVICE_STORED_PROPERTY_INLINE(LevelEnabled, levelEnabled)

protected:
    // The core keeps a plain PlayerEvents pointer, so the object behind it must outlive m_core.
    std::unique_ptr<suitedevices::PlayerCore> m_core;
};
