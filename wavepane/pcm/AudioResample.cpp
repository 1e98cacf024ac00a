/*
 * Converts blocks of integer PCM from one rate to another and keeps state between calls. Process
 * widens the samples to float behind the input left from the previous call, lets libresample
 * consume what it can, and stores the rest for the next block. TrackPeak then looks at the
 * converted block before it is scaled, so the block that sets a new peak is already written with
 * the lowered gain. The library handle is opened for one ratio, so Reset must come before a change
 * of rates.
 */
#include "wavepane/pcm/AudioResample.h"

#include "platform/com/ByteOrder.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PCM_CODEC {

CAudioResample::~CAudioResample()
{
    if (m_Handle) resample_close(m_Handle);
}

void CAudioResample::Reset()
{
    if (m_Handle) resample_close(m_Handle);
    m_Handle = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<float>().swap(m_Carried);
    std::vector<float>().swap(m_Input);
    std::vector<float>().swap(m_Output);
    m_PreviousCount = 0;
    m_Gain = 1.0;
    m_Peak = 0.0;
    m_MustOpen = true;
}

void CAudioResample::TrackPeak(const double* samples, int64_t count, double minimum, double maximum)
{
    double p = m_Peak;
    for (int64_t i = 0; i < count; ++i) {
        const double v = samples[i];
        if (v > maximum && v > p)
            p = v;
        else if (v < minimum && v < -p)
            p = -v;
    }
    // p starts at the old peak, so the gain can only fall until Reset. At 16 bits a sample of
    // 40000 gives (32767 - 5) / 40000 = 0.81905, which brings that sample to 32762, just inside
    // the range.
    if (p > m_Peak) {
        m_Peak = p;
        m_Gain = (maximum - 5.0) / p;
    }
}

int64_t CAudioResample::Process(const uint8_t* input, uint8_t* output, int64_t count, uint32_t inputRate,
                                uint32_t outputRate, int bits)
{
    if (count <= 0 || inputRate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return 0;
    const double f = static_cast<double>(outputRate) / static_cast<double>(inputRate);
    if (m_MustOpen) {
        if (m_Handle) resample_close(m_Handle);
        m_Handle = resample_open(m_HighQuality ? 1 : 0, f, f);
        if (!m_Handle) return 0;
        m_MustOpen = false;
    }
    const int64_t carried = static_cast<int64_t>(m_Carried.size());
    const int64_t total = carried + count;
    m_Input.resize(static_cast<size_t>(total));
    std::copy(m_Carried.begin(), m_Carried.end(), m_Input.begin());
    float* x = m_Input.data() + carried;
    for (int64_t i = 0; i < count; ++i) {
        switch (bits) {
        case 8: x[i] = static_cast<float>(static_cast<int>(input[i]) - 128); break;
        case 16: x[i] = static_cast<float>(PcmSample<16>(input + 2 * i)); break;
        case 24: x[i] = static_cast<float>(PcmSample<24>(input + 3 * i)); break;
        default: x[i] = static_cast<float>(PcmSample<32>(input + 4 * i)); break;
        }
    }
    // 24-bit samples sit in the upper three bytes of a 32-bit integer, so they share the 32-bit
    // range; 16 bits give 32767 and -32768.
    const double maximum = bits == 24 ? 2147483647.0 : std::ldexp(1.0, bits - 1) - 1.0;
    const double minimum = -maximum - 1.0;
    const int64_t room = static_cast<int64_t>(std::trunc(total * f + m_PreviousCount + 1000));
    if (static_cast<int64_t>(m_Output.size()) < room) m_Output.resize(static_cast<size_t>(2 * room));
    m_PreviousCount = count;

    int64_t produced = 0;
    int64_t used = 0;
    // The library takes int counts: feed it in pieces it can address.
    while (used < total) {
        int usedNow = 0;
        const int inLen = static_cast<int>(std::min<int64_t>(total - used, 1 << 24));
        const int outLen =
            static_cast<int>(std::min<int64_t>(static_cast<int64_t>(m_Output.size()) - produced, 1 << 30));
        if (outLen <= 0) break;
        // The 0 says that more input follows, so the library holds back what its filter still
        // needs.
        const int t = resample_process(m_Handle, f, m_Input.data() + used, inLen, 0, &usedNow,
                                       m_Output.data() + produced, outLen);
        if (t < 0) break;
        produced += t;
        used += usedNow;
        // No progress on either side would repeat forever; what is left goes into m_Carried.
        if (usedNow == 0 && t == 0) break;
    }
    m_Carried.assign(m_Input.begin() + used, m_Input.begin() + total);

    std::vector<double> y(static_cast<size_t>(produced));
    for (int64_t i = 0; i < produced; ++i) y[static_cast<size_t>(i)] = m_Output[static_cast<size_t>(i)];
    TrackPeak(y.data(), produced, minimum, maximum);
    for (int64_t i = 0; i < produced; ++i) {
        const double v = std::clamp(std::trunc(y[static_cast<size_t>(i)] * m_Gain), minimum, maximum);
        switch (bits) {
        case 8: output[i] = static_cast<uint8_t>(static_cast<int>(v) + 128); break;
        case 16: PutPcmSample<16>(output + 2 * i, static_cast<int32_t>(v)); break;
        case 24: PutPcmSample<24>(output + 3 * i, static_cast<int32_t>(v)); break;
        default: {
            PutPcmSample<32>(output + 4 * i, static_cast<int32_t>(v));
            break;
        }
        }
    }
    return produced * bits / 8;
}

}  // namespace PCM_CODEC
