// One effect array per channel for an operation's block loop, destroyed with the set.
#pragma once

#include "wavepane/transform/EffectSampleConverter.h"

#include <algorithm>
#include <cstring>

namespace wavepane {

struct CChannelArrays {
    SAFEARRAY* a[kMaxChannels] = {};

    CChannelArrays() = default;
    CChannelArrays(const CChannelArrays&) = delete;
    CChannelArrays& operator=(const CChannelArrays&) = delete;
    ~CChannelArrays() { Clear(); }

    void Clear()
    {
        for (SAFEARRAY*& p : a) Destroy(p);
    }
    static void Destroy(SAFEARRAY*& p)
    {
        if (p) SafeArrayDestroy(p);
        p = nullptr;
    }
    // An array of n samples behind the header; false when it cannot be made.
    static bool Make(SAFEARRAY*& p, int64_t n, const BYTE* header)
    {
        Destroy(p);
        const uint64_t bytes = kEffectHeaderSize + 8 * uint64_t(std::max<int64_t>(n, 0));
        if (bytes > 0xFFFFFFFFull) return false;
        p = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes));
        if (!p) return false;
        std::memcpy(p->pvData, header, kEffectHeaderSize);
        return true;
    }
    // Arrays of n samples for channels 0..channels-1.
    bool MakeAll(int channels, int64_t n, const BYTE* header)
    {
        for (int c = 0; c < channels; ++c)
            if (!Make(a[c], n, header)) return false;
        return true;
    }
};

}  // namespace wavepane
