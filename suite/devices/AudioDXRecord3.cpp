#include "suite/devices/AudioDXRecord3.h"

#include "suite/devices/StoredProperty.h"

extern const char kRgs_AudioDXRecord3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDXRecord3, CAudioDXRecord3)

HRESULT CAudioDXRecord3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioDXRecord3, bRegister); }

HRESULT CAudioDXRecord3::FinalConstruct()
{
    return ComBoundary([&] {
        m_core = std::make_unique<suitedevices::RecorderCore>(static_cast<suitedevices::RecorderEvents*>(this),
                                                              GetUnknown(), CLSID_AudioDXRecord3, IID_IAudioDXRecord3);
        return S_OK;
    });
}

void CAudioDXRecord3::FinalRelease()
{
    m_core.reset();
    UnadviseAllConnections();
}

void CAudioDXRecord3::RaiseEndArrayRecord(LONG frames)
{
    CComVariant v(frames);
    Fire_EndArrayRecord(v);
}

void CAudioDXRecord3::RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels)
{
    suitedevices::RaiseTimerToEachSink(m_cp, GetUnknown(), position, levels);
}

STDMETHODIMP CAudioDXRecord3::OpenDevice(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelMask)
{
    return ComBoundary([&] { return m_core->OpenDevice(SampleRate, Channels, BitsPerSample, ChannelMask); });
}
STDMETHODIMP CAudioDXRecord3::CloseDevice()
{
    return ComBoundary([&] { return m_core->CloseDevice(); });
}
STDMETHODIMP CAudioDXRecord3::GetRecordedArray(SAFEARRAY** Array)
{
    return ComBoundary([&] { return m_core->GetRecordedArray(Array); });
}
STDMETHODIMP CAudioDXRecord3::GetRecentArray(LONG Frames, SAFEARRAY** Array)
{
    return ComBoundary([&] { return m_core->GetRecentArray(Frames, Array); });
}
STDMETHODIMP CAudioDXRecord3::SetTimerInterval(LONG Milliseconds)
{
    return ComBoundary([&] { return m_core->SetTimerInterval(Milliseconds); });
}

STDMETHODIMP CAudioDXRecord3::get_devInputCount(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceCount(pVal); });
}
STDMETHODIMP CAudioDXRecord3::get_devInputName(BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceName(pVal); });
}
STDMETHODIMP CAudioDXRecord3::get_devInputNum(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceNum(pVal); });
}
STDMETHODIMP CAudioDXRecord3::put_devInputNum(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_DeviceNum(newVal); });
}
STDMETHODIMP CAudioDXRecord3::SetRecordLength(LONG Milliseconds)
{
    return ComBoundary([&] { return m_core->SetRecordLength(Milliseconds); });
}

DEVICE_STORED_PROPERTY(CAudioDXRecord3, LevelDynamicRange, levelDynamicRange)
DEVICE_STORED_PROPERTY(CAudioDXRecord3, LevelTimeRange, levelTimeRange)
DEVICE_STORED_PROPERTY(CAudioDXRecord3, AccuAttackTime, accuAttackTime)
DEVICE_STORED_PROPERTY(CAudioDXRecord3, AccuAttackLevel, accuAttackLevel)
DEVICE_STORED_PROPERTY(CAudioDXRecord3, AccuReleaseTime, accuReleaseTime)
DEVICE_STORED_PROPERTY(CAudioDXRecord3, AccuReleaseLevel, accuReleaseLevel)
DEVICE_STORED_PROPERTY(CAudioDXRecord3, AccuEnabled, accuEnabled)
