/*
 * Turns blocks of one PCM format into another by way of sample types that libswresample knows.
 * Since it has no packed 24-bit type, such samples are widened to 32 bits before the resampler and
 * narrowed after it. Convert does this work and calls Prepare, which keeps one resampler for as
 * long as both formats stay the same.
 */
#include "suite/devices/BlockConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cstring>

namespace suitedevices {
namespace {

// The sample type used inside the resampler, which for 24 bits is wider than the block's own.
AVSampleFormat WideFormat(int bits)
{
    switch (bits) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    default: return AV_SAMPLE_FMT_S32;  // 24-bit samples travel in the top three bytes
    }
}

}  // namespace

BlockConverter::~BlockConverter() { Reset(); }

// With the context gone and both formats empty, the next Prepare builds a new resampler.
void BlockConverter::Reset()
{
    if (m_swr) swr_free(&m_swr);
    m_from = {};
    m_to = {};
}

bool BlockConverter::Prepare(const PcmFormat& from, const PcmFormat& to, std::string* why)
{
    // Keeping the context keeps the samples it still holds back, which belong to the start of the
    // next block.
    if (m_swr && m_from.SameLayout(from) && m_to.SameLayout(to)) return true;
    Reset();
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, from.channels);
    av_channel_layout_default(&outLayout, to.channels);
    int err = swr_alloc_set_opts2(&m_swr, &outLayout, WideFormat(to.bits), to.rate, &inLayout, WideFormat(from.bits),
                                  from.rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (err >= 0) err = swr_init(m_swr);
    if (err < 0) {
        // A failed setup must not leave a context behind, or a later call could take it for a
        // ready one.
        if (m_swr) swr_free(&m_swr);
        if (why) *why = "The block cannot be converted to the device format.";
        return false;
    }
    m_from = from;
    m_to = to;
    return true;
}

bool BlockConverter::Convert(const PcmFormat& from, const uint8_t* data, size_t frames, const PcmFormat& to,
                             std::vector<uint8_t>& out, std::string* why)
{
    // Equal formats are copied as they are, without touching the resampler.
    if (from.SameLayout(to)) {
        out.insert(out.end(), data, data + frames * size_t(from.FrameBytes()));
        return true;
    }
    // The resampler takes frame counts as int, so the limit of 536870911 frames keeps the casts
    // below in range.
    if (frames > size_t(INT32_MAX / 4)) {
        if (why) *why = "The block is too long.";
        return false;
    }
    if (!Prepare(from, to, why)) return false;

    const uint8_t* in = data;
    if (from.bits == 24) {
        const size_t samples = frames * size_t(from.channels);
        m_wideIn.resize(samples * 4);
        for (size_t i = 0; i < samples; ++i) {
            uint8_t* w = m_wideIn.data() + 4 * i;
            // The low byte is zero and the three sample bytes follow: 56 34 12 becomes 00 56 34
            // 12, which is 0x12345600 in little-endian order.
            w[0] = 0;
            std::memcpy(w + 1, data + 3 * i, 3);
        }
        in = m_wideIn.data();
    }
    // An upper bound that includes the samples held over from earlier blocks.
    const int capacity = swr_get_out_samples(m_swr, int(frames));
    if (capacity < 0) {
        if (why) *why = "The block cannot be converted to the device format.";
        return false;
    }
    const int wideBytes = av_get_bytes_per_sample(WideFormat(to.bits));
    // The extra byte keeps the buffer from being empty when the capacity is 0.
    m_wideOut.resize(size_t(capacity) * size_t(to.channels) * size_t(wideBytes) + 1);
    uint8_t* outPtr = m_wideOut.data();
    const int got = swr_convert(m_swr, &outPtr, capacity, &in, int(frames));
    if (got < 0) {
        if (why) *why = "The block cannot be converted to the device format.";
        return false;
    }
    // Only what was really produced counts; it may be less than the capacity, or nothing while the
    // resampler fills.
    const size_t samples = size_t(got) * size_t(to.channels);
    if (to.bits == 24) {
        const size_t at = out.size();
        out.resize(at + samples * 3);
        // Skips the low byte of each 32-bit sample and so undoes the widening.
        for (size_t i = 0; i < samples; ++i) std::memcpy(out.data() + at + 3 * i, m_wideOut.data() + 4 * i + 1, 3);
    } else {
        out.insert(out.end(), m_wideOut.data(), m_wideOut.data() + samples * size_t(wideBytes));
    }
    return true;
}

}  // namespace suitedevices
