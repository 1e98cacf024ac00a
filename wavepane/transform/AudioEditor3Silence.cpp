// The operations without parameters: Silence, Reverse and Invert.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/EffectSmoothing.h"
#include "wavepane/transform/EffectStage.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/transform/ReverseStage.h"

using namespace wavepane;

namespace {

template <class Itf>
HRESULT NoParameters(CAudioEditor3& e, int code)
{
    CEffectStage<Itf> stage(e.EffectObjects());
    return RunEffectOperation(
        e, stage, {code, false, 0.0, false}, [](Itf*) { return S_OK; },
        [&](Itf* fx) { return PutSmoothing(fx, e.SmoothEnabled(), e.SmoothTime()); });
}

}  // namespace

HRESULT CAudioEditor3::Silence() { return NoParameters<IAudioSilence3>(*this, kCodeSilence); }

HRESULT CAudioEditor3::Invert() { return NoParameters<IAudioInvert3>(*this, kCodeInvert); }

HRESULT CAudioEditor3::Reverse()
{
    CTransformOperation op(*this, kCodeReverse);
    if (!op.CanStart()) return S_OK;
    CReverseStage stage(m_pEffects);
    m_SampleScale = 0;
    op.SelectChannels(true);
    // Each block is reversed by itself and lands at the other end of the selection: the effect's
    // edge cross-fades would blend with audio that does not lie there, so they stay off.
    HRESULT hr = op.Configure(stage, [&](IAudioReverse3* fx) {
        HRESULT r = PutSmoothing(fx, VARIANT_FALSE, m_SmoothTime);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    if (m_PreviewMode != 0) return op.StartPreview();
    return op.Run(stage, true);
}
