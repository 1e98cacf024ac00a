/*
 * Requantises interleaved PCM one frame at a time. A sample becomes a double around -1 to 1, takes
 * in the weighted past errors of its channel, gets dither added, and is clamped and rounded to the
 * output size. Dither type, sample rate and shaping type take effect when Reset fills the noise
 * table and picks the coefficients, so Reset comes after their setters and before Process. Noise
 * position and error history live on between calls, which lets a stream be passed in blocks.
 */
#include "wavepane/pcm/DitherProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/com/ByteOrder.h"
#include "wavepane/pcm/ColoredRandom.h"
#include "wavepane/pcm/TriangleRandom.h"
#include "wavepane/pcm/UniformRandom.h"

namespace PCM_CODEC {

// Weights for the last nine errors, newest first, since Process keeps the newest error in slot 0.
const double CDitherProcessor::kTableA[9] = {2.412, -3.37, 3.937, -4.174, 3.353, -2.205, 1.281, -0.569, 0.0847};
const double CDitherProcessor::kTableB[9] = {0.14406479065657,  -0.57757701897693, 1.26274452380826,
                                             -1.91943925162854, 2.19234882985939,  -1.91943925162854,
                                             1.26274452380826,  -0.57757701897693, 0.14406479065657};

CDitherProcessor::CDitherProcessor() : m_Noise(kNoiseSize, 0.0), m_Errors(9 * 2, 0.0) {}

void CDitherProcessor::SetChannels(int channels)
{
    m_Channels = channels <= 0 ? 1 : channels;
    // Drops errors laid out for the old channel count; Reset or Process then allocates nine zeros
    // per channel.
    m_Errors.clear();
}

void CDitherProcessor::Reset()
{
    if (m_Errors.empty()) m_Errors.assign(static_cast<size_t>(9 * m_Channels), 0.0);
    FillNoiseTable();
    m_NoisePosition = 0;
    if (m_ShapingType == 1)
        m_Table = kTableA;
    else if (m_ShapingType == 2)
        m_Table = kTableB;
}

void CDitherProcessor::FillNoiseTable()
{
    std::unique_ptr<DITHERNG::RandomNumber> g;
    switch (m_DitherType) {
    case 0: g = std::make_unique<DITHERNG::TriangleRandom>(); break;
    case 2: g = std::make_unique<DITHERNG::UniformRandom>(); break;
    case 3: g = std::make_unique<DITHERNG::ColoredRandom>(m_SampleRate); break;
    default: g = std::make_unique<DITHERNG::GaussRandom>(); break;
    }
    for (double& v : m_Noise) v = g->Next();
}

int64_t CDitherProcessor::Process(const uint8_t* input, uint8_t** output, int64_t bytes)
{
    const int I = m_InputBits;
    const int O = m_OutputBits;
    const int B = (I + 7) / 8;
    const int outBytes = (O == 8 || O == 16 || O == 24 || O == 32) ? O / 8 : 0;
    const double M = std::ldexp(1.0, O - 1) - 1.0;
    // Half an output step per unit of noise: for 8 bits M is 127 and S about 0.0039.
    const double S = 0.5 / M;
    const double scaleO = std::ldexp(1.0, O);
    const int channels = m_Channels;
    const int64_t frames = bytes > 0 ? bytes / B / channels : 0;
    const int64_t result = frames * channels * outBytes;
    if (m_Errors.size() < static_cast<size_t>(9 * channels)) m_Errors.assign(static_cast<size_t>(9 * channels), 0.0);

    uint8_t* out = *output;
    // A new block belongs to the caller, who releases it with free; out moves on while *output
    // keeps the start.
    if (!out) {
        out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(result + 1024)));
        if (!out) return 0;
        *output = out;
    }
    const bool shape = m_NoiseShaping;
    const bool feedBack = shape && I > O;
    const uint8_t* in = input;
    for (int64_t f = 0; f < frames; ++f) {
        // One noise value serves all channels of a frame.
        const double noise = m_Noise[static_cast<size_t>(m_NoisePosition)];
        for (int c = 0; c < channels; ++c) {
            double x = 0;
            switch (I) {
            case 8:
                x = (static_cast<int>(in[0]) - 128) / 128.0;
                in += 1;
                break;
            case 16:
                x = PcmSample<16>(in) / 32768.0;
                in += 2;
                break;
            case 24: {
                // PcmSample<24> returns the sample in the upper bytes, so the shift restores the
                // 24-bit value before the division by 2^23.
                x = (PcmSample<24>(in) >> 8) / 8388608.0;
                in += 3;
                break;
            }
            case 32: {
                x = PcmSample<32>(in) / 2147483648.0;
                in += 4;
                break;
            }
            default: break;
            }
            double* e = m_Errors.data() + 9 * c;
            if (feedBack) {
                for (int k = 0; k < 9; ++k) x = x + m_Table[k] * e[k];
                for (int k = 8; k >= 1; --k) e[k] = e[k - 1];
            }
            double u = x;
            if (m_DitherEnabled) u += noise * S;
            // Stored after the shift above, so slot 0 holds the newest error when the next frame
            // is shaped.
            if (shape) e[0] = x - std::trunc(u * scaleO) / scaleO;
            // Noise and feedback can push the value past full scale, where the integer casts below
            // would overflow or wrap.
            u = std::clamp(u, -1.0, 1.0);
            switch (O) {
            // Unsigned with an offset: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
            case 8: *out++ = static_cast<uint8_t>(static_cast<int>(std::nearbyint(u * 127.0)) + 128); break;
            case 16: {
                PutPcmSample<16>(out, static_cast<int32_t>(std::nearbyint(u * 32767.0)));
                out += 2;
                break;
            }
            case 24: {
                const int32_t v = static_cast<int32_t>(std::nearbyint(u * 8388607.0));
                out[0] = static_cast<uint8_t>(v);
                out[1] = static_cast<uint8_t>(v >> 8);
                out[2] = static_cast<uint8_t>(v >> 16);
                out += 3;
                break;
            }
            case 32: {
                const int32_t v = static_cast<int32_t>(std::nearbyint(u * 2147483647.0));
                std::memcpy(out, &v, 4);
                out += 4;
                break;
            }
            default: break;
            }
        }
        if (++m_NoisePosition == kNoiseSize) m_NoisePosition = 0;
    }
    return result;
}

}  // namespace PCM_CODEC
