#include "sonoforge/dsp/NoiseProfile.h"

#include <algorithm>
#include <cstdint>

namespace {

// Per row of 64 entries: mean, smallest and largest value.
struct ProfileRow {
    double mean, low, high;
};

constexpr ProfileRow kRows[16] = {
    {-14.742, -15.074, -11.699}, {-14.738, -14.931, -14.525}, {-14.626, -14.930, -14.324}, {-14.457, -14.692, -14.199},
    {-14.270, -14.518, -13.977}, {-14.105, -14.389, -13.862}, {-13.929, -14.249, -13.692}, {-13.793, -14.049, -13.531},
    {-13.666, -13.896, -13.448}, {-13.563, -13.837, -13.295}, {-13.471, -13.785, -13.289}, {-13.395, -13.622, -13.031},
    {-13.314, -13.616, -13.118}, {-13.269, -13.492, -13.081}, {-13.280, -13.552, -13.111}, {-13.229, -13.461, -12.955},
};

// The first entries of the table as measured (entry 0 is the row's largest).
constexpr double kLeading[6] = {-11.699, -14.794, -14.793, -14.804, -14.797, -14.897};

// A fixed wander in [-1, 1] per entry (a small integer hash, so the table is reproducible).
double Wander(uint32_t k)
{
    uint32_t h = k * 2654435761u + 0x9E3779B9u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 0xFFFF) / 32767.5 - 1.0;
}

struct Table {
    float values[kNoiseProfileEntries];

    Table()
    {
        for (int r = 0; r < 16; ++r) {
            const ProfileRow& row = kRows[r];
            double v[64];
            bool fixed[64] = {};
            if (r == 0) {
                for (int i = 0; i < 6; ++i) {
                    v[i] = kLeading[i];
                    fixed[i] = true;
                }
            }
            // The extremes sit at fixed places of the row.
            const int lowAt = (r == 0) ? 37 : 11 + (r * 7) % 40;
            const int highAt = (r == 0) ? 0 : 52 - (r * 5) % 30;
            v[lowAt] = row.low;
            fixed[lowAt] = true;
            v[highAt] = row.high;
            fixed[highAt] = true;

            // The free entries wander around a centre chosen so that the row keeps its mean,
            // staying well inside the extremes.
            double fixedSum = 0, wanderSum = 0;
            int freeCount = 0;
            for (int i = 0; i < 64; ++i) {
                if (fixed[i]) {
                    fixedSum += v[i];
                } else {
                    wanderSum += Wander(r * 64 + i);
                    ++freeCount;
                }
            }
            const double centreGuess = (64 * row.mean - fixedSum) / freeCount;
            const double room = 0.8 * std::min(centreGuess - row.low, row.high - centreGuess);
            const double amplitude = std::min(0.3, room);
            const double centre = (64 * row.mean - fixedSum - amplitude * wanderSum) / freeCount;
            for (int i = 0; i < 64; ++i) {
                if (!fixed[i]) v[i] = centre + amplitude * Wander(r * 64 + i);
                values[r * 64 + i] = static_cast<float>(v[i]);
            }
        }
    }
};

}  // namespace

const float* BuiltInNoiseProfile()
{
    static const Table table;
    return table.values;
}
