// Envelope: multiplies one channel by a gain curve in percent drawn through (time in ms, gain)
// points over the run.
#pragma once

#include <memory>
#include <vector>

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/Spline.h"

class CAudioEnvelope3 : public CEffectCoClass<CAudioEnvelope3, IAudioEnvelope3, &CLSID_AudioEnvelope3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_TimeArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_TimeArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_pcAmplifyArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_pcAmplifyArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_SplineType)(LONG* pVal) override;
    STDMETHOD(put_SplineType)(LONG newVal) override;
    STDMETHOD(get_Steepness)(LONG* pVal) override;
    STDMETHOD(put_Steepness)(LONG newVal) override;
    STDMETHOD(get_Duration)(float* pVal) override;
    STDMETHOD(put_Duration)(float newVal) override;

    // Corner rounding: every inner point becomes `steepness` points of a cubic Bezier from the
    // middle of its left segment to the middle of its right one.
    static void RoundCorners(const std::vector<float>& t, const std::vector<float>& g, int32_t steepness,
                             std::vector<float>& outT, std::vector<float>& outG);

private:
    HRESULT PutArray(SAFEARRAY* newVal, std::unique_ptr<std::vector<float>>& held);
    HRESULT GetArray(const std::unique_ptr<std::vector<float>>& held, SAFEARRAY** pVal);

    float m_Duration = 0;
    uint64_t m_SamplesDone = 0;
    LONG m_SplineType = 0;
    LONG m_Steepness = 32;
    std::unique_ptr<CSpline> m_pCurve;
    std::unique_ptr<std::vector<float>> m_pTimes;  // absent until put
    std::unique_ptr<std::vector<float>> m_pGains;
    double m_SampleRate = 0;
};
