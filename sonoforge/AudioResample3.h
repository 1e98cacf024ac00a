// Resample: converts one channel from the rate in the input header to ResampleFrequency by one
// of three methods: linear interpolation (with optional FIR low-passes before and after),
// block transforms in the Hartley domain, or libresample. The choice and the rates are fixed by
// the first block of a run; every method carries its stream across blocks, and the last block
// returns the rest, so a run gives its input length times Rout / Rin.
#pragma once

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/BlockResampler.h"
#include "sonoforge/dsp/Filter.h"
#include "sonoforge/dsp/LinearInterpolator.h"
#include "sonoforge/dsp/Resample.h"

#include <vector>

class CAudioResample3 : public CEffectCoClass<CAudioResample3, IAudioResample3, &CLSID_AudioResample3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_ResampleFrequency)(LONG* pVal) override;
    STDMETHOD(put_ResampleFrequency)(LONG newVal) override;
    STDMETHOD(get_PreFilter)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_PreFilter)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_PostFilter)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_PostFilter)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_ResamplingMethod)(LONG* pVal) override;
    STDMETHOD(put_ResamplingMethod)(LONG newVal) override;
    STDMETHOD(put_LastArray)(VARIANT_BOOL newVal) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override;

private:
    HRESULT Start(uint32_t inputRate);
    void Linear(const double* x, size_t n, bool last);
    static bool DesignLowPass(CFilter& filter, double passEdge, double sampleRate, double stopWeight);
    static bool DesignPostFilter(CFilter& filter, double inputRate, double outputRate);

    LONG m_ResampleFrequency = 0;
    VARIANT_BOOL m_PreFilter = 0;
    VARIANT_BOOL m_PostFilter = 0;
    LONG m_ResamplingMethod = 0;

    // The run, fixed by its first block.
    bool m_DesignPending = true;
    int m_Method = 0;
    uint32_t m_InputRate = 0;
    uint32_t m_OutputRate = 0;
    bool m_EqualRates = false;
    bool m_PreDesigned = false, m_PostDesigned = false;
    int64_t m_TotalIn = 0;
    bool m_Held = false;  // the stream holds samples of this run

    CFilter m_Pre, m_Post;
    CLinearInterpolator m_Linear;
    CBlockResampler m_Block;
    CResample m_Library;
    std::vector<double> m_In, m_Work, m_Out;
};
