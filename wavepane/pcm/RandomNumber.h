// Seeded 32-bit linear congruence behind the dither noise generators.
#pragma once

#include <cstdint>

namespace PCM_CODEC::DITHERNG {

class RandomNumber {
public:
    static constexpr double K = 1.0 / 4294967295.0;  // scales a state to [0, 1]

    virtual ~RandomNumber() = default;
    virtual double Next() = 0;

protected:
    uint32_t Step()
    {
        m_State = m_State * 140359821u + 1u;
        return m_State;
    }

    uint32_t m_State = 0xDEADBEEFu;
};

}  // namespace PCM_CODEC::DITHERNG
