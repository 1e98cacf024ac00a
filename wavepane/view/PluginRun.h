// A run of a plug-in host's processing objects over the selection, and their preview block: what
// the DirectX and the VST host of the control share. Host has CreateProcessor(IUnknown**) and
// SetAdditionalParam; Proc has Prepare and Process.
#pragma once

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/ChannelArrays.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/PluginStage.h"

#include <algorithm>

namespace wavepane {

// The object's interface Itf, or null.
template <class Itf>
CComPtr<Itf> InterfaceOf(IUnknown* unk)
{
    CComPtr<Itf> p;
    if (unk) unk->QueryInterface(InterfaceId<Itf>::value, reinterpret_cast<void**>(&p));
    return p;
}

// Every channel gets a new processing object in its slot. With `prepare`, each is prepared;
// false when one cannot be made or prepared.
template <class Host, class Proc>
bool TakeProcessors(Host* host, int channels, CComPtr<IUnknown>* slots, CComPtr<Proc>* processors, bool prepare)
{
    for (int c = 0; c < channels; ++c) {
        CComPtr<IUnknown> unk;
        if (FAILED(host->CreateProcessor(&unk)) || !unk) return false;
        processors[c] = InterfaceOf<Proc>(unk);
        if (!processors[c] || (prepare && processors[c]->Prepare() != S_OK)) return false;
        slots[c] = unk;
    }
    return true;
}

// The run (or the preview start) of operation `code`; `applyName` is the host's page-apply
// param, set true. Error 7 when a processing object cannot be prepared or fails on a block
// (what came before that block is committed), error 2 when the edit cannot begin.
template <class Host, class Proc>
HRESULT RunPlugins(CAudioEditor3& e, Host* host, int code, CComPtr<IUnknown>* slots, const char* applyName)
{
    CTransformOperation op(e, code);
    const int channels = op.Channels();
    CComPtr<Proc> processors[kMaxChannels];
    if (e.Status() == code && e.PreviewMode() != 0) {
        // A preview plays: the channels get processors with the host's current settings.
        TakeProcessors(host, channels, slots, processors, true);
        return S_OK;
    }
    if (!op.CanStart()) return S_OK;
    if (!TakeProcessors(host, channels, slots, processors, true)) return ReportEditorError(kErrInvalidOperation);
    VARIANT apply;
    VariantInit(&apply);
    apply.vt = VT_BOOL;
    apply.boolVal = VARIANT_TRUE;
    host->SetAdditionalParam(CComBSTR(applyName), apply);
    // 24-bit audio reaches the plug-ins at its own level (the header's full scale).
    op.SetSampleScale(Scale24(e));
    op.SelectChannels(true);
    if (e.PreviewMode() != 0) return op.StartPreview();
    CPluginStage<Proc> stage(processors);
    const HRESULT hr = op.Run(stage);
    for (int c = 0; c < kMaxChannels; ++c) slots[c].Release();
    if (FAILED(hr)) return hr;
    return op.ProcessFailed() ? ReportEditorError(kErrInvalidOperation) : S_OK;
}

// A preview block of the PCM in `data` through the channels' processing objects: *out is null or
// a descriptor over the preview buffer (header room, then the PCM).
template <class Proc>
void PluginPreviewBlock(CAudioEditor3& e, int code, CComPtr<IUnknown>* slots, BYTE* data, int64_t bytes,
                        SAFEARRAY** out)
{
    *out = nullptr;
    CTransformOperation op(e, code);
    const int channels = op.Channels();
    const int bpf = op.BytesPerFrame();
    if (bpf <= 0) return;
    const int64_t frames = bytes / bpf;
    BYTE header[kEffectHeaderSize];
    op.MakeHeader(header, uint32_t(e.SampleRate()), 0, 1);
    CChannelArrays in, outputs;
    if (!in.MakeAll(channels, frames, header)) return;
    SampleLayout layout = e.Layout();
    layout.previewMode = 0;  // every channel is an operation channel of the run
    CEffectSampleConverter::ConvertSamples(layout, data, frames, in.a, 1, op.SampleScale());
    int64_t k = frames;
    for (int c = 0; c < channels; ++c) {
        CComPtr<Proc> p = InterfaceOf<Proc>(slots[c]);
        if (!p || FAILED(p->Process(&in.a[c], &outputs.a[c])) || !outputs.a[c]) return;
        k = std::min<int64_t>(k, CEffectSampleConverter::SampleCount(outputs.a[c]));
    }
    if (k <= 0) return;
    const uint64_t T = uint64_t(k) * uint64_t(bpf);
    if (!e.ReservePreviewBuffer(T + kEffectHeaderSize)) return;
    BYTE* pcm = e.PreviewBuffer();
    CEffectSampleConverter::ConvertSamples(layout, pcm + kEffectHeaderSize, k, outputs.a, 2, op.SampleScale());
    *out = SafeArrayCreateBorrowed(VT_UI1, pcm, ULONG(T + kEffectHeaderSize));
}

}  // namespace wavepane
