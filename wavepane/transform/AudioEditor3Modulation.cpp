// Delay, modulation, pitch and tempo: PitchShift, TimeStretch, Vibrato, Delay, Phaser, Flanger,
// Chorus, Reverb and WahWah.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/EffectSmoothing.h"
#include "wavepane/transform/EffectStage.h"
#include "wavepane/transform/LevelScaledStage.h"
#include "wavepane/transform/OperationCodes.h"

using namespace wavepane;

namespace {

// Pitch and tempo work at 16-bit levels.
constexpr double kSixteenBitScale = 65536.0;
// Pitch shifting always cross-fades its edges over this many milliseconds.
constexpr LONG kPitchSmoothMs = 20;

// Values for put_TypeEffect: one delay interface serves both Delay (1) and Phaser (2).
enum DelayType : LONG { kEcho = 1, kAllPass = 2 };
// The same arrangement for IAudioFlanger3, shared by Flanger and Chorus.
enum FlangerType : LONG { kFlanger = 1, kChorus = 2 };

// PitchShift and TimeStretch: every channel; an edit of 24- or 32-bit audio scales in the stage
// (full precision), a preview through the conversion as the playback path does it.
template <class Itf>
HRESULT PitchOrTempo(CAudioEditor3& e, int code, float rate, LONG smoothTime)
{
    const bool deep = e.SampleSize() > 16;
    const bool preview = e.PreviewMode() != 0;
    // The factor must be applied in one place only. 16-bit audio gets 1.0 here and 0.0 below; a
    // 24-bit edit gets 65536 here and 0.0 below; a 24-bit preview gets 1.0 here and 65536 below.
    // Setting both would scale the samples twice.
    CLevelScaledStage<Itf> stage(e.EffectObjects(), deep && !preview ? kSixteenBitScale : 1.0);
    auto values = [&](Itf* fx) { return fx->put_Rate(rate); };
    const double scale = deep && preview ? kSixteenBitScale : 0.0;
    // The braces carry the operation code, the choice of every channel and the conversion scale.
    // The set-up does not call Init itself, unlike those of the level operations.
    return RunEffectOperation(e, stage, {code, true, scale, true}, values, [&](Itf* fx) {
        HRESULT r = PutSmoothing(fx, e.SmoothEnabled(), smoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

HRESULT DelayOperation(CAudioEditor3& e, int code, LONG type, float delayTime, float mixDepth, float feedBack)
{
    CEffectStage<IAudioDelay3> stage(e.EffectObjects());
    // These three can change during a live update; the type and the smoothing are sent only by the
    // set-up below.
    auto values = [&](IAudioDelay3* fx) {
        HRESULT r = fx->put_DelayTime(delayTime);
        if (SUCCEEDED(r)) r = fx->put_MixDepth(mixDepth);
        if (SUCCEEDED(r)) r = fx->put_FeedBackGain(feedBack);
        return r;
    };
    return RunEffectOperation(e, stage, {code, false, 0.0, true}, values, [&](IAudioDelay3* fx) {
        HRESULT r = PutSmoothing(fx, e.SmoothEnabled(), e.SmoothTime());
        // Sent before the values, so the object already knows whether it is an echo or an all-pass
        // when the delay settings arrive.
        if (SUCCEEDED(r)) r = fx->put_TypeEffect(type);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

struct FlangerValues {
    // Flanger and Chorus fill this by position, and all six members are floats: changing their
    // order here without changing both callers would swap settings with no complaint from the
    // compiler.
    float delayRate, mixDepth, feedBack, sweepDepth, sweepRate, sweepPhase;
};

HRESULT FlangerOperation(CAudioEditor3& e, int code, LONG type, const FlangerValues& v)
{
    CEffectStage<IAudioFlanger3> stage(e.EffectObjects());
    // Reads from `v`, which lives in the caller's full expression, so the reference holds for the
    // whole of this call.
    auto values = [&](IAudioFlanger3* fx) {
        HRESULT r = fx->put_DelayRate(v.delayRate);
        if (SUCCEEDED(r)) r = fx->put_MixDepth(v.mixDepth);
        if (SUCCEEDED(r)) r = fx->put_FeedBackGain(v.feedBack);
        if (SUCCEEDED(r)) r = fx->put_SweepDepth(v.sweepDepth);
        if (SUCCEEDED(r)) r = fx->put_SweepRate(v.sweepRate);
        if (SUCCEEDED(r)) r = fx->put_SweepPhase(v.sweepPhase);
        return r;
    };
    return RunEffectOperation(e, stage, {code, false, 0.0, true}, values, [&](IAudioFlanger3* fx) {
        HRESULT r = PutSmoothing(fx, e.SmoothEnabled(), e.SmoothTime());
        if (SUCCEEDED(r)) r = fx->put_TypeEffect(type);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

}  // namespace

// Passes its fixed 20 ms in place of the editor's smoothing time; whether smoothing is on is still
// read from the editor.
HRESULT CAudioEditor3::PitchShift(float Rate)
{
    return PitchOrTempo<IAudioPitchShift3>(*this, kCodePitchShift, Rate, kPitchSmoothMs);
}

// Differs from PitchShift in the interface, the operation code and the smoothing time, which here
// is the editor's own.
HRESULT CAudioEditor3::TimeStretch(float Rate)
{
    return PitchOrTempo<IAudioTimeStretch3>(*this, kCodeTimeStretch, Rate, m_SmoothTime);
}

HRESULT CAudioEditor3::Vibrato(float SweepDepth, float SweepFrequency, float SweepPhase)
{
    CEffectStage<IAudioVibrato3> stage(m_pEffects);
    // The set-up calls this same lambda after the smoothing, so a sweep setting added here reaches
    // both the start of the operation and its live updates.
    auto values = [&](IAudioVibrato3* fx) {
        HRESULT r = fx->put_SweepDepth(SweepDepth);
        if (SUCCEEDED(r)) r = fx->put_SweepFrequency(SweepFrequency);
        if (SUCCEEDED(r)) r = fx->put_SweepPhase(SweepPhase);
        return r;
    };
    return RunEffectOperation(*this, stage, {kCodeVibrato, false, 0.0, true}, values, [&](IAudioVibrato3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

// The echo form of the shared delay; the arguments pass through without a range check here, so a
// value the effect rejects comes back as the setter's failure.
HRESULT CAudioEditor3::Delay(float DelayTime, float MixDepth, float FeedBackGain)
{
    return DelayOperation(*this, kCodeDelay, kEcho, DelayTime, MixDepth, FeedBackGain);
}

// The same three settings as Delay, with the all-pass type and its own operation code.
HRESULT CAudioEditor3::Phaser(float DelayTime, float MixDepth, float FeedBackGain)
{
    return DelayOperation(*this, kCodePhaser, kAllPass, DelayTime, MixDepth, FeedBackGain);
}

HRESULT CAudioEditor3::Flanger(float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate,
                               float SweepPhase)
{
    return FlangerOperation(*this, kCodeFlanger, kFlanger,
                            {DelayRate, MixDepth, FeedBackGain, SweepDepth, SweepRate, SweepPhase});
}

// Its own operation code keeps it distinct from Flanger, although both drive the same interface
// with the same six settings.
HRESULT CAudioEditor3::Chorus(float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate,
                              float SweepPhase)
{
    return FlangerOperation(*this, kCodeChorus, kChorus,
                            {DelayRate, MixDepth, FeedBackGain, SweepDepth, SweepRate, SweepPhase});
}

HRESULT CAudioEditor3::Reverb(float DelayTime, float MixDepth, float FeedBackGain, float ReverbrationGain,
                              float ReverbrationFrequency, LONG nTapDelay)
{
    CEffectStage<IAudioReverb3> stage(m_pEffects);
    // All six settings, the tap count included, are sent again on a live update; the chain ends at
    // the first one refused, leaving the later ones as they were.
    auto values = [&](IAudioReverb3* fx) {
        HRESULT r = fx->put_DelayTime(DelayTime);
        if (SUCCEEDED(r)) r = fx->put_MixDepth(MixDepth);
        if (SUCCEEDED(r)) r = fx->put_FeedBackGain(FeedBackGain);
        if (SUCCEEDED(r)) r = fx->put_ReverbrationGain(ReverbrationGain);
        if (SUCCEEDED(r)) r = fx->put_ReverbrationFrequency(ReverbrationFrequency);
        if (SUCCEEDED(r)) r = fx->put_nTapDelay(nTapDelay);
        return r;
    };
    return RunEffectOperation(*this, stage, {kCodeReverb, false, 0.0, true}, values, [&](IAudioReverb3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        return r;
    });
}

HRESULT CAudioEditor3::WahWah(VARIANT_BOOL ClippingData, BYTE Depth, float LFOFrequency, SHORT LFOStartPhase,
                              float Resonance, BYTE WahFreqOffset)
{
    CEffectStage<IAudioWahWah3> stage(m_pEffects);
    // The one operation here whose `values` does nothing and whose last brace field is false: its
    // settings are sent only by the set-up, when the operation starts. Making one of them
    // adjustable during a preview would mean moving its setter into `values` as the other effects
    // do.
    return RunEffectOperation(
        *this, stage, {kCodeWahWah, false, 0.0, false}, [](IAudioWahWah3*) { return S_OK; },
        [&](IAudioWahWah3* fx) {
            HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
            if (SUCCEEDED(r)) r = fx->put_ClippingData(ClippingData);
            if (SUCCEEDED(r)) r = fx->put_Depth(Depth);
            if (SUCCEEDED(r)) r = fx->put_LFOFrequency(LFOFrequency);
            if (SUCCEEDED(r)) r = fx->put_LFOStartPhase(LFOStartPhase);
            if (SUCCEEDED(r)) r = fx->put_Resonance(Resonance);
            if (SUCCEEDED(r)) r = fx->put_WahFreqOffset(WahFreqOffset);
            return r;
        });
}
