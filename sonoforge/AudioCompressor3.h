// Compressor and expander: frames whose peak exceeds the threshold are scaled down, in
// proportion to the excess (TypeEffect 1) or by a fixed factor (TypeEffect 2), and joined by a
// squared-sine overlap-add. The frame length is fixed by the first block of a run; samples the
// frames still need are carried and the last block returns them, so a run's output has its
// input's length.
#pragma once

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/FrameCompressor.h"

#include <vector>

class CAudioCompressor3 : public CEffectCoClass<CAudioCompressor3, IAudioCompressor3, &CLSID_AudioCompressor3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_dbThreshold)(float* pVal) override;
    STDMETHOD(put_dbThreshold)(float newVal) override;
    STDMETHOD(get_Rate)(float* pVal) override;
    STDMETHOD(put_Rate)(float newVal) override;
    STDMETHOD(get_RMSTime)(float* pVal) override;
    STDMETHOD(put_RMSTime)(float newVal) override;
    STDMETHOD(get_TypeEffect)(LONG* pVal) override;
    STDMETHOD(put_TypeEffect)(LONG newVal) override;
    STDMETHOD(get_dbPostAmplify)(float* pVal) override;
    STDMETHOD(put_dbPostAmplify)(float newVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    int FrameLength(uint32_t rate, ULONG samples) const;

    double m_dbThreshold = 0;
    double m_dbPostAmplify = 0;  // kept only
    double m_Rate = 0;  // fraction 0 .. 0.999
    double m_RMSTime = 0;  // ms
    LONG m_TypeEffect = 1;
    bool m_Running = false;  // the frame length of this run is fixed
    CFrameCompressor m_Frames;
    std::vector<double> m_In, m_Out;
};
