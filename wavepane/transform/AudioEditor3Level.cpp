// The level and dynamics operations: Amplify, Fade, Normalize, Envelope, Compressor, Expander.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/EffectSmoothing.h"
#include "wavepane/transform/EffectStage.h"
#include "wavepane/transform/FadeStage.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/transform/TransformOperation.h"

#include <algorithm>

using namespace wavepane;

namespace {

// A one-dimensional array of floats.
bool FloatVector(SAFEARRAY** p, ULONGLONG* count)
{
    VARTYPE vt = VT_EMPTY;
    // The null tests come first so that the SafeArray calls get a real array. On false, *count is
    // left as it was.
    if (!p || !*p || SafeArrayGetDim(*p) != 1 || FAILED(SafeArrayGetVartype(*p, &vt)) || vt != VT_R4) return false;
    *count = SafeArrayElementCount(*p);
    return true;
}

}  // namespace

HRESULT CAudioEditor3::Amplify(float Amplify)
{
    CTransformOperation op(*this, kCodeAmplify);
    CEffectStage<IAudioAmplify3> stage(m_pEffects);
    // During a live update only the new percentage is sent; smoothing and Init belong to the start
    // of an operation.
    if (op.LiveUpdate()) return op.Configure(stage, [&](IAudioAmplify3* fx) { return fx->put_pcAmplify(Amplify); });
    if (!op.CanStart()) return S_OK;
    m_SampleScale = 0;
    op.SelectChannels(false);
    HRESULT hr = op.Configure(stage, [&](IAudioAmplify3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = fx->put_pcAmplify(Amplify);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    return op.PreviewOrRun(stage);
}

HRESULT CAudioEditor3::Fade(float AmpLeft, float AmpRight)
{
    // Has no live-update branch, so the two levels are fixed when the operation starts.
    CTransformOperation op(*this, kCodeFade);
    if (!op.CanStart()) return S_OK;
    CFadeStage stage(m_pEffects, AmpLeft, AmpRight);
    m_SampleScale = 0;
    op.SelectChannels(false);
    // Fade draws its own line across the selection: never the effect's edge cross-fades.
    HRESULT hr = op.Configure(stage, [&](IAudioFade3* fx) {
        HRESULT r = PutSmoothing(fx, VARIANT_FALSE, m_SmoothTime);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    // The stage holding the levels is local and ends with this call, so a preview needs them in
    // the editor's members, set before it starts.
    if (m_PreviewMode != 0) {
        m_FadeAmpLeft = AmpLeft;
        m_FadeAmpRight = AmpRight;
        return op.StartPreview();
    }
    return op.Run(stage, true);
}

HRESULT CAudioEditor3::Normalize(float Normalization, VARIANT_BOOL DCBiasAdjust)
{
    CTransformOperation op(*this, kCodeNormalize);
    CEffectStage<IAudioNormalize3> stage(m_pEffects);
    // Shared by the live update and the set-up, so both send the same two settings in the same
    // order.
    auto values = [&](IAudioNormalize3* fx) {
        HRESULT r = fx->put_pcNormalization(Normalization);
        if (SUCCEEDED(r)) r = fx->put_DCBiasAdjust(DCBiasAdjust);
        return r;
    };
    if (op.LiveUpdate()) return op.Configure(stage, values);
    if (!op.CanStart()) return S_OK;
    // Only 24-bit audio gets a factor here; other sample sizes keep the 0.0 that Amplify and Fade
    // use throughout.
    m_SampleScale = m_SampleSize == 24 ? 256.0 : 0.0;
    op.SelectChannels(false);
    HRESULT hr = op.Configure(stage, [&](IAudioNormalize3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    return op.PreviewOrRun(stage);
}

HRESULT CAudioEditor3::Envelope(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType, LONG Steepness)
{
    CTransformOperation op(*this, kCodeEnvelope);
    if (!op.CanStart()) return S_OK;
    ULONGLONG times = 0, gains = 0;
    // Each time needs its gain, so the two counts must match. The check follows CanStart: an
    // editor that cannot start returns S_OK whatever the arrays hold.
    if (!FloatVector(msTimeArray, &times) || !FloatVector(pcAmplifyArray, &gains) || times != gains)
        return ReportEditorError(kErrInvalidArgument);
    CEffectStage<IAudioEnvelope3> stage(m_pEffects);
    m_SampleScale = 0;
    // The whole run in milliseconds: the selection's bytes over the bytes of one millisecond.
    const int bpf = op.BytesPerFrame();
    // For 16-bit stereo at 44,100 Hz this is 4 * 44,100 / 1000 = 176.4, so a selection of 352,800
    // bytes lasts 2000 ms.
    const float bytesPerMs = float(bpf) * float(m_SampleRate) / 1000.0f;
    const float duration = float(op.SelectionBytes()) / bytesPerMs;
    op.SelectChannels(false);
    // Runs for each object being configured, and all of them get the same two arrays. The duration
    // goes in before Init, like the other properties.
    HRESULT hr = op.Configure(stage, [&](IAudioEnvelope3* fx) {
        HRESULT r = fx->put_TimeArray(*msTimeArray);
        if (SUCCEEDED(r)) r = fx->put_pcAmplifyArray(*pcAmplifyArray);
        if (SUCCEEDED(r)) r = fx->put_SplineType(SplineType);
        if (SUCCEEDED(r)) r = fx->put_Steepness(Steepness);
        if (SUCCEEDED(r)) r = fx->put_Duration(duration);
        if (SUCCEEDED(r)) r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    return op.PreviewOrRun(stage);
}

namespace {

// Compressor and Expander: one object per channel, every channel of the document.
HRESULT Dynamics(CAudioEditor3& editor, int code, LONG type, float dbThreshold, float rate, float rmsTime)
{
    CTransformOperation op(editor, code);
    CEffectStage<IAudioCompressor3> stage(editor.EffectObjects());
    // The effect type is left out: a live update may change threshold, rate and RMS time, but does
    // not turn a compressor into an expander.
    auto values = [&](IAudioCompressor3* fx) {
        HRESULT r = fx->put_dbThreshold(dbThreshold);
        if (SUCCEEDED(r)) r = fx->put_Rate(rate);
        if (SUCCEEDED(r)) r = fx->put_RMSTime(rmsTime);
        return r;
    };
    if (op.LiveUpdate()) return op.Configure(stage, values);
    if (!op.CanStart()) return S_OK;
    op.SetSampleScale(editor.SampleSize() == 24 ? 256.0 : 0.0);
    // True takes in every channel, where the other level operations pass false.
    op.SelectChannels(true);
    HRESULT hr = op.Configure(stage, [&](IAudioCompressor3* fx) {
        HRESULT r = PutSmoothing(fx, editor.SmoothEnabled(), editor.SmoothTime());
        if (SUCCEEDED(r)) r = fx->put_TypeEffect(type);
        if (SUCCEEDED(r)) r = values(fx);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    return op.PreviewOrRun(stage);
}

}  // namespace

// Shares IAudioCompressor3 with Expander; the operation code and the type, 1 here and 2 there,
// tell them apart.
HRESULT CAudioEditor3::Compressor(float dbThreshold, float CompressionRate, float RMSTime)
{
    return Dynamics(*this, kCodeCompressor, 1, dbThreshold, CompressionRate, RMSTime);
}

// The expansion rate travels through the same put_Rate call as the compression rate.
HRESULT CAudioEditor3::Expander(float dbThreshold, float ExpansionRate, float RMSTime)
{
    return Dynamics(*this, kCodeExpander, 2, dbThreshold, ExpansionRate, RMSTime);
}
