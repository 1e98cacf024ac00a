/*
 * Keeps a resizable byte block with a start time and a duration. A caller sets the size, then
 * fills or reads the bytes through the pointer from GetData; code inside the suite can use the
 * vector directly.
 */
#include "suite/batch/MediaFrame3.h"

#include <cmath>

extern const char kRgs_MediaFrame3[];

OBJECT_ENTRY_AUTO(CLSID_MediaFrame3, CMediaFrame3)

HRESULT CMediaFrame3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_MediaFrame3, bRegister); }

STDMETHODIMP CMediaFrame3::put_Size(LONG newVal)
{
    if (newVal < 0) return Error("Invalid argument.", IID_IMediaFrame3, E_INVALIDARG);
    return ComBoundary([&] {
        // Bytes already there are kept up to the new size and added ones are zero. Growing may
        // move the buffer, so GetData must be called again.
        m_Data.resize(size_t(newVal));
        return S_OK;
    });
}

STDMETHODIMP CMediaFrame3::GetData(BYTE** Data)
{
    if (!Data) return E_POINTER;
    *Data = m_Data.data();
    return S_OK;
}

STDMETHODIMP CMediaFrame3::get_Size(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = LONG(m_Data.size());
    return S_OK;
}

STDMETHODIMP CMediaFrame3::put_StartTime(double newVal)
{
    // A negative start time is accepted, unlike a negative duration; NaN and infinities are
    // refused for both.
    if (!std::isfinite(newVal)) return Error("Invalid argument.", IID_IMediaFrame3, E_INVALIDARG);
    m_StartTime = newVal;
    return S_OK;
}

STDMETHODIMP CMediaFrame3::get_StartTime(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_StartTime;
    return S_OK;
}

STDMETHODIMP CMediaFrame3::put_Duration(double newVal)
{
    if (!std::isfinite(newVal) || newVal < 0) return Error("Invalid argument.", IID_IMediaFrame3, E_INVALIDARG);
    m_Duration = newVal;
    return S_OK;
}

STDMETHODIMP CMediaFrame3::get_Duration(double* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Duration;
    return S_OK;
}
