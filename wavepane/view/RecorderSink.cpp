/*
 * Passes the recorder's events to the editor that owns the sink. A finished array is appended to
 * the document, the timer advances the record position, and a gain change is raised again as the
 * editor's own event. Every Timer's levels array is released before any of this.
 */
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/view/EventCallbacks.h"

namespace {

enum RecorderEvent : DISPID { kEndArrayRecord = 1, kRecorderTimer = 2, kGainChange = 3 };

}  // namespace

STDMETHODIMP CAudioRecordCallback::QueryInterface(REFIID iid, void** ppv)
{
    if (ppv && (iid == DIID__IAudioRecord3Events || iid == DIID__IAudioDXRecord3Events)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return CEventSink::QueryInterface(iid, ppv);
}

STDMETHODIMP CAudioRecordCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                          UINT*)
{
    if (id < kEndArrayRecord || id > kGainChange) return E_NOTIMPL;
    // The levels array of a Timer is the control's to destroy, whatever happens to the event.
    if (id == kRecorderTimer && params && params->cArgs >= 2) {
        // Arguments are stored last first, so this is the second declared one. It is handled ahead
        // of the owner test, so the array is freed even without an editor.
        VARIANT& levels = params->rgvarg[params->cArgs - 2];
        if (levels.vt == (VT_BYREF | VT_ARRAY | VT_I2) && levels.pparray && *levels.pparray) {
            SafeArrayDestroy(*levels.pparray);
            *levels.pparray = nullptr;
        }
    }
    CAudioEditor3* editor = m_pOwner;
    if (!editor) return S_OK;
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(editor));
    return ComBoundary([&] {
        switch (id) {
        case kEndArrayRecord: editor->AppendRecordedData(); break;
        // Read as 64 bits, unlike the player's 32-bit position.
        case kRecorderTimer: editor->OnRecordPosition(EventArgument(params, 0, VT_I8)); break;
        case kGainChange: editor->FireGainChange(LONG(EventArgument(params, 0, VT_I4))); break;
        default: break;
        }
        return S_OK;
    });
}
