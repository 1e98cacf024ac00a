/*
 * Routes the audio player's events to the editor that owns the sink. A request for data fills a
 * preview block or starts the next playback buffer, the timer moves the play position outside a
 * preview, and the end event finishes or loops the playback. EventArgument unpacks the parameters
 * and serves the recorder's sink too.
 */
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/view/EventCallbacks.h"
#include "wavepane/view/PlaybackSteps.h"

namespace {

enum PlayerEvent : DISPID {
    kEndArrayPlay = 1,
    kPlayerIdle = 2,
    kPlayerTimer = 3,
    kRequestOnLoadArray = 4,
    kEndPlay = 5
};

}  // namespace

// COM stores the arguments last first, so with three of them index 0 reads rgvarg[2]. A missing or
// inconvertible argument gives 0.
int64_t EventArgument(DISPPARAMS* params, UINT index, VARTYPE type)
{
    if (!params || index >= params->cArgs) return 0;
    CComVariant v;
    if (FAILED(VariantChangeType(&v, &params->rgvarg[params->cArgs - 1 - index], 0, type))) return 0;
    return type == VT_I8 ? int64_t(v.llVal) : int64_t(v.lVal);
}

STDMETHODIMP CAudioPlayerCallback::QueryInterface(REFIID iid, void** ppv)
{
    // An event dispinterface is called through IDispatch, so that pointer answers for both.
    if (ppv && (iid == DIID__IAudioPlayer3Events || iid == DIID__IAudioDXPlayer3Events)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return CEventSink::QueryInterface(iid, ppv);
}

STDMETHODIMP CAudioPlayerCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                          UINT*)
{
    if (id < kEndArrayPlay || id > kEndPlay) return E_NOTIMPL;
    CAudioEditor3* editor = m_pOwner;
    if (!editor) return S_OK;
    // A handler of the control's events may release it meanwhile.
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(editor));
    const bool preview = wavepane::playback::InPreview(*editor);
    return ComBoundary([&] {
        switch (id) {
        case kEndArrayPlay:
        case kRequestOnLoadArray:
            if (preview)
                editor->FillPlaybackBuffer();
            else
                editor->StartPlaybackBuffer();
            break;
        case kPlayerTimer:
            if (!preview) editor->OnPlayPosition(int64_t(int32_t(EventArgument(params, 0, VT_I4))));
            break;
        case kEndPlay: editor->OnPlayerEnd(); break;
        default: break;
        }
        return S_OK;
    });
}
