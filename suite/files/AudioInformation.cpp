/*
 * Exposes one TagStore as COM properties: callers read a file into it, change tags and markers in
 * memory, and write it out again. Property changes reach a file only through WriteToFile. The
 * marker properties act on the store's selected marker, so one has to be selected before they are
 * used. Failures are turned into COM error information by Fail.
 */
#include "suite/files/AudioInformation.h"

using namespace suitefiles;

extern const char kRgs_AudioInformation[];

OBJECT_ENTRY_AUTO(CLSID_AudioInformation, CAudioInformation)

HRESULT CAudioInformation::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioInformation, bRegister); }

// Passes the text on as COM error information and returns the status code as the HRESULT, so a
// method can end with "return Fail(st)".
HRESULT CAudioInformation::Fail(const Status& st) { return Error(st.text.c_str(), IID_IAudioInformation, st.hr); }

HRESULT CAudioInformation::NoMarker() { return Fail(Status::Fail(kErrInvalidArg, "No marker is selected.")); }

HRESULT CAudioInformation::GetText(std::string TagValues::*field, BSTR* out)
{
    // The namespace must be spelled out: inside the class, plain PutText finds the member that
    // stores a tag, not the function that fills a BSTR.
    return suitefiles::PutText(out, m_store.tags.*field);
}

HRESULT CAudioInformation::PutText(std::string TagValues::*field, BSTR value)
{
    m_store.tags.*field = BstrToUtf8(value);
    return S_OK;
}

STDMETHODIMP CAudioInformation::ReadFromFile(BSTR FileName, LONG* Result)
{
    // Result is optional. It is cleared first so that it reads 0 on failure, and becomes 1 only
    // after the store has succeeded.
    if (Result) *Result = 0;
    const Status st = m_store.Read(BstrToUtf8(FileName), m_version);
    if (!st) return Fail(st);
    if (Result) *Result = 1;
    return S_OK;
}

STDMETHODIMP CAudioInformation::WriteToFile(BSTR FileName, LONG* Result)
{
    if (Result) *Result = 0;
    // The tag version chosen beforehand goes along with the call, so put_Mp3TagInfoVersion has to
    // be called before the write to have an effect on it.
    const Status st = m_store.Write(BstrToUtf8(FileName), m_version);
    if (!st) return Fail(st);
    if (Result) *Result = 1;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_Mp3TagInfoVersion(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_version;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_Mp3TagInfoVersion(SHORT newVal)
{
    // Other numbers are refused and the previous version stays in force.
    if (newVal != 1 && newVal != 2)
        return Fail(Status::Fail(kErrInvalidArg, "The tag version is 1 (ID3v1) or 2 (ID3v2)."));
    m_version = newVal;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkersEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_store.markersEnabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_MarkersEnabled(VARIANT_BOOL newVal)
{
    // Anything but 0 counts as true. A caller who puts in 1 reads back VARIANT_TRUE, which is -1.
    m_store.markersEnabled = newVal != 0;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_WmaEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_store.wmaEnabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_WmaEnabled(VARIANT_BOOL newVal)
{
    m_store.wmaEnabled = newVal != 0;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_Year(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_store.tags.year;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_Year(LONG newVal)
{
    // Negative years are stored as 0 without an error, so -5 reads back as 0.
    m_store.tags.year = newVal < 0 ? 0 : newVal;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_Track(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_store.tags.track;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_Track(LONG newVal)
{
    // Clamped like the year: -1 becomes 0, and there is no upper limit here.
    m_store.tags.track = newVal < 0 ? 0 : newVal;
    return S_OK;
}

STDMETHODIMP CAudioInformation::AddMarker(LONG Position, LONG Length)
{
    // The values go to the store as given; the clamping to 0 in the position and length setters is
    // not applied at this point.
    m_store.AddMarker(Position, Length);
    return S_OK;
}

STDMETHODIMP CAudioInformation::RemoveMarker()
{
    m_store.RemoveMarker();
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkerCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(m_store.markers.size());
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkerNum(LONG* pVal)
{
    // Gives the selection as the store holds it, without checking that a marker stands behind it.
    if (!pVal) return E_POINTER;
    *pVal = m_store.selected;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_MarkerNum(LONG newVal)
{
    // Markers count from 1: with three markers, 1 to 3 are accepted, while 0 and 4 fail and keep
    // the current selection.
    if (newVal < 1 || newVal > static_cast<LONG>(m_store.markers.size()))
        return Fail(Status::Fail(kErrInvalidArg, "There is no marker " + std::to_string(newVal) + "."));
    m_store.selected = newVal;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkerPosition(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // Selected gives null when there is no current marker, and the output is then left unwritten.
    const MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    *pVal = m->position;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_MarkerPosition(LONG newVal)
{
    // The pointer leads into the store, so the assignment below changes the marker itself and not
    // a copy.
    MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    m->position = newVal < 0 ? 0 : newVal;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkerLength(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    const MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    *pVal = m->length;
    return S_OK;
}

STDMETHODIMP CAudioInformation::put_MarkerLength(LONG newVal)
{
    MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    // A negative length becomes 0, as with the position.
    m->length = newVal < 0 ? 0 : newVal;
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkerLabel(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    const MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    return suitefiles::PutText(pVal, m->label);
}

STDMETHODIMP CAudioInformation::put_MarkerLabel(BSTR newVal)
{
    MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    m->label = BstrToUtf8(newVal);
    return S_OK;
}

STDMETHODIMP CAudioInformation::get_MarkerNote(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    const MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    return suitefiles::PutText(pVal, m->note);
}

STDMETHODIMP CAudioInformation::put_MarkerNote(BSTR newVal)
{
    MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    m->note = BstrToUtf8(newVal);
    return S_OK;
}

STDMETHODIMP CAudioInformation::SetMarkerParam(BSTR ParamName, VARIANT ParamValue)
{
    MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    std::string text;
    // The value is converted before the marker is touched, so one that can't become text changes
    // nothing.
    if (!VariantToText(ParamValue, &text)) return Fail(Status::Fail(kErrInvalidArg, "The value is not a text."));
    m->SetParam(BstrToUtf8(ParamName), text);
    return S_OK;
}

STDMETHODIMP CAudioInformation::GetMarkerParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (!ParamValue) return E_POINTER;
    // Set to empty before the first exit that follows, so the caller can clear the VARIANT
    // whatever the outcome. VariantInit doesn't free old contents, so the caller must not pass a
    // VARIANT that still owns something.
    VariantInit(ParamValue);
    const MarkerRecord* m = m_store.Selected();
    if (!m) return NoMarker();
    const std::string* v = m->Param(BstrToUtf8(ParamName));
    if (!v) return S_OK;  // an unknown name gives an empty value
    ParamValue->vt = VT_BSTR;
    // The new string belongs to the caller, who frees it with VariantClear. If the allocation
    // fails the pointer is null, which VariantClear accepts.
    ParamValue->bstrVal = SysAllocStringUtf8(*v);
    return ParamValue->bstrVal ? S_OK : E_OUTOFMEMORY;
}
