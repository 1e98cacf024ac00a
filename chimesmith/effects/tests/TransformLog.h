// An IAudioEditor3Transform that records each call as "Name(arg,arg...)": floats with %g,
// integers and Booleans as numbers. For the calls whose arguments a test fixes.
#pragma once

#include "interfaces/wavepane.h"

#include <cstdio>
#include <string>
#include <vector>

namespace effectstest {

// Stands in for the editor's transform object and turns each effect call into one line of text, so
// a test can compare whole calls as strings. The methods format their arguments in the order of
// the signature and pass them to one private function, which stores the line and returns a result
// the test can choose. Arrays and strings are recorded as a question mark, so their content cannot
// be checked this way. The object does no reference counting, so the test that creates it owns it
// and must keep it alive longer than its users.
class TransformLog : public IAudioEditor3Transform {
public:
    // Kept in call order and never cleared here; a test that runs several steps clears it between
    // them.
    std::vector<std::string> calls;
    // Returned by each recorded call. Setting it to a failure code lets a test see how the caller
    // reacts, and the call is still recorded.
    HRESULT result = S_OK;

    // Answers any interface id with this same object, so a caller's query for the transform
    // succeeds whatever id it uses.
    STDMETHOD(QueryInterface)(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    // Fixed numbers and no deletion: a smart pointer may hold and release an object that lives on
    // the stack, and extra or missing releases have no effect on it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Late-bound calls are refused and leave no line, so only calls made directly through the
    // interface are recorded.
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // Booleans appear with their COM values, where true is -1 and false is 0: a rate of 44100 with
    // only the first filter on and method 1 gives Resample(44100,-1,0,1).
    STDMETHOD(Resample)(float Rate, VARIANT_BOOL PreFilter, VARIANT_BOOL PostFilter, LONG ResamplingMethod) override
    {
        return Log("Resample", F(Rate) + "," + std::to_string(PreFilter) + "," + std::to_string(PostFilter) + "," +
                                   std::to_string(ResamplingMethod));
    }
    STDMETHOD(PitchShift)(float Rate) override { return Log("PitchShift", F(Rate)); }
    STDMETHOD(TimeStretch)(float Rate) override { return Log("TimeStretch", F(Rate)); }
    STDMETHOD(Trim)(float dbThreshold, float FadeTime, LONG TrimType) override
    {
        return Log("Trim", F(dbThreshold) + "," + F(FadeTime) + "," + std::to_string(TrimType));
    }
    STDMETHOD(DeleteSilence)(float dbThreshold, float RMSTime) override
    {
        return Log("DeleteSilence", F(dbThreshold) + "," + F(RMSTime));
    }
    // The short is promoted to int before it is printed, so it appears as a plain decimal number.
    STDMETHOD(NoiseRemove)(float ReduceLevel, SHORT FFTLength) override
    {
        return Log("NoiseRemove", F(ReduceLevel) + "," + std::to_string(FFTLength));
    }
    // The question mark holds the array's place, so the number of arguments in the line still
    // matches the signature.
    STDMETHOD(MixChannels)(SAFEARRAY** pcGains) override { return Log("MixChannels", std::string("?")); }
    // A BYTE is promoted to int by to_string, so a depth of 70 is recorded as 70 and not as the
    // letter with that code.
    STDMETHOD(WahWah)
    (VARIANT_BOOL ClippingData, BYTE Depth, float LFOFrequency, SHORT LFOStartPhase, float Resonance,
     BYTE WahFreqOffset) override
    {
        return Log("WahWah", std::to_string(ClippingData) + "," + std::to_string(Depth) + "," + F(LFOFrequency) + "," +
                                 std::to_string(LFOStartPhase) + "," + F(Resonance) + "," +
                                 std::to_string(WahFreqOffset));
    }
    // A call without arguments keeps its brackets, so the expected text is Silence() and not the
    // bare name.
    STDMETHOD(Silence)() override { return Log("Silence", ""); }
    STDMETHOD(Reverse)() override { return Log("Reverse", ""); }
    STDMETHOD(Invert)() override { return Log("Invert", ""); }
    STDMETHOD(Amplify)(float Amplify) override { return Log("Amplify", F(Amplify)); }
    STDMETHOD(Fade)(float AmpLeft, float AmpRight) override { return Log("Fade", F(AmpLeft) + "," + F(AmpRight)); }
    STDMETHOD(Normalize)(float Normalization, VARIANT_BOOL DCBiasAdjust) override
    {
        return Log("Normalize", F(Normalization) + "," + std::to_string(DCBiasAdjust));
    }
    STDMETHOD(Vibrato)(float SweepDepth, float SweepFrequency, float SweepPhase) override
    {
        return Log("Vibrato", F(SweepDepth) + "," + F(SweepFrequency) + "," + F(SweepPhase));
    }
    // The two arrays are not recorded, so a line such as Envelope(?,?,0,1) shows only the spline
    // type and the steepness.
    STDMETHOD(Envelope)(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType, LONG Steepness) override
    {
        return Log("Envelope", std::string("?") + "," + std::string("?") + "," + std::to_string(SplineType) + "," +
                                   std::to_string(Steepness));
    }
    STDMETHOD(Compressor)(float dbThreshold, float CompressionRate, float RMSTime) override
    {
        return Log("Compressor", F(dbThreshold) + "," + F(CompressionRate) + "," + F(RMSTime));
    }
    STDMETHOD(Expander)(float dbThreshold, float ExpansionRate, float RMSTime) override
    {
        return Log("Expander", F(dbThreshold) + "," + F(ExpansionRate) + "," + F(RMSTime));
    }
    STDMETHOD(GenerateSilence)(LONG msDuration) override { return Log("GenerateSilence", std::to_string(msDuration)); }
    STDMETHOD(GenerateNoise)(LONG msDuration, float dbLevel, LONG Type) override
    {
        return Log("GenerateNoise", std::to_string(msDuration) + "," + F(dbLevel) + "," + std::to_string(Type));
    }
    // The ten arguments mix floats, 64-bit times, Booleans and a byte. The fading time is printed
    // with its full 64 bits, while a large float is rounded to six digits.
    STDMETHOD(GenerateSignal)
    (LONG msDuration, float dbLevel, float SignalFrequency, VARIANT_BOOL UseFading, float dbFadeLevel,
     LONGLONG FadingTime, VARIANT_BOOL UseModulation, float ModulationFrequency, BYTE ModulationDepth,
     LONG Type) override
    {
        return Log("GenerateSignal", std::to_string(msDuration) + "," + F(dbLevel) + "," + F(SignalFrequency) + "," +
                                         std::to_string(UseFading) + "," + F(dbFadeLevel) + "," +
                                         std::to_string(FadingTime) + "," + std::to_string(UseModulation) + "," +
                                         F(ModulationFrequency) + "," + std::to_string(ModulationDepth) + "," +
                                         std::to_string(Type));
    }
    // The end frequency comes straight after the start frequency, and the chirp time before the
    // fading arguments; unlike the signal call above, there is no type at the end.
    STDMETHOD(GenerateChirp)
    (LONG msDuration, float dbLevel, float SignalFrequency, float SignalFrequencyEnd, LONGLONG ChirpTime,
     VARIANT_BOOL UseFading, float dbFadeLevel, LONGLONG FadingTime, VARIANT_BOOL UseModulation,
     float ModulationFrequency, BYTE ModulationDepth) override
    {
        return Log("GenerateChirp", std::to_string(msDuration) + "," + F(dbLevel) + "," + F(SignalFrequency) + "," +
                                        F(SignalFrequencyEnd) + "," + std::to_string(ChirpTime) + "," +
                                        std::to_string(UseFading) + "," + F(dbFadeLevel) + "," +
                                        std::to_string(FadingTime) + "," + std::to_string(UseModulation) + "," +
                                        F(ModulationFrequency) + "," + std::to_string(ModulationDepth));
    }
    STDMETHOD(Delay)(float DelayTime, float MixDepth, float FeedBackGain) override
    {
        return Log("Delay", F(DelayTime) + "," + F(MixDepth) + "," + F(FeedBackGain));
    }
    // Takes the same six values in the same order as the chorus below, so only the name in the
    // line tells the two effects apart.
    STDMETHOD(Flanger)
    (float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate, float SweepPhase) override
    {
        return Log("Flanger", F(DelayRate) + "," + F(MixDepth) + "," + F(FeedBackGain) + "," + F(SweepDepth) + "," +
                                  F(SweepRate) + "," + F(SweepPhase));
    }
    STDMETHOD(Chorus)
    (float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate, float SweepPhase) override
    {
        return Log("Chorus", F(DelayRate) + "," + F(MixDepth) + "," + F(FeedBackGain) + "," + F(SweepDepth) + "," +
                                 F(SweepRate) + "," + F(SweepPhase));
    }
    STDMETHOD(Phaser)(float DelayTime, float MixDepth, float FeedBackGain) override
    {
        return Log("Phaser", F(DelayTime) + "," + F(MixDepth) + "," + F(FeedBackGain));
    }
    // Five floats and then the tap count, which is an integer and so never appears in exponent
    // form.
    STDMETHOD(Reverb)
    (float DelayTime, float MixDepth, float FeedBackGain, float ReverbrationGain, float ReverbrationFrequency,
     LONG nTapDelay) override
    {
        return Log("Reverb", F(DelayTime) + "," + F(MixDepth) + "," + F(FeedBackGain) + "," + F(ReverbrationGain) +
                                 "," + F(ReverbrationFrequency) + "," + std::to_string(nTapDelay));
    }
    STDMETHOD(LowPassFilter)(float Frequency, float Steepness) override
    {
        return Log("LowPassFilter", F(Frequency) + "," + F(Steepness));
    }
    STDMETHOD(HighPassFilter)(float Frequency, float Steepness) override
    {
        return Log("HighPassFilter", F(Frequency) + "," + F(Steepness));
    }
    STDMETHOD(BandPassFilter)(float Frequency, float Steepness) override
    {
        return Log("BandPassFilter", F(Frequency) + "," + F(Steepness));
    }
    STDMETHOD(NotchFilter)(float Frequency, float Steepness) override
    {
        return Log("NotchFilter", F(Frequency) + "," + F(Steepness));
    }
    // The gain comes first here and in the shelf filters, while the pass and notch filters start
    // with the frequency; an expected line has to follow that.
    STDMETHOD(PeakEQFilter)(float dbGain, float Frequency, float Steepness) override
    {
        return Log("PeakEQFilter", F(dbGain) + "," + F(Frequency) + "," + F(Steepness));
    }
    STDMETHOD(LowShelfFilter)(float dbGain, float Frequency, float Steepness) override
    {
        return Log("LowShelfFilter", F(dbGain) + "," + F(Frequency) + "," + F(Steepness));
    }
    STDMETHOD(HighShelfFilter)(float dbGain, float Frequency, float Steepness) override
    {
        return Log("HighShelfFilter", F(dbGain) + "," + F(Frequency) + "," + F(Steepness));
    }
    STDMETHOD(Equalizer)(SAFEARRAY** dbGainArray, SAFEARRAY** FreqArray) override
    {
        return Log("Equalizer", std::string("?") + "," + std::string("?"));
    }
    STDMETHOD(FFTFilter)(SAFEARRAY** FFTArray) override { return Log("FFTFilter", std::string("?")); }
    STDMETHOD(FIRFilter)(SAFEARRAY** FreqArray, SAFEARRAY** dbGainArray, SAFEARRAY** WeightArray, LONG Quality) override
    {
        return Log("FIRFilter",
                   std::string("?") + "," + std::string("?") + "," + std::string("?") + "," + std::to_string(Quality));
    }
    // Both strings and the custom signals are question marks, so only the amplitude, the three
    // durations and the signal type can be compared.
    STDMETHOD(GenerateDTMFSignal)
    (BSTR DialString, LONG pcAmplitude, LONG msBreakDuration, BSTR PauseCharacter, LONG msPauseDuration,
     LONG msToneDuration, LONG TypeSignals, SAFEARRAY** CustomSignals) override
    {
        return Log("GenerateDTMFSignal", std::string("?") + "," + std::to_string(pcAmplitude) + "," +
                                             std::to_string(msBreakDuration) + "," + std::string("?") + "," +
                                             std::to_string(msPauseDuration) + "," + std::to_string(msToneDuration) +
                                             "," + std::to_string(TypeSignals) + "," + std::string("?"));
    }
    // Reads are not recorded, do not use the chosen result, and give 0, which is VARIANT_FALSE. A
    // value set through the put method is not read back here, so code that saves and restores the
    // setting restores false.
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal) override
    {
        if (pVal) *pVal = {};
        return S_OK;
    }
    // Recorded with its prefix, so a test can check that smoothing is set before the effect is
    // called; switching it on gives put_SmoothEnabled(-1).
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL newVal) override
    {
        return Log("put_SmoothEnabled", std::to_string(newVal));
    }
    // Like the getter above: the time read is always 0, whatever was put before.
    STDMETHOD(get_SmoothTime)(LONG* pVal) override
    {
        if (pVal) *pVal = {};
        return S_OK;
    }
    STDMETHOD(put_SmoothTime)(LONG newVal) override { return Log("put_SmoothTime", std::to_string(newVal)); }
    // The XML text is not kept; the line shows only that a batch was started and where it came
    // among the other calls.
    STDMETHOD(BatchProcess)(BSTR EffectsXml) override { return Log("BatchProcess", std::string("?")); }

private:
    // Six significant digits hide the noise of single precision: 0.1f is recorded as 0.1, and
    // 1000000 becomes 1e+06. Two values that differ only after the sixth digit give the same text.
    // The 32 bytes are ample for this format.
    static std::string F(float v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%g", double(v));
        return b;
    }
    // The line is stored before the result is returned, so failing calls are recorded too.
    // Arguments are joined by commas without spaces, and expected strings must match that exactly,
    // as in Fade(0,100).
    HRESULT Log(const char* name, const std::string& args)
    {
        calls.push_back(std::string(name) + "(" + args + ")");
        return result;
    }
};

}  // namespace effectstest
