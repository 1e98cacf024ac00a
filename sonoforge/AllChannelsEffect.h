// What Trim and DeleteSilence share: the all-channels Process frame (see AllChannels.h), the
// single-channel in-place form and the dB threshold. The class T supplies
// `void Cut(allchannels::Block& block, float threshold)`, which leaves each channel's kept samples
// in block.data[c]; every channel's output array then holds them.
#pragma once

#include "sonoforge/AllChannels.h"
#include "sonoforge/EffectCoClass.h"

#include <new>

template <class T, class Itf, const CLSID* pclsid>
class CAllChannelsEffect : public CEffectCoClass<T, Itf, pclsid> {
    using Base = CEffectCoClass<T, Itf, pclsid>;

public:
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override
    {
        if (!OutArray) return E_POINTER;
        try {
            allchannels::Block b;
            switch (allchannels::ReadBlock(InpArray, b)) {
            case allchannels::Read::Bad: return Base::InvalidArgument();
            case allchannels::Read::HeaderOnly:
                return allchannels::HeaderOnlyOutputs(InpArray, OutArray) ? S_OK : Base::MemoryError();
            case allchannels::Read::Ok: break;
            }
            m_Threshold = allchannels::Threshold(m_dbThreshold, b.bits);
            static_cast<T*>(this)->Cut(b, m_Threshold);
            const bool made = allchannels::Outputs(InpArray, OutArray, b.channels, [&](WORD c, SAFEARRAY* like) {
                return allchannels::Output(like, b.data[c].data(), ULONG(b.data[c].size()));
            });
            return made ? S_OK : Base::MemoryError();
        } catch (const std::bad_alloc&) {
            return Base::MemoryError();
        }
    }

    STDMETHOD(Process2)(SAFEARRAY** InpArray) override
    {
        // The in-place form has a single slot: one channel only.
        if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return S_FALSE;
        if (EffectArray::Size(*InpArray) >= kEffectHeaderBytes && EffectArray::Header(*InpArray).nChannels != 1)
            return S_FALSE;
        return Base::RunProcess2(InpArray, Process2Result::FalseOnFailure);
    }

    STDMETHOD(get_dbThreshold)(float* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = m_dbThreshold;
        return S_OK;
    }

    STDMETHOD(put_dbThreshold)(float newVal) override
    {
        m_dbThreshold = newVal > 0.0f ? 0.0f : newVal;
        return S_OK;
    }

protected:
    float m_dbThreshold = -20;
    float m_Threshold = 0;  // T of the last block
};
