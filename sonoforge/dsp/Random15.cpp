/*
 * Advances one generator state shared by the whole process and returns 15 of its upper bits.
 */
#include "sonoforge/dsp/Random15.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_State{1};
}

void CRandom15::Seed(uint32_t seed) { g_State.store(seed, std::memory_order_relaxed); }

int32_t CRandom15::Next()
{
    uint32_t old = g_State.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        // A failed exchange reloads old, so the step is recomputed from the current state.
        next = old * 214013u + 2531011u;
    } while (!g_State.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return static_cast<int32_t>((next >> 16) & 0x7FFF);
}
