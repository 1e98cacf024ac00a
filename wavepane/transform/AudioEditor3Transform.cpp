/*
 * Forwards the client's calls on the Transform sub-object to the control that owns it. Each
 * operation wraps one call in a lambda and hands it to OnEditor, which finds the owner, holds a
 * reference to it and runs the lambda inside ComBoundary; the control's HRESULT then goes back to
 * the client. Arguments pass through unchanged and are validated, if at all, by the control. The
 * object keeps no settings itself: the smoothing properties read and write fields of the control,
 * which operations consult when they configure their effects.
 */
#include "wavepane/transform/AudioEditor3Transform.h"

#include "wavepane/document/AudioEditor3.h"

// A namespace-scope const has internal linkage in C++ by default; extern makes this name refer to
// the script text defined in another translation unit.
extern const char kRgs_AudioEditor3Transform[];

// Enters the class in ATL's object map from this file, so no central list has to name it. It also
// makes the class known by its CLSID, which is how an object without an owner can come into being.
OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Transform, CAudioEditor3Transform)

HRESULT CAudioEditor3Transform::UpdateRegistry(bool bRegister)
{
    // One script serves both directions; bRegister chooses between adding and removing the
    // entries.
    return RunRegistryScript(kRgs_AudioEditor3Transform, bRegister);
}

// The body is a template parameter, so each caller's lambda is passed on without a std::function.
// The template is defined in this source file and can therefore be instantiated only by the
// methods here; a caller elsewhere would not link.
template <class F>
HRESULT CAudioEditor3Transform::OnEditor(F&& body)
{
    // An object made directly by a client has no control to act on.
    CAudioEditor3* editor = m_pOwner;
    // Tested before the reference is taken and before the body runs, so a lambda can count on a
    // valid editor and needs no null check of its own.
    if (!editor) return E_UNEXPECTED;
    // An event handler may release the control while the operation runs.
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(editor));
    // The reference is declared outside this lambda and is released only after the result has been
    // computed. Moving it into the body would let the control go while its own member is still
    // returning.
    return ComBoundary([&] { return body(*editor); });
}

// The lambda captures by reference, which holds because OnEditor runs it before returning; a body
// kept for later would read dead parameters. The parameter hides the method of the same name, but
// e.Amplify still names the control's member.
STDMETHODIMP CAudioEditor3Transform::Amplify(float Amplify)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Amplify(Amplify); });
}

STDMETHODIMP CAudioEditor3Transform::Fade(float AmpLeft, float AmpRight)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Fade(AmpLeft, AmpRight); });
}

STDMETHODIMP CAudioEditor3Transform::Normalize(float Normalization, VARIANT_BOOL DCBiasAdjust)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Normalize(Normalization, DCBiasAdjust); });
}

// Both arrays travel as the caller's own SAFEARRAY** values: nothing here copies them or tests
// them for null, so the control has to cope with whatever the client passed.
STDMETHODIMP CAudioEditor3Transform::Envelope(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType,
                                              LONG Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Envelope(msTimeArray, pcAmplifyArray, SplineType, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::Compressor(float dbThreshold, float CompressionRate, float RMSTime)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Compressor(dbThreshold, CompressionRate, RMSTime); });
}

STDMETHODIMP CAudioEditor3Transform::Expander(float dbThreshold, float ExpansionRate, float RMSTime)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Expander(dbThreshold, ExpansionRate, RMSTime); });
}

// S_OK does not prove that audio changed: the control also returns it when the operation cannot
// start at that moment. The same holds for Trim, DeleteSilence, NoiseRemove, MixChannels and
// Reverse.
STDMETHODIMP CAudioEditor3Transform::Resample(float Rate, VARIANT_BOOL PreFilter, VARIANT_BOOL PostFilter,
                                              LONG ResamplingMethod)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Resample(Rate, PreFilter, PostFilter, ResamplingMethod); });
}

STDMETHODIMP CAudioEditor3Transform::PitchShift(float Rate)
{
    return OnEditor([&](CAudioEditor3& e) { return e.PitchShift(Rate); });
}

STDMETHODIMP CAudioEditor3Transform::TimeStretch(float Rate)
{
    return OnEditor([&](CAudioEditor3& e) { return e.TimeStretch(Rate); });
}

STDMETHODIMP CAudioEditor3Transform::Trim(float dbThreshold, float FadeTime, LONG TrimType)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Trim(dbThreshold, FadeTime, TrimType); });
}

STDMETHODIMP CAudioEditor3Transform::DeleteSilence(float dbThreshold, float RMSTime)
{
    return OnEditor([&](CAudioEditor3& e) { return e.DeleteSilence(dbThreshold, RMSTime); });
}

