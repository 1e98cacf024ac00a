// The batch's chain of Sonoforge effects over interleaved PCM: one object per effect and channel,
// reached through IDispatch by the names of the effect list, run block by block.
#pragma once

#include "platform/com/com.h"
#include "suite/batch/EffectList.h"

#include <cstdint>
#include <vector>

namespace suitebatch {

struct PcmLayout {
    int rate = 0;
    int channels = 0;
    int bits = 0;  // 8, 16, 24 or 32
};

class CEffectChain {
public:
    // Makes one object of every effect and puts its params: S_OK, or the first refusal (an
    // effect that is not registered, a param it does not have, a value it refuses).
    HRESULT Check(const std::vector<EffectSpec>& specs);
    // Starts a run: the objects are made anew at the next block.
    void Reset();
    // One block through the chain; `out` receives the PCM (the shortest channel's length).
    HRESULT Process(const PcmLayout& layout, const BYTE* pcm, size_t frames, double startMs, double durationMs,
                    std::vector<BYTE>& out);

private:
    HRESULT MakeObjects(const PcmLayout& layout);
    HRESULT RunEffect(size_t effect, int channel, bool last, double startMs, double durationMs, std::vector<double>& x);

    std::vector<EffectSpec> m_Specs;
    PcmLayout m_Layout;
    // m_Objects[effect][channel]
    std::vector<std::vector<CComPtr<IDispatch>>> m_Objects;
    size_t m_FirstFrames = 0;  // of the run's first block
    std::vector<std::vector<double>> m_Samples;  // a block's channels, kept from block to block
};

}  // namespace suitebatch
