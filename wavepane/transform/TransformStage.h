// What an operation does with each block of its run: the per-channel calls of its effect.
#pragma once

#include "platform/com/com.h"

#include <cstdint>

class CTransformStage {
public:
    // Before the channels of a block: `done` frames of `total` consumed, `frames` in this block.
    virtual void StartBlock(int64_t done, int64_t frames, int64_t total, bool last) {}
    // Where the block of `frames` after `done` consumed frames starts, in frames from the
    // selection start; -1 reads on from where the previous block ended.
    virtual int64_t BlockStart(int64_t done, int64_t frames, int64_t total) { return -1; }
    // The puts that precede a channel's Process (LastArray on the last block); a failure means
    // the effect refused a value.
    virtual HRESULT BeforeProcess(int channel, bool last) = 0;
    // One channel's block: a new output array, or a failure.
    virtual HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) = 0;

protected:
    ~CTransformStage() = default;
};
