/*
 * Holds the playback options and the output components with their event sinks. FinalConstruct
 * creates the device object; Construct, which needs it, then creates the DirectX player, connects
 * its events to the owner and gives the device the address of m_Output. BindStandardPlayer adds
 * the second player to the same m_Output, whose m_Type tells which of the two is chosen. Shutdown
 * undoes the connections before it releases the players, and FinalRelease runs it too.
 */
#include "wavepane/document/AudioEditor3Playback.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/view/EventCallbacks.h"

#include <algorithm>

extern const char kRgs_AudioEditor3Playback[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Playback, CAudioEditor3Playback)

HRESULT CAudioEditor3Playback::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Playback, bRegister);
}

HRESULT CAudioEditor3Playback::FinalConstruct()
{
    CSubObject::FinalConstruct();
    CComObject<CAudioEditor3Device>* device = nullptr;
    HRESULT hr = CComObject<CAudioEditor3Device>::CreateInstance(&device);
    if (FAILED(hr)) return hr;
    m_DeviceObj = device;
    // CreateInstance leaves the reference count at zero, so this pointer takes the owning
    // reference; m_DeviceObj is a plain pointer, valid only while the object is held.
    m_pDevice = device;
    device->m_BufferSize = 100;
    return S_OK;
}

void CAudioEditor3Playback::FinalRelease()
{
    Shutdown();
    CSubObject::FinalRelease();
}

HRESULT CAudioEditor3Playback::Construct(CAudioEditor3* owner)
{
    m_pOwner = owner;
    if (FAILED(AtlCreateRunning(CLSID_AudioDXPlayer3, m_Output.m_pDirectX))) {
        CAudioEditor3::ShowError("Brookvane is not registered.");
        return ReportEditorError(wavepane::kErrNotInstalled);
    }
    m_pDirectXSink = MakeAdvisedSink<CAudioPlayerCallback>(m_Output.m_pDirectX, owner);
    m_DeviceObj->SetUp(1, &m_Output, nullptr);
    IAudioDXPlayer3* dx = m_Output.m_pDirectX;
    // Type 1 with no standard player bound sets up neither player here; BindStandardPlayer makes
    // the same two settings when it binds one.
    if (m_Output.m_Type == 1 && m_Output.m_pStandard) {
        m_Output.m_pStandard->SetTimerInterval(20);
        m_Output.m_pStandard->put_LevelEnabled(1);
    } else if (m_Output.m_Type == 2) {
        dx->SetTimerInterval(20);
        dx->put_LevelEnabled(1);
        dx->SetBufferLength(m_DeviceObj->m_BufferSize);
    }
    CComBSTR name("VolumeVersion");
    CComVariant two(LONG(2));
    dx->SetAdditionalParam(name, two);
    return S_OK;
}

bool CAudioEditor3Playback::BindStandardPlayer()
{
    CComPtr<IAudioPlayer3> player;
    if (FAILED(AtlCreateRunning(CLSID_AudioPlayer3, player))) return false;
    auto* sink = MakeAdvisedSink<CAudioPlayerCallback>(player, m_pOwner, DIID__IAudioPlayer3Events);
    if (!sink) return false;
    // Reached only once the new player and its sink exist, so a failure above leaves the old
    // binding in place. The old sink goes while m_pStandard still holds its player.
    ReleaseSink(m_pStandardSink);
    m_pStandardSink = sink;
    m_Output.m_pStandard = player;
    player->SetTimerInterval(20);
    player->put_LevelEnabled(1);
    return true;
}

void CAudioEditor3Playback::Shutdown()
{
    // The sinks go first so that player events no longer reach the owner during teardown; the
    // device is then detached from m_Output before the players in it are released.
    ReleaseSink(m_pStandardSink);
    ReleaseSink(m_pDirectXSink);
    if (m_DeviceObj) m_DeviceObj->SetUp(0, nullptr, nullptr);
    m_Output.m_pStandard.Release();
    m_Output.m_pDirectX.Release();
    m_pOwner = nullptr;
}

STDMETHODIMP CAudioEditor3Playback::get_Device(IAudioEditor3Device** pVal)
{
    if (!pVal) return E_POINTER;
    return m_pDevice.CopyTo(pVal);
}

STDMETHODIMP CAudioEditor3Playback::get_SpeedEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SpeedEnabled;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::put_SpeedEnabled(VARIANT_BOOL v)
{
    m_SpeedEnabled = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::get_SpeedPercent(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SpeedPercent;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::put_SpeedPercent(double v)
{
    m_SpeedPercent = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::get_Direction(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Direction;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::put_Direction(LONG v)
{
    m_Direction = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::get_PlayerType(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Output.m_Type;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::put_PlayerType(LONG v)
{
    // Values out of range are limited, not refused: 0 becomes 1 and 5 becomes 2. Type 1 also needs
    // the owner's m_PlayerEnabled; without it 2 is stored and S_OK returned, so a client reads
    // back 2.
    v = std::clamp<LONG>(v, 1, 2);
    const bool standardOn = m_pOwner && m_pOwner->m_PlayerEnabled;
    m_Output.m_Type = (v == 1 && standardOn) ? 1 : 2;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::get_StereoMode(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_StereoMode;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Playback::put_StereoMode(VARIANT_BOOL v)
{
    m_StereoMode = v;
    if (m_pOwner && (m_Output.m_Type == 1 || m_Output.m_Type == 2)) m_pOwner->UpdateOperationChannelMask();
    return S_OK;
}