STDMETHODIMP CAudioEditor3Transform::NoiseRemove(float ReduceLevel, SHORT FFTLength)
{
    return OnEditor([&](CAudioEditor3& e) { return e.NoiseRemove(ReduceLevel, FFTLength); });
}

STDMETHODIMP CAudioEditor3Transform::MixChannels(SAFEARRAY** pcGains)
{
    return OnEditor([&](CAudioEditor3& e) { return e.MixChannels(pcGains); });
}

STDMETHODIMP CAudioEditor3Transform::WahWah(VARIANT_BOOL ClippingData, BYTE Depth, float LFOFrequency,
                                            SHORT LFOStartPhase, float Resonance, BYTE WahFreqOffset)
{
    // The arguments mix BYTE, SHORT and float, which convert into each other implicitly. A swapped
    // pair would still compile, so the order has to be checked by eye against the control's
    // member.
    return OnEditor([&](CAudioEditor3& e) {
        return e.WahWah(ClippingData, Depth, LFOFrequency, LFOStartPhase, Resonance, WahFreqOffset);
    });
}

STDMETHODIMP CAudioEditor3Transform::Silence()
{
    return OnEditor([&](CAudioEditor3& e) { return e.Silence(); });
}

STDMETHODIMP CAudioEditor3Transform::Reverse()
{
    return OnEditor([&](CAudioEditor3& e) { return e.Reverse(); });
}

STDMETHODIMP CAudioEditor3Transform::Invert()
{
    return OnEditor([&](CAudioEditor3& e) { return e.Invert(); });
}

STDMETHODIMP CAudioEditor3Transform::Vibrato(float SweepDepth, float SweepFrequency, float SweepPhase)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Vibrato(SweepDepth, SweepFrequency, SweepPhase); });
}

STDMETHODIMP CAudioEditor3Transform::GenerateSilence(LONG msDuration)
{
    return OnEditor([&](CAudioEditor3& e) { return e.GenerateSilence(msDuration); });
}

STDMETHODIMP CAudioEditor3Transform::GenerateNoise(LONG msDuration, float dbLevel, LONG Type)
{
    return OnEditor([&](CAudioEditor3& e) { return e.GenerateNoise(msDuration, dbLevel, Type); });
}

// The duration is a 32-bit LONG but the fading time a 64-bit LONGLONG; keep the wider type in the
// whole chain, or long times would be cut off.
STDMETHODIMP CAudioEditor3Transform::GenerateSignal(LONG msDuration, float dbLevel, float SignalFrequency,
                                                    VARIANT_BOOL UseFading, float dbFadeLevel, LONGLONG FadingTime,
                                                    VARIANT_BOOL UseModulation, float ModulationFrequency,
                                                    BYTE ModulationDepth, LONG Type)
{
    return OnEditor([&](CAudioEditor3& e) {
        return e.GenerateSignal(msDuration, dbLevel, SignalFrequency, UseFading, dbFadeLevel, FadingTime, UseModulation,
                                ModulationFrequency, ModulationDepth, Type);
    });
}

// Differs from GenerateSignal by an end frequency and a chirp time placed after the start
// frequency, and by having no Type at the end. Code copied from one to the other has to be
// realigned.
STDMETHODIMP CAudioEditor3Transform::GenerateChirp(LONG msDuration, float dbLevel, float SignalFrequency,
                                                   float SignalFrequencyEnd, LONGLONG ChirpTime, VARIANT_BOOL UseFading,
                                                   float dbFadeLevel, LONGLONG FadingTime, VARIANT_BOOL UseModulation,
                                                   float ModulationFrequency, BYTE ModulationDepth)
{
    return OnEditor([&](CAudioEditor3& e) {
        return e.GenerateChirp(msDuration, dbLevel, SignalFrequency, SignalFrequencyEnd, ChirpTime, UseFading,
                               dbFadeLevel, FadingTime, UseModulation, ModulationFrequency, ModulationDepth);
    });
}

STDMETHODIMP CAudioEditor3Transform::Delay(float DelayTime, float MixDepth, float FeedBackGain)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Delay(DelayTime, MixDepth, FeedBackGain); });
}

// Six floats in a row give the compiler nothing to tell apart. Chorus has an identical signature,
// so even calling the wrong one of the two would go unnoticed.
STDMETHODIMP CAudioEditor3Transform::Flanger(float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth,
                                             float SweepRate, float SweepPhase)
{
    return OnEditor([&](CAudioEditor3& e) {
        return e.Flanger(DelayRate, MixDepth, FeedBackGain, SweepDepth, SweepRate, SweepPhase);
    });
}

STDMETHODIMP CAudioEditor3Transform::Chorus(float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth,
                                            float SweepRate, float SweepPhase)
{
    return OnEditor([&](CAudioEditor3& e) {
        return e.Chorus(DelayRate, MixDepth, FeedBackGain, SweepDepth, SweepRate, SweepPhase);
    });
}

