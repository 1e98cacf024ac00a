// What both recorders forward to their RecorderCore, behind the exception boundary: the device,
// the recording calls, the timer and the kept level and Accu settings. The recorder makes m_core
// in its FinalConstruct.
#pragma once

#include <memory>

#include "platform/com/com.h"
#include "suite/devices/RecorderCore.h"
#include "suite/devices/StoredProperty.h"

// Forwards the recorder interface Itf to one RecorderCore, with the interface as a template
// parameter so that different ones can share these bodies. Each method written out here wraps a
// single core call in ComBoundary and returns its result. Nothing is checked or changed on the
// way, so limits on values and null pointers are the core's concern. m_core is used without a test
// and must exist before the first call.
template <class Itf>
class CRecorderComponent : public IDispatchImpl<Itf> {
public:
    STDMETHOD(OpenDevice)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelMask) override
    {
        return ComBoundary([&] { return m_core->OpenDevice(SampleRate, Channels, BitsPerSample, ChannelMask); });
    }
    STDMETHOD(CloseDevice)() override
    {
        return ComBoundary([&] { return m_core->CloseDevice(); });
    }
    // The caller's array pointer goes to the core as it is; no array is made, copied or freed at
    // this level.
    STDMETHOD(GetRecordedArray)(SAFEARRAY** Array) override
    {
        return ComBoundary([&] { return m_core->GetRecordedArray(Array); });
    }
    STDMETHOD(GetRecentArray)(LONG Frames, SAFEARRAY** Array) override
    {
        return ComBoundary([&] { return m_core->GetRecentArray(Frames, Array); });
    }
    STDMETHOD(SetTimerInterval)(LONG Milliseconds) override
    {
        return ComBoundary([&] { return m_core->SetTimerInterval(Milliseconds); });
    }
    STDMETHOD(SetRecordLength)(LONG Milliseconds) override
    {
        return ComBoundary([&] { return m_core->SetRecordLength(Milliseconds); });
    }

    // The input names of the interface map to the same direction-neutral method names that the
    // player component uses for outputs, so only the names differ here.
    STDMETHOD(get_devInputCount)(LONG* pVal) override
    {
        return ComBoundary([&] { return m_core->get_DeviceCount(pVal); });
    }
    STDMETHOD(get_devInputName)(BSTR* pVal) override
    {
        return ComBoundary([&] { return m_core->get_DeviceName(pVal); });
    }
    STDMETHOD(get_devInputNum)(LONG* pVal) override
    {
        return ComBoundary([&] { return m_core->get_DeviceNum(pVal); });
    }
    STDMETHOD(put_devInputNum)(LONG newVal) override
    {
        return ComBoundary([&] { return m_core->put_DeviceNum(newVal); });
    }

    DEVICE_STORED_PROPERTY_INLINE(LevelDynamicRange, levelDynamicRange)
    DEVICE_STORED_PROPERTY_INLINE(LevelTimeRange, levelTimeRange)
    DEVICE_STORED_PROPERTY_INLINE(AccuAttackTime, accuAttackTime)
    DEVICE_STORED_PROPERTY_INLINE(AccuAttackLevel, accuAttackLevel)
    DEVICE_STORED_PROPERTY_INLINE(AccuReleaseTime, accuReleaseTime)
    DEVICE_STORED_PROPERTY_INLINE(AccuReleaseLevel, accuReleaseLevel)
    DEVICE_STORED_PROPERTY_INLINE(AccuEnabled, accuEnabled)

protected:
    // Owned here and protected, so that the derived recorder can create it.
    std::unique_ptr<suitedevices::RecorderCore> m_core;
};
