// Generator: makes one channel of new audio per Process call (AudioArrayDuration ms): silence,
// white or filtered Gaussian noise, a sine, a linear chirp, a square or a triangle wave,
// optionally amplitude-modulated and faded. Phases and counters run on from call to call. Bad
// property values answer E_INVALIDARG without error text.
#pragma once

#include "sonoforge/EffectCoClass.h"

#include <vector>

class CAudioGenerator3 : public CEffectCoClass<CAudioGenerator3, IAudioGenerator3, &CLSID_AudioGenerator3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    CAudioGenerator3();

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** OutArray) override;
    STDMETHOD(get_AudioArrayDuration)(LONG* pVal) override;
    STDMETHOD(put_AudioArrayDuration)(LONG newVal) override;
    STDMETHOD(get_BaseSampleSize)(LONG* pVal) override;
    STDMETHOD(put_BaseSampleSize)(LONG newVal) override;
    STDMETHOD(get_BaseSampleRate)(LONG* pVal) override;
    STDMETHOD(put_BaseSampleRate)(LONG newVal) override;
    STDMETHOD(get_Type)(LONG* pVal) override;
    STDMETHOD(put_Type)(LONG newVal) override;
    STDMETHOD(get_dbLevel)(float* pVal) override;
    STDMETHOD(put_dbLevel)(float newVal) override;
    STDMETHOD(get_ModulationFrequency)(float* pVal) override;
    STDMETHOD(put_ModulationFrequency)(float newVal) override;
    STDMETHOD(get_ModulationDepth)(unsigned char* pVal) override;
    STDMETHOD(put_ModulationDepth)(unsigned char newVal) override;
    STDMETHOD(get_SignalFrequency)(float* pVal) override;
    STDMETHOD(put_SignalFrequency)(float newVal) override;
    STDMETHOD(get_SignalFrequencyEnd)(float* pVal) override;
    STDMETHOD(put_SignalFrequencyEnd)(float newVal) override;
    STDMETHOD(get_dbLevelEnd)(float* pVal) override;
    STDMETHOD(put_dbLevelEnd)(float newVal) override;
    STDMETHOD(get_FadingTime)(LONGLONG* pVal) override;
    STDMETHOD(put_FadingTime)(LONGLONG newVal) override;
    STDMETHOD(get_UseModulation)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_UseModulation)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_UseFading)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_UseFading)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_ChirpTime)(LONGLONG* pVal) override;
    STDMETHOD(put_ChirpTime)(LONGLONG newVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    void Generate(double* y, int64_t n);
    void Noise(double* y, int64_t n, const double* taps);
    void Sine(double* y, int64_t n);
    void Chirp(double* y, int64_t n);
    void Square(double* y, int64_t n);
    void Triangle(double* y, int64_t n);
    void Modulate(double* y, int64_t n);
    void Fade(double* y, int64_t n);

    LONG m_Type = 1;
    LONG m_AudioArrayDuration = 100;
    WAVEFORMATEX m_Header{};
    float m_Level = 0.5f;  // L0, full scale 1
    float m_LevelEnd = 0.0001f;  // L1
    float m_ModulationFrequency = 0;
    float m_ModulationDepth = 0.7f;
    float m_SignalFrequency = 1000;
    float m_SignalFrequencyEnd = 2000;
    double m_Phase = 0;  // sine: at the block start; chirp: at the sweep start
    double m_ModulationPhase = 0;
    LONGLONG m_FadingTime = 1;
    int64_t m_FadeCounter = 0;
    int32_t m_UseModulation = 0;
    int32_t m_UseFading = 0;
    LONGLONG m_ChirpTime = 1;
    int64_t m_SweepCounter = 0;
    int32_t m_WaveCounter = 0;
    std::vector<double> m_Dry;  // a fade restart's samples before fading
};
