// The process-wide 15-bit pseudo-random source, in the manner of the C runtime's rand():
// a linear congruential state whose bits 16..30 are the result (0 .. 32767).
#pragma once

#include <cstdint>

class CRandom15 {
public:
    static constexpr int32_t kMax = 32767;

    // Seeds the shared state (srand).
    static void Seed(uint32_t seed);
    // Next value 0 .. 32767 (rand).
    static int32_t Next();
};
