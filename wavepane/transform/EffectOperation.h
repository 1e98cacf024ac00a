// The whole frame of an operation that runs one effect class per channel: the live update of its
// own preview, the entry checks, the channel selection, the set-up of every operation channel's
// object, then the preview or the edit.
#pragma once

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/TransformOperation.h"

namespace wavepane {

struct EffectRun {
    int code;
    bool allChannels;  // every channel takes part, whatever the caller marked
    double sampleScale;  // m_SampleScale for the run
    bool live;  // the method's own preview takes new values
};

// `values(fx)` puts the values a live update changes; `setup(fx)` makes every set-up call but
// Init, in the method's order. Both return the first refusal; an Init that refuses the values
// together (arrays of different lengths) is a refusal too.
template <class Stage, class Values, class Setup>
HRESULT RunEffectOperation(CAudioEditor3& editor, Stage& stage, const EffectRun& run, Values&& values, Setup&& setup)
{
    CTransformOperation op(editor, run.code);
    if (run.live && op.LiveUpdate()) return op.Configure(stage, values);
    if (!op.CanStart()) return S_OK;
    op.SetSampleScale(run.sampleScale);
    op.SelectChannels(run.allChannels);
    HRESULT hr = op.Configure(stage, [&](auto* fx) {
        HRESULT r = setup(fx);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    return op.PreviewOrRun(stage);
}

// The sample scale of the operations that hand 24-bit audio at its own level.
inline double Scale24(const CAudioEditor3& editor) { return editor.SampleSize() == 24 ? 256.0 : 0.0; }

}  // namespace wavepane
