// Reading and writing one little-endian PCM sample as a double holding its integer value: 8-bit as
// value - 128, 24-bit as the three bytes in the top of a signed 32-bit value.
#pragma once

#include "platform/com/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace PCM_CODEC {

class CSampleIo {
public:
    static double Read(const uint8_t* p, int bits) { return ReadPcmSample(p, bits); }

    // Truncates toward zero after limiting to the sample range (NaN becomes 0).
    static void Write(uint8_t* p, int bits, double v)
    {
        if (!(v == v)) v = 0;
        switch (bits) {
        case 8: p[0] = static_cast<uint8_t>(static_cast<int>(std::clamp(std::trunc(v + 128.0), 0.0, 255.0))); break;
        case 16: {
            PutPcmSample<16>(p, static_cast<int32_t>(std::clamp(std::trunc(v), -32768.0, 32767.0)));
            break;
        }
        case 24: {
            PutPcmSample<24>(p, static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)));
            break;
        }
        case 32: {
            PutPcmSample<32>(p, static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)));
            break;
        }
        default: break;
        }
    }

    // The largest value of the range Read gives.
    static double Maximum(int bits) { return bits == 24 ? 2147483647.0 : std::ldexp(1.0, bits - 1) - 1.0; }
};

}  // namespace PCM_CODEC
