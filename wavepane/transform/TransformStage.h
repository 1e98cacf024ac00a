// What an operation does with each block of its run: the per-channel calls of its effect.
#pragma once

#include "platform/com/com.h"

#include <cstdint>

class CTransformStage {
public:
    // Before the channels of a block: `done` frames of `total` consumed, `frames` in this block.
    virtual void StartBlock(int64_t done, int64_t frames, int64_t total, bool last) {}
    // The puts that precede a channel's Process (LastArray on the last block); a failure means
    // the effect refused a value.
    virtual HRESULT BeforeProcess(int channel, bool last) = 0;
    // One channel's block: a new output array, or a failure.
    virtual HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) = 0;

protected:
    ~CTransformStage() = default;
};
