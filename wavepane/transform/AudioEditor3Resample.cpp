// Resampling and noise removal: both change the block length or hold audio back, so both run on
// every channel.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/EffectSmoothing.h"
#include "wavepane/transform/EffectStage.h"
#include "wavepane/transform/OperationCodes.h"

#include <cmath>

using namespace wavepane;

namespace {

// The resampler's filter tables cover a factor of 256 either way.
constexpr double kMaxResampleFactor = 256.0;
// The noise remover's FFT lengths: powers of two from 2 to 8192.
constexpr int kMinNoiseFFT = 2;
constexpr int kMaxNoiseFFT = 8192;

// The rate is cut to whole hertz before the factor is tested, so the limit applies to the value
// the effect really gets. With a 44100 Hz document, 172.9 becomes 172, below 44100 / 256 = 172.27,
// and is refused; 173 passes. A document rate of zero makes the factor infinite and fails too.
bool ValidTargetRate(float rate, int documentRate)
{
    // NaN has to go first: both range comparisons are false for it and would let it through.
    if (!std::isfinite(rate) || rate < 1.0f || rate > float(INT32_MAX)) return false;
    const double factor = std::trunc(double(rate)) / double(documentRate);
    return factor >= 1.0 / kMaxResampleFactor && factor <= kMaxResampleFactor;
}

bool ValidNoiseFFT(SHORT length)
{
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
    // 992. The lower bound also keeps out 0, which would pass the bit test.
    return length >= kMinNoiseFFT && length <= kMaxNoiseFFT && (length & (length - 1)) == 0;
}

}  // namespace

HRESULT CAudioEditor3::Resample(float Rate, VARIANT_BOOL PreFilter, VARIANT_BOOL PostFilter, LONG ResamplingMethod)
{
    CTransformOperation op(*this, kCodeResample);
    if (!op.CanStart()) return S_OK;
    if (!ValidTargetRate(Rate, m_SampleRate)) return ReportEditorError(kErrInvalidArgument);
    CEffectStage<IAudioResample3> stage(m_pEffects);
    // The property is an integer: the fraction of the rate is dropped.
    const LONG target = LONG(std::trunc(Rate));
    // The setters run in sequence and the first failing HRESULT ends the chain, so later
    // properties stay unset.
    return RunEffectOperation(
        *this, stage, {kCodeResample, true, 0.0, false}, [](IAudioResample3*) { return S_OK; },
        [&](IAudioResample3* fx) {
            HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
            if (SUCCEEDED(r)) r = fx->put_ResampleFrequency(target);
            if (SUCCEEDED(r)) r = fx->put_PreFilter(PreFilter);
            if (SUCCEEDED(r)) r = fx->put_PostFilter(PostFilter);
            if (SUCCEEDED(r)) r = fx->put_ResamplingMethod(ResamplingMethod);
            return r;
        });
}

HRESULT CAudioEditor3::NoiseRemove(float ReduceLevel, SHORT FFTLength)
{
    CEffectStage<IAudioNoiseRemover3> stage(m_pEffects);
    // Shared by the live update and the full setup below. A live update sends only the reduce
    // level; FFTLength and the smoothing settings are not passed on while the operation is
    // running.
    auto values = [&](IAudioNoiseRemover3* fx) { return fx->put_ReduceLevel(ReduceLevel); };
    CTransformOperation op(*this, kCodeNoiseRemove);
    if (op.LiveUpdate()) return op.Configure(stage, values);
    if (!op.CanStart()) return S_OK;
    if (!std::isfinite(ReduceLevel) || !ValidNoiseFFT(FFTLength)) return ReportEditorError(kErrInvalidArgument);
    return RunEffectOperation(*this, stage, {kCodeNoiseRemove, true, Scale24(*this), true}, values,
                              [&](IAudioNoiseRemover3* fx) {
                                  HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
                                  if (SUCCEEDED(r)) r = values(fx);
                                  if (SUCCEEDED(r)) r = fx->put_FFTLength(FFTLength);
                                  return r;
                              });
}
