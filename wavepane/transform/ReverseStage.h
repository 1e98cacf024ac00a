// Reverse's stage: the blocks are read from the end of the selection backwards, so the target
// receives the selection's frames in reverse order.
#pragma once

#include "wavepane/transform/EffectStage.h"

class CReverseStage : public CEffectStage<IAudioReverse3> {
public:
    using CEffectStage<IAudioReverse3>::CEffectStage;

    // With `done` frames reversed, the next `frames` end where the previous block began.
    int64_t BlockStart(int64_t done, int64_t frames, int64_t total) override { return total - done - frames; }
};
