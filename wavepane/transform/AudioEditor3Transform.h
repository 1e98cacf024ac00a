// The Transform sub-object: the effect operations on the selection, forwarded to the control.
#pragma once

#include "wavepane/document/SubObject.h"

// CSubObject supplies the link to the owning control, m_pOwner, that the methods act through. The
// class adds no data members, so objects with the same owner see the same smoothing settings and
// differ in nothing declared here.
class CAudioEditor3Transform : public CSubObject<CAudioEditor3Transform, IAudioEditor3Transform,
                                                 &CLSID_AudioEditor3Transform, IAudioEditor3TransformPending> {
public:
    // Static because registration happens without an instance, and so without an owner.
    static HRESULT UpdateRegistry(bool bRegister);

    // STDMETHOD declares a virtual function that returns an HRESULT with the COM calling
    // convention. With override, a signature that drifts from the interface fails to compile
    // instead of adding an unrelated method.
    STDMETHOD(Amplify)(float Amplify) override;
    STDMETHOD(Fade)(float AmpLeft, float AmpRight) override;
    STDMETHOD(Normalize)(float Normalization, VARIANT_BOOL DCBiasAdjust) override;
    STDMETHOD(Envelope)(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType, LONG Steepness) override;
    STDMETHOD(Compressor)(float dbThreshold, float CompressionRate, float RMSTime) override;
    STDMETHOD(Expander)(float dbThreshold, float ExpansionRate, float RMSTime) override;
    // Rate is the target sample rate, not a factor. Its fraction is dropped, and the result must
    // lie within a factor of 256 of the document's rate.
    STDMETHOD(Resample)(float Rate, VARIANT_BOOL PreFilter, VARIANT_BOOL PostFilter, LONG ResamplingMethod) override;
    STDMETHOD(PitchShift)(float Rate) override;
    STDMETHOD(TimeStretch)(float Rate) override;
    // TrimType is 0 for the start, 1 for the end and 2 for both; other values are refused. In
    // preview mode the call returns S_OK and does nothing.
    STDMETHOD(Trim)(float dbThreshold, float FadeTime, LONG TrimType) override;
    // Unlike Trim, this one can be previewed.
    STDMETHOD(DeleteSilence)(float dbThreshold, float RMSTime) override;
    // FFTLength must be a power of two from 2 to 8192. While the operation is already running, a
    // further call changes the reduce level only.
    STDMETHOD(NoiseRemove)(float ReduceLevel, SHORT FFTLength) override;
    // Expects a two-dimensional, zero-based array of 18 x 18 floats whatever the document's
    // channel count. Gains are percentages, so 100 keeps a channel's level.
    STDMETHOD(MixChannels)(SAFEARRAY** pcGains) override;
    STDMETHOD(WahWah)
    (VARIANT_BOOL ClippingData, BYTE Depth, float LFOFrequency, SHORT LFOStartPhase, float Resonance,
     BYTE WahFreqOffset) override;
    STDMETHOD(Silence)() override;
    // Works without the edge smoothing, even when SmoothEnabled is set.
    STDMETHOD(Reverse)() override;
    STDMETHOD(Invert)() override;
    STDMETHOD(Vibrato)(float SweepDepth, float SweepFrequency, float SweepPhase) override;
    STDMETHOD(GenerateSilence)(LONG msDuration) override;
    STDMETHOD(GenerateNoise)(LONG msDuration, float dbLevel, LONG Type) override;
    STDMETHOD(GenerateSignal)
    (LONG msDuration, float dbLevel, float SignalFrequency, VARIANT_BOOL UseFading, float dbFadeLevel,
     LONGLONG FadingTime, VARIANT_BOOL UseModulation, float ModulationFrequency, BYTE ModulationDepth,
     LONG Type) override;
    STDMETHOD(GenerateChirp)
    (LONG msDuration, float dbLevel, float SignalFrequency, float SignalFrequencyEnd, LONGLONG ChirpTime,
     VARIANT_BOOL UseFading, float dbFadeLevel, LONGLONG FadingTime, VARIANT_BOOL UseModulation,
     float ModulationFrequency, BYTE ModulationDepth) override;
    STDMETHOD(Delay)(float DelayTime, float MixDepth, float FeedBackGain) override;
    STDMETHOD(Flanger)
    (float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate, float SweepPhase) override;
    STDMETHOD(Chorus)
    (float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate, float SweepPhase) override;
    STDMETHOD(Phaser)(float DelayTime, float MixDepth, float FeedBackGain) override;
    STDMETHOD(Reverb)
    (float DelayTime, float MixDepth, float FeedBackGain, float ReverbrationGain, float ReverbrationFrequency,
     LONG nTapDelay) override;
    STDMETHOD(LowPassFilter)(float Frequency, float Steepness) override;
    STDMETHOD(HighPassFilter)(float Frequency, float Steepness) override;
    STDMETHOD(BandPassFilter)(float Frequency, float Steepness) override;
    STDMETHOD(NotchFilter)(float Frequency, float Steepness) override;
    STDMETHOD(PeakEQFilter)(float dbGain, float Frequency, float Steepness) override;
    STDMETHOD(LowShelfFilter)(float dbGain, float Frequency, float Steepness) override;
    STDMETHOD(HighShelfFilter)(float dbGain, float Frequency, float Steepness) override;
    STDMETHOD(Equalizer)(SAFEARRAY** dbGainArray, SAFEARRAY** FreqArray) override;
    STDMETHOD(FFTFilter)(SAFEARRAY** FFTArray) override;
    STDMETHOD(FIRFilter)
    (SAFEARRAY** FreqArray, SAFEARRAY** dbGainArray, SAFEARRAY** WeightArray, LONG Quality) override;
    STDMETHOD(GenerateDTMFSignal)
    (BSTR DialString, LONG pcAmplitude, LONG msBreakDuration, BSTR PauseCharacter, LONG msPauseDuration,
     LONG msToneDuration, LONG TypeSignals, SAFEARRAY** CustomSignals) override;
    STDMETHOD(BatchProcess)(BSTR EffectsXml) override;
    // These four accessors work on fields of the control, so a value set here outlives this object
    // as long as the control exists.
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_SmoothTime)(LONG* pVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    // Runs a member on the control, which stays alive for the call; E_UNEXPECTED without one.
    template <class F>
    HRESULT OnEditor(F&& body);
};
