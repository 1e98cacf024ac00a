/*
 * Exposes one sound device as a set of properties and passes calls on to whichever player or
 * recorder is in use. SetUp supplies the side and its selectors and gives the same three values to
 * the line object that FinalConstruct made, so it has to run before forwarded calls have a target.
 * Count, number, name and level ranges go through DEVICE_FORWARD on each call and are not cached.
 * Buffer settings are only stored here, while the timer interval is stored and also pushed to the
 * chosen side.
 */
#include "wavepane/document/AudioEditor3Device.h"

extern const char kRgs_AudioEditor3Device[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Device, CAudioEditor3Device)

HRESULT CAudioEditor3Device::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Device, bRegister);
}

HRESULT CAudioEditor3Device::FinalConstruct()
{
    CSubObject::FinalConstruct();
    CComObject<CAudioEditor3DeviceLine>* line = nullptr;
    HRESULT hr = CComObject<CAudioEditor3DeviceLine>::CreateInstance(&line);
    if (FAILED(hr)) return hr;
    m_DeviceLineObj = line;
    // ATL's CreateInstance returns the object with a reference count of zero, so this assignment
    // takes the first reference and keeps the line alive. The plain pointer beside it exists to
    // reach the class fields that SetUp fills in.
    m_pDeviceLine = line;
    return S_OK;
}

void CAudioEditor3Device::FinalRelease()
{
    m_pDeviceLine.Release();
    // The plain pointer holds no reference, so it is cleared together with the owning one; SetUp
    // tests it before writing through it.
    m_DeviceLineObj = nullptr;
    CSubObject::FinalRelease();
}

void CAudioEditor3Device::SetUp(int kind, COutputSelector* output, CInputSelector* input)
{
    m_DeviceKind = kind;
    // Both selectors are kept as plain pointers without a reference, so they must outlive their
    // use by this object and its line.
    m_pOutput = output;
    m_pInput = input;
    if (m_DeviceLineObj) {
        m_DeviceLineObj->m_DeviceKind = kind;
        m_DeviceLineObj->m_pOutput = output;
        m_DeviceLineObj->m_pInput = input;
    }
    // An interval set before the selectors were known, or the default of 10, reaches the player or
    // recorder here.
    SendTimerInterval();
}

void CAudioEditor3Device::SendTimerInterval()
{
    // The side follows from which selector is set, output first, and not from m_DeviceKind as in
    // DEVICE_FORWARD. A selector type other than 1 or 2 sends nothing.
    if (m_pOutput) {
        if (m_pOutput->m_Type == 1 && m_pOutput->m_pStandard) m_pOutput->m_pStandard->SetTimerInterval(m_TimerInterval);
        if (m_pOutput->m_Type == 2 && m_pOutput->m_pDirectX) m_pOutput->m_pDirectX->SetTimerInterval(m_TimerInterval);
    } else if (m_pInput) {
        if (m_pInput->m_Type == 1 && m_pInput->m_pStandard) m_pInput->m_pStandard->SetTimerInterval(m_TimerInterval);
        if (m_pInput->m_Type == 2 && m_pInput->m_pDirectX) m_pInput->m_pDirectX->SetTimerInterval(m_TimerInterval);
    }
}

// Calls the output side's standard or DirectX member, or the input side's, as kind and type say.
#define DEVICE_FORWARD(stdOut, dxOut, stdIn, dxIn)                                                \
    do {                                                                                          \
        if (m_DeviceKind == 1 && m_pOutput) {                                                     \
            if (m_pOutput->m_Type == 1 && m_pOutput->m_pStandard) m_pOutput->m_pStandard->stdOut; \
            if (m_pOutput->m_Type == 2 && m_pOutput->m_pDirectX) m_pOutput->m_pDirectX->dxOut;    \
        } else if (m_DeviceKind == 2 && m_pInput) {                                               \
            if (m_pInput->m_Type == 1 && m_pInput->m_pStandard) m_pInput->m_pStandard->stdIn;     \
            if (m_pInput->m_Type == 2 && m_pInput->m_pDirectX) m_pInput->m_pDirectX->dxIn;        \
        }                                                                                         \
    } while (0)

STDMETHODIMP CAudioEditor3Device::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The zero stored above is the answer when no branch applies, for example before SetUp while
    // the kind is still 0.
    DEVICE_FORWARD(get_devOutputCount(pVal), get_devOutputCount(pVal), get_devInputCount(pVal),
                   get_devInputCount(pVal));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_Num(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    DEVICE_FORWARD(get_devOutputNum(pVal), get_devOutputNum(pVal), get_devInputNum(pVal), get_devInputNum(pVal));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::put_Num(LONG v)
{
    DEVICE_FORWARD(put_devOutputNum(v), put_devOutputNum(v), put_devInputNum(v), put_devInputNum(v));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_Name(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    DEVICE_FORWARD(get_devOutputName(pVal), get_devOutputName(pVal), get_devInputName(pVal), get_devInputName(pVal));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_DeviceLines(IAudioEditor3DeviceLine** pVal)
{
    if (!pVal) return E_POINTER;
    // CopyTo adds a reference for the caller, who must release it.
    return m_pDeviceLine.CopyTo(pVal);
}

STDMETHODIMP CAudioEditor3Device::get_BufferSize(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_BufferSize;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::put_BufferSize(LONG v)
{
    // Stored only; unlike the timer interval, this value is not passed on by the setter.
    m_BufferSize = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_TimerInterval(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_TimerInterval;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::put_TimerInterval(LONG v)
{
    m_TimerInterval = v;
    // The member is assigned first because SendTimerInterval reads it. Without selectors the call
    // does nothing and the value waits for SetUp.
    SendTimerInterval();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_BufferCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_BufferCount;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::put_BufferCount(LONG v)
{
    m_BufferCount = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_Type(LONG*) { return S_OK; }
STDMETHODIMP CAudioEditor3Device::put_Type(LONG) { return S_OK; }

STDMETHODIMP CAudioEditor3Device::get_LevelDynamicRange(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The level properties carry the same name on all four targets, so the four arguments are
    // identical.
    DEVICE_FORWARD(get_LevelDynamicRange(pVal), get_LevelDynamicRange(pVal), get_LevelDynamicRange(pVal),
                   get_LevelDynamicRange(pVal));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::put_LevelDynamicRange(LONG v)
{
    DEVICE_FORWARD(put_LevelDynamicRange(v), put_LevelDynamicRange(v), put_LevelDynamicRange(v),
                   put_LevelDynamicRange(v));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::get_LevelTimeRange(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    DEVICE_FORWARD(get_LevelTimeRange(pVal), get_LevelTimeRange(pVal), get_LevelTimeRange(pVal),
                   get_LevelTimeRange(pVal));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Device::put_LevelTimeRange(LONG v)
{
    DEVICE_FORWARD(put_LevelTimeRange(v), put_LevelTimeRange(v), put_LevelTimeRange(v), put_LevelTimeRange(v));
    return S_OK;
}
