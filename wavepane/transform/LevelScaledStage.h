// A stage for effects that work at 16-bit levels (pitch and tempo): the frame converts the
// document's samples at their own level and this stage divides each input block by the factor
// and multiplies the output back in double precision, so 24- and 32-bit audio keeps its
// resolution.
#pragma once

#include "wavepane/transform/EffectStage.h"

#include <cstring>

template <class Itf>
class CLevelScaledStage : public CEffectStage<Itf> {
public:
    CLevelScaledStage(wavepane::ChannelEffectSlots& slots, double factor) : CEffectStage<Itf>(slots), m_Factor(factor)
    {
    }

    HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) override
    {
        if (m_Factor == 1.0) return CEffectStage<Itf>::Process(channel, in, out);
        Scale(*in, 1.0 / m_Factor);
        HRESULT hr = CEffectStage<Itf>::Process(channel, in, out);
        if (SUCCEEDED(hr) && *out) Scale(*out, m_Factor);
        return hr;
    }

private:
    static void Scale(SAFEARRAY* array, double by)
    {
        // The samples follow an 18-byte header: not aligned for doubles.
        BYTE* at = static_cast<BYTE*>(array->pvData) + wavepane::kEffectHeaderSize;
        const ULONG n = wavepane::CEffectSampleConverter::SampleCount(array);
        for (ULONG i = 0; i < n; ++i, at += sizeof(double)) {
            double x;
            std::memcpy(&x, at, sizeof x);
            x *= by;
            std::memcpy(at, &x, sizeof x);
        }
    }

    double m_Factor;
};
