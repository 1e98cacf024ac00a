// FFT filter: one gain per Hartley coefficient, applied by sine-windowed overlap-add over frames of
// n samples (n = the gain array's length). Holds samples back between blocks; the block marked last
// releases them, so a run's output has its input's length.
#pragma once

#include <vector>

#include "sonoforge/EffectCoClass.h"

class CAudioFFTFilter3 : public CEffectCoClass<CAudioFFTFilter3, IAudioFFTFilter3, &CLSID_AudioFFTFilter3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_FFTArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_FFTArray)(SAFEARRAY* newVal) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;

private:
    void FreeBuffers();
    void StartStream();
    // Runs every whole frame of the first len samples of m_Stream; returns the first frame start
    // not processed (the samples before it are finished).
    int32_t RunFrames(int32_t len);

    int32_t m_N = 0;
    std::vector<double> m_Gains;
    bool m_Prepared = false;
    std::vector<double> m_Window;
    std::vector<double> m_ScaledWindow;  // window / n
    std::vector<double> m_Frame;
    std::vector<double> m_RawHalf;
    std::vector<double> m_Tail;
    std::vector<double> m_Carry;
    int32_t m_CarryCount = 0;
    int32_t m_PendingDrop = 0;  // leading zeros of the stream not yet dropped from the output
    std::vector<double> m_Stream;  // carried samples, the block, the closing zeros
};
