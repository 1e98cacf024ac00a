// Graphic equalizer: turns band gains (dB at frequencies) into a smooth 4096-point gain curve and
// lets an inner FFT filter object process the blocks with it.
#pragma once

#include <memory>
#include <vector>

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/Spline.h"

class CAudioEqualizer3 : public CEffectCoClass<CAudioEqualizer3, IAudioEqualizer3, &CLSID_AudioEqualizer3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_dbGainArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_dbGainArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_FrequencyArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_FrequencyArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_SmoothTime)(LONG* pVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_LastArray)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_LastArray)(VARIANT_BOOL newVal) override;

    static constexpr int32_t kCurvePoints = 4096;
    static constexpr DWORD kDefaultRate = 44100;

private:
    // Puts the curve, sampled at the Hartley bins of a frame at this rate, into the inner filter.
    HRESULT PutCurve(DWORD sampleRate);
    // Refreshes the curve when a block comes at another rate than the curve was made for.
    HRESULT FollowRate(SAFEARRAY** InpArray);

    CComPtr<IAudioFFTFilter3> m_pFilter;
    HRESULT m_hrFilter = E_FAIL;  // the inner filter's creation result
    std::unique_ptr<std::vector<float>> m_pGains;  // absent until put
    std::unique_ptr<std::vector<float>> m_pFrequencies;
    std::unique_ptr<CSpline> m_pCurve;
    double m_TopFrequency = 0;  // highest band frequency; 0 dB above it
    DWORD m_CurveRate = 0;
    int32_t m_CurveType = CSpline::kFlatHermite;
};
