// Gaussian values from the minimal-standard generator (16807 mod 2^31 - 1) by the polar method.
#pragma once

#include <cstdint>

class CGaussNoise {
public:
    // Starts the generator from a drawn seed (0 .. 32767). The generator cannot leave 0, so a
    // seed of 0 is replaced by 32768, a value no draw gives.
    void Seed(int32_t seed);
    // One standard normal value; the second value of each accepted pair is dropped.
    double Next();

private:
    int32_t Step();

    int32_t m_State = 1;
};