STDMETHODIMP CAudioEditor3Transform::Phaser(float DelayTime, float MixDepth, float FeedBackGain)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Phaser(DelayTime, MixDepth, FeedBackGain); });
}

STDMETHODIMP CAudioEditor3Transform::Reverb(float DelayTime, float MixDepth, float FeedBackGain, float ReverbrationGain,
                                            float ReverbrationFrequency, LONG nTapDelay)
{
    return OnEditor([&](CAudioEditor3& e) {
        return e.Reverb(DelayTime, MixDepth, FeedBackGain, ReverbrationGain, ReverbrationFrequency, nTapDelay);
    });
}

STDMETHODIMP CAudioEditor3Transform::LowPassFilter(float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.LowPassFilter(Frequency, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::HighPassFilter(float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.HighPassFilter(Frequency, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::BandPassFilter(float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.BandPassFilter(Frequency, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::NotchFilter(float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.NotchFilter(Frequency, Steepness); });
}

// The gain comes first here and in both shelf filters, while the low-pass, high-pass, band-pass
// and notch filters start with the frequency.
STDMETHODIMP CAudioEditor3Transform::PeakEQFilter(float dbGain, float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.PeakEQFilter(dbGain, Frequency, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::LowShelfFilter(float dbGain, float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.LowShelfFilter(dbGain, Frequency, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::HighShelfFilter(float dbGain, float Frequency, float Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.HighShelfFilter(dbGain, Frequency, Steepness); });
}

// Gains come before frequencies here, but FIRFilter takes frequencies before gains. Both are
// SAFEARRAY**, so an exchange compiles without a warning.
STDMETHODIMP CAudioEditor3Transform::Equalizer(SAFEARRAY** dbGainArray, SAFEARRAY** FreqArray)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Equalizer(dbGainArray, FreqArray); });
}

STDMETHODIMP CAudioEditor3Transform::FFTFilter(SAFEARRAY** FFTArray)
{
    return OnEditor([&](CAudioEditor3& e) { return e.FFTFilter(FFTArray); });
}

STDMETHODIMP CAudioEditor3Transform::FIRFilter(SAFEARRAY** FreqArray, SAFEARRAY** dbGainArray, SAFEARRAY** WeightArray,
                                               LONG Quality)
{
    return OnEditor([&](CAudioEditor3& e) { return e.FIRFilter(FreqArray, dbGainArray, WeightArray, Quality); });
}

// The two BSTRs are passed as they came, without a copy, and are not freed here; they stay the
// caller's, as usual for COM input strings.
STDMETHODIMP CAudioEditor3Transform::GenerateDTMFSignal(BSTR DialString, LONG pcAmplitude, LONG msBreakDuration,
                                                        BSTR PauseCharacter, LONG msPauseDuration, LONG msToneDuration,
                                                        LONG TypeSignals, SAFEARRAY** CustomSignals)
{
    return OnEditor([&](CAudioEditor3& e) {
        return e.GenerateDTMFSignal(DialString, pcAmplitude, msBreakDuration, PauseCharacter, msPauseDuration,
                                    msToneDuration, TypeSignals, CustomSignals);
    });
}

// The one reference taken by OnEditor covers the entire batch, not each effect in it.
STDMETHODIMP CAudioEditor3Transform::BatchProcess(BSTR EffectsXml)
{
    return OnEditor([&](CAudioEditor3& e) { return e.BatchProcess(EffectsXml); });
}

STDMETHODIMP CAudioEditor3Transform::get_SmoothEnabled(VARIANT_BOOL* pVal)
{
    // The pointer is tested before the owner, so a null pointer gives E_POINTER even on an object
    // without a control. With a valid pointer but no control the result is E_UNEXPECTED and *pVal
    // is left as it was.
    if (!pVal) return E_POINTER;
    return OnEditor([&](CAudioEditor3& e) {
        *pVal = e.m_SmoothEnabled;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Transform::put_SmoothEnabled(VARIANT_BOOL newVal)
{
    return OnEditor([&](CAudioEditor3& e) {
        // Only stores the flag, as given. Operations such as Resample and NoiseRemove read it when
        // they configure their effect; Reverse passes VARIANT_FALSE whatever is stored here.
        e.m_SmoothEnabled = newVal;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Transform::get_SmoothTime(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return OnEditor([&](CAudioEditor3& e) {
        *pVal = e.m_SmoothTime;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Transform::put_SmoothTime(LONG newVal)
{
    return OnEditor([&](CAudioEditor3& e) {
        // Stored without a range check and not sent to an effect at this point. An operation
        // already configured keeps the time it was given; the new one counts from the next full
        // setup.
        e.m_SmoothTime = newVal;
        return S_OK;
    });
}
