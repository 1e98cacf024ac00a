#include "suite/devices/AudioDXPlayer3.h"

extern const char kRgs_AudioDXPlayer3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDXPlayer3, CAudioDXPlayer3)

HRESULT CAudioDXPlayer3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioDXPlayer3, bRegister); }

HRESULT CAudioDXPlayer3::FinalConstruct()
{
    return ComBoundary([&] {
        m_core = std::make_unique<suitedevices::PlayerCore>(static_cast<suitedevices::PlayerEvents*>(this),
                                                            GetUnknown(), CLSID_AudioDXPlayer3, IID_IAudioDXPlayer3);
        return S_OK;
    });
}

void CAudioDXPlayer3::FinalRelease()
{
    m_core.reset();
    UnadviseAllConnections();
}

STDMETHODIMP CAudioDXPlayer3::OpenDevice(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelMask)
{
    return ComBoundary([&] { return m_core->OpenDevice(SampleRate, Channels, BitsPerSample, ChannelMask); });
}
STDMETHODIMP CAudioDXPlayer3::CloseDevice()
{
    return ComBoundary([&] { return m_core->CloseDevice(); });
}
STDMETHODIMP CAudioDXPlayer3::PlayArray(SAFEARRAY** Array)
{
    return ComBoundary([&] { return m_core->PlayArray(Array); });
}
STDMETHODIMP CAudioDXPlayer3::GetRecentArray(LONG Frames, SAFEARRAY** Array)
{
    return ComBoundary([&] { return m_core->GetRecentArray(Frames, Array); });
}
STDMETHODIMP CAudioDXPlayer3::SetTimerInterval(LONG Milliseconds)
{
    return ComBoundary([&] { return m_core->SetTimerInterval(Milliseconds); });
}

STDMETHODIMP CAudioDXPlayer3::get_devOutputCount(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceCount(pVal); });
}
STDMETHODIMP CAudioDXPlayer3::get_devOutputName(BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceName(pVal); });
}
STDMETHODIMP CAudioDXPlayer3::get_devOutputNum(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceNum(pVal); });
}
STDMETHODIMP CAudioDXPlayer3::put_devOutputNum(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_DeviceNum(newVal); });
}
STDMETHODIMP CAudioDXPlayer3::SetBufferLength(LONG Milliseconds)
{
    return ComBoundary([&] { return m_core->SetBufferLength(Milliseconds); });
}

STDMETHODIMP CAudioDXPlayer3::get_LevelDynamicRange(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->levelDynamicRange;
    return S_OK;
}
STDMETHODIMP CAudioDXPlayer3::put_LevelDynamicRange(LONG newVal)
{
    m_core->levelDynamicRange = newVal;
    return S_OK;
}
STDMETHODIMP CAudioDXPlayer3::get_LevelTimeRange(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->levelTimeRange;
    return S_OK;
}
STDMETHODIMP CAudioDXPlayer3::put_LevelTimeRange(LONG newVal)
{
    m_core->levelTimeRange = newVal;
    return S_OK;
}

STDMETHODIMP CAudioDXPlayer3::get_Volume(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineVolume(pVal, true); });
}
STDMETHODIMP CAudioDXPlayer3::put_Volume(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_LineVolume(newVal, true); });
}
STDMETHODIMP CAudioDXPlayer3::get_VolumeBalance(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    LONG b = 0;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineBalance(&b, true); });
    *pVal = SHORT(b);
    return hr;
}
STDMETHODIMP CAudioDXPlayer3::put_VolumeBalance(SHORT newVal)
{
    return ComBoundary([&] { return m_core->put_LineBalance(newVal, true); });
}

STDMETHODIMP CAudioDXPlayer3::get_LevelEnabled(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->levelEnabled;
    return S_OK;
}
STDMETHODIMP CAudioDXPlayer3::put_LevelEnabled(LONG newVal)
{
    m_core->levelEnabled = newVal;
    return S_OK;
}

STDMETHODIMP CAudioDXPlayer3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    return ComBoundary([&] { return m_core->SetAdditionalParam(ParamName, ParamValue); });
}
