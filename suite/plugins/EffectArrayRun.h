// One effect array (18-byte header with tag 0x9999, then doubles at the PCM level of the
// header's bits) through a plug-in chain, for both hosts' processing objects.
#pragma once

#include "platform/com/ByteOrder.h"
#include "platform/com/com.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace suiteplugins {

enum class ArrayRunResult { kDone, kBadArray, kNoInstance, kNotFinite };

// The chain is prepared again when the rate changes (and at the first block of a run).
template <class Chain>
class CEffectArrayRunner {
public:
    void Restart() { m_Rate = 0; }

    ArrayRunResult Run(Chain& chain, SAFEARRAY* in, SAFEARRAY** out)
    {
        constexpr size_t kHeader = kEffectBlockHeaderBytes;
        const size_t size = size_t(SafeArrayElementCount(in));
        const BYTE* p = static_cast<const BYTE*>(in->pvData);
        if (size < kHeader) return ArrayRunResult::kBadArray;
        const uint16_t tag = GetLE16(p), bits = GetLE16(p + 14);
        const uint32_t rate = GetLE32(p + 4);
        if (tag != kEffectBlockTag || rate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return ArrayRunResult::kBadArray;
        if (rate != m_Rate) {
            if (!chain.Prepare(rate)) return ArrayRunResult::kNoInstance;
            m_Rate = rate;
        }
        const size_t n = (size - kHeader) / 8;
        m_Samples.resize(n);
        if (n) std::memcpy(m_Samples.data(), p + kHeader, 8 * n);
        // The samples are levels of the header's bits; the plug-ins work on -1..1.
        if (!chain.Run(m_Samples.data(), n, std::ldexp(1.0, bits - 1))) return ArrayRunResult::kNotFinite;
        SAFEARRAY* result = SafeArrayCreateVector(VT_UI1, 0, ULONG(kHeader + 8 * n));
        if (!result) return ArrayRunResult::kNoInstance;
        std::memcpy(result->pvData, p, kHeader);
        if (n) std::memcpy(static_cast<BYTE*>(result->pvData) + kHeader, m_Samples.data(), 8 * n);
        *out = result;
        return ArrayRunResult::kDone;
    }

private:
    unsigned long m_Rate = 0;
    std::vector<double> m_Samples;
};

// The error text of a failed run.
inline const char* ArrayRunText(ArrayRunResult r)
{
    switch (r) {
    case ArrayRunResult::kBadArray: return "Invalid argument.";
    case ArrayRunResult::kNoInstance: return "A plug-in cannot be made.";
    case ArrayRunResult::kNotFinite: return "A plug-in gave samples that are not numbers.";
    default: return "";
    }
}

}  // namespace suiteplugins
