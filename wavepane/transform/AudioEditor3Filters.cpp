// The filter and equaliser operations: the seven band-filter shapes, the curve equaliser, the FFT
// filter and the designed FIR filter.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/EffectSmoothing.h"
#include "wavepane/transform/EffectStage.h"
#include "wavepane/transform/OperationCodes.h"

using namespace wavepane;

namespace {

// The numbers are passed unchanged to put_FilterType, so they must stay as the filter component
// counts them.
enum BandFilterType : LONG {
    kLowPass = 1,
    kHighPass = 2,
    kNotch = 3,
    kBandPass = 4,
    kLowShelf = 5,
    kHighShelf = 6,
    kPeakEQ = 7,
};

// One of the seven shapes of AudioBandFilters3; `gain` only for the three that have it.
HRESULT BandFilter(CAudioEditor3& e, int code, LONG type, const float* gain, float frequency, float steepness)
{
    CEffectStage<IAudioBandFilters3> stage(e.EffectObjects());
    // Sets only what the caller can vary, stopping at the first failure. It is handed to
    // RunEffectOperation by itself and is also the last step of the full setup, so both set the
    // same properties in the same order. With a null gain the component's gain is left untouched.
    auto values = [&](IAudioBandFilters3* fx) {
        HRESULT r = gain ? fx->put_dbGain(*gain) : S_OK;
        if (SUCCEEDED(r)) r = fx->put_Frequency(frequency);
        if (SUCCEEDED(r)) r = fx->put_Steepness(steepness);
        return r;
    };
    // The full setup adds smoothing and the filter type, which `values` alone does not touch.
    return RunEffectOperation(e, stage, {code, false, 0.0, true}, values, [&](IAudioBandFilters3* fx) {
        HRESULT r = PutSmoothing(fx, e.SmoothEnabled(), e.SmoothTime());
        if (SUCCEEDED(r)) r = fx->put_FilterType(type);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

// A null pointer becomes a null array, which is passed on for the component to judge. No copy is
// made, so the array still belongs to the caller.
SAFEARRAY* Array(SAFEARRAY** p) { return p ? *p : nullptr; }

}  // namespace

HRESULT CAudioEditor3::LowPassFilter(float Frequency, float Steepness)
{
    // Passes no gain, since this shape has none; the other shapes without gain do the same.
    return BandFilter(*this, kCodeLowPassFilter, kLowPass, nullptr, Frequency, Steepness);
}

HRESULT CAudioEditor3::HighPassFilter(float Frequency, float Steepness)
{
    return BandFilter(*this, kCodeHighPassFilter, kHighPass, nullptr, Frequency, Steepness);
}

HRESULT CAudioEditor3::BandPassFilter(float Frequency, float Steepness)
{
    return BandFilter(*this, kCodeBandPassFilter, kBandPass, nullptr, Frequency, Steepness);
}

HRESULT CAudioEditor3::NotchFilter(float Frequency, float Steepness)
{
    return BandFilter(*this, kCodeNotchFilter, kNotch, nullptr, Frequency, Steepness);
}

HRESULT CAudioEditor3::PeakEQFilter(float dbGain, float Frequency, float Steepness)
{
    // The address of the parameter marks this shape as one with a gain, so a gain of 0 is still
    // set and not mistaken for "none".
    return BandFilter(*this, kCodePeakEQFilter, kPeakEQ, &dbGain, Frequency, Steepness);
}

HRESULT CAudioEditor3::LowShelfFilter(float dbGain, float Frequency, float Steepness)
{
    return BandFilter(*this, kCodeLowShelfFilter, kLowShelf, &dbGain, Frequency, Steepness);
}

HRESULT CAudioEditor3::HighShelfFilter(float dbGain, float Frequency, float Steepness)
{
    return BandFilter(*this, kCodeHighShelfFilter, kHighShelf, &dbGain, Frequency, Steepness);
}

HRESULT CAudioEditor3::Equalizer(SAFEARRAY** dbGainArray, SAFEARRAY** FreqArray)
{
    CEffectStage<IAudioEqualizer3> stage(m_pEffects);
    auto values = [&](IAudioEqualizer3* fx) {
        // Gains go in before frequencies, and if the gains are refused the frequencies are not
        // set.
        HRESULT r = fx->put_dbGainArray(Array(dbGainArray));
        if (SUCCEEDED(r)) r = fx->put_FrequencyArray(Array(FreqArray));
        return r;
    };
    return RunEffectOperation(*this, stage, {kCodeEqualizer, false, 0.0, true}, values, [&](IAudioEqualizer3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

HRESULT CAudioEditor3::FFTFilter(SAFEARRAY** FFTArray)
{
    CEffectStage<IAudioFFTFilter3> stage(m_pEffects);
    auto values = [&](IAudioFFTFilter3* fx) { return fx->put_FFTArray(Array(FFTArray)); };
    // Read before the operation, so the cleanup below depends on the state at the call and not on
    // what the operation leaves in these fields. Only a call outside preview with status 0 counts
    // as an edit.
    const bool run = m_PreviewMode == 0 && m_Status == 0;
    HRESULT hr = RunEffectOperation(*this, stage, {kCodeFFTFilter, true, 0.0, true}, values, [&](IAudioFFTFilter3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
    // An edit leaves no window memory behind in the filters (a preview's Stop does the same).
    if (run) DeInitFFTFilters();
    // The result is that of the operation itself: the cleanup also follows a failed edit and does
    // not change the code returned.
    return hr;
}

void CAudioEditor3::DeInitFFTFilters()
{
    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    // Bounded by both the channel count of the effects and kMaxChannels. A channel for which no
    // FFT filter is found is skipped, so calling this when none was made does nothing.
    for (int c = 0; c < m_EffectChannels && c < kMaxChannels; ++c)
        if (CComPtr<IAudioFFTFilter3> fx = ChannelEffect<IAudioFFTFilter3>(m_pEffects, c))
            fx->SetAdditionalParam(CComBSTR("DeInit"), on);
}

HRESULT CAudioEditor3::FIRFilter(SAFEARRAY** FreqArray, SAFEARRAY** dbGainArray, SAFEARRAY** WeightArray, LONG Quality)
{
    CEffectStage<IAudioFIRFilter3> stage(m_pEffects);
    auto values = [&](IAudioFIRFilter3* fx) {
        HRESULT r = fx->put_dbGainArray(Array(dbGainArray));
        if (SUCCEEDED(r)) r = fx->put_FreqArray(Array(FreqArray));
        if (SUCCEEDED(r)) r = fx->put_WeightArray(Array(WeightArray));
        return r;
    };
    return RunEffectOperation(*this, stage, {kCodeFIRFilter, false, 0.0, true}, values, [&](IAudioFIRFilter3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        // Quality is set only in the full setup: running `values` alone changes the curves and
        // weights but leaves the coefficient count as it was.
        if (SUCCEEDED(r)) r = fx->put_CoefficientCount(Quality);
        return r;
    });
}
