/*
 * Puts two recording components, a standard and a DirectX one, behind a single COM object and
 * passes property calls on to them. FinalConstruct makes the device object, and Construct relies
 * on it when it creates the standard recorder, advises its events to the owner and gives the
 * device the address of m_Input. BindDirectXRecorder adds the second component later, on demand.
 * The m_Type value in m_Input is the shared switch between the two. Shutdown takes the wiring
 * apart and forgets the owner.
 */
#include "wavepane/document/AudioEditor3Recorder.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/view/EventCallbacks.h"

#include <algorithm>

extern const char kRgs_AudioEditor3Recorder[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Recorder, CAudioEditor3Recorder)

HRESULT CAudioEditor3Recorder::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Recorder, bRegister);
}

HRESULT CAudioEditor3Recorder::FinalConstruct()
{
    CSubObject::FinalConstruct();
    CComObject<CAudioEditor3Device>* device = nullptr;
    HRESULT hr = CComObject<CAudioEditor3Device>::CreateInstance(&device);
    if (FAILED(hr)) return hr;
    // CreateInstance hands back an object with a reference count of zero. m_DeviceObj is a plain
    // pointer for direct calls, and the CComPtr assignment on the next line takes the reference
    // that keeps the object alive.
    m_DeviceObj = device;
    m_pDevice = device;
    return S_OK;
}

void CAudioEditor3Recorder::FinalRelease()
{
    Shutdown();
    CSubObject::FinalRelease();
}

HRESULT CAudioEditor3Recorder::Construct(CAudioEditor3* owner)
{
    m_pOwner = owner;
    // The owner is already stored here, but on failure no sink exists and the device has not been
    // set up.
    if (FAILED(AtlCreateRunning(CLSID_AudioRecord3, m_Input.m_pStandard))) {
        CAudioEditor3::ShowError("Tapewell is not registered.");
        return ReportEditorError(wavepane::kErrNotInstalled);
    }
    m_pStandardSink = MakeAdvisedSink<CAudioRecordCallback>(m_Input.m_pStandard, owner, DIID__IAudioRecord3Events);
    m_DeviceObj->SetUp(2, nullptr, &m_Input);
    m_Input.m_pStandard->SetTimerInterval(50);
    return S_OK;
}

bool CAudioEditor3Recorder::BindDirectXRecorder()
{
    CComPtr<IAudioDXRecord3> recorder;
    if (FAILED(AtlCreateRunning(CLSID_AudioDXRecord3, recorder))) return false;
    auto* sink = MakeAdvisedSink<CAudioRecordCallback>(recorder, m_pOwner, DIID__IAudioDXRecord3Events);
    if (!sink) return false;
    // The old sink is let go only after the new component exists and is advised, so a failed
    // attempt leaves the earlier binding working.
    ReleaseSink(m_pDirectXSink);
    m_pDirectXSink = sink;
    m_Input.m_pDirectX = recorder;
    recorder->SetTimerInterval(50);
    return true;
}

void CAudioEditor3Recorder::Shutdown()
{
    // The sinks go first, while the components they were advised on are still held by m_Input.
    ReleaseSink(m_pStandardSink);
    ReleaseSink(m_pDirectXSink);
    // FinalConstruct may have failed before m_DeviceObj was set, hence the test. The null pointer
    // withdraws the address of m_Input that Construct handed over.
    if (m_DeviceObj) m_DeviceObj->SetUp(0, nullptr, nullptr);
    m_Input.m_pStandard.Release();
    m_Input.m_pDirectX.Release();
    m_pOwner = nullptr;
}

STDMETHODIMP CAudioEditor3Recorder::get_Device(IAudioEditor3Device** pVal)
{
    if (!pVal) return E_POINTER;
    // CopyTo adds a reference, which the caller has to release.
    return m_pDevice.CopyTo(pVal);
}

// Accu settings follow the type; the AGC settings belong to the standard recorder only.
#define ACCU_GET(name)                                                      \
    STDMETHODIMP CAudioEditor3Recorder::get_##name(LONG* pVal)              \
    {                                                                       \
        if (!pVal) return E_POINTER;                                        \
        if (m_Input.m_Type == 1) {                                          \
            if (m_Input.m_pStandard) m_Input.m_pStandard->get_##name(pVal); \
        } else if (m_Input.m_pDirectX) {                                    \
            m_Input.m_pDirectX->get_##name(pVal);                           \
        }                                                                   \
        return S_OK;                                                        \
    }                                                                       \
    STDMETHODIMP CAudioEditor3Recorder::put_##name(LONG v)                  \
    {                                                                       \
        if (m_Input.m_Type == 1) {                                          \
            if (m_Input.m_pStandard) m_Input.m_pStandard->put_##name(v);    \
        } else if (m_Input.m_pDirectX) {                                    \
            m_Input.m_pDirectX->put_##name(v);                              \
        }                                                                   \
        return S_OK;                                                        \
    }
// With no standard recorder bound, the getter returns S_OK and leaves the caller's value as it
// was, and the setter drops the value.
#define AGC(name)                                                       \
    STDMETHODIMP CAudioEditor3Recorder::get_##name(LONG* pVal)          \
    {                                                                   \
        if (!pVal) return E_POINTER;                                    \
        if (m_Input.m_pStandard) m_Input.m_pStandard->get_##name(pVal); \
        return S_OK;                                                    \
    }                                                                   \
    STDMETHODIMP CAudioEditor3Recorder::put_##name(LONG v)              \
    {                                                                   \
        if (m_Input.m_pStandard) m_Input.m_pStandard->put_##name(v);    \
        return S_OK;                                                    \
    }

// Each line below expands to a getter and a setter, so a new LONG property needs one line here
// plus its two declarations in the class.
ACCU_GET(AccuAttackTime)
ACCU_GET(AccuAttackLevel)
ACCU_GET(AccuReleaseTime)
ACCU_GET(AccuReleaseLevel)
ACCU_GET(AccuEnabled)
AGC(AGCLowLevel)
AGC(AGCHighLevel)
AGC(AGCAttackTime)
AGC(AGCEnabled)

STDMETHODIMP CAudioEditor3Recorder::get_RecorderType(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Input.m_Type;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Recorder::put_RecorderType(LONG v)
{
    // Out-of-range values are pulled in rather than refused: 0 becomes 1 and 7 becomes 2. A 2 is
    // kept only while the owner's m_DXRecordEnabled is on; otherwise type 1 is stored and the call
    // still returns S_OK, so read the property back to learn the outcome.
    v = std::clamp<LONG>(v, 1, 2);
    const bool directXOn = m_pOwner && m_pOwner->m_DXRecordEnabled;
    m_Input.m_Type = (v == 2 && directXOn) ? 2 : 1;
    return S_OK;
}
