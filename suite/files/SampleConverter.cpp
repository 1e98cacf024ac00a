/*
 * Turns blocks of audio from one sample format, rate and channel layout into another, or copies
 * them when both sides already agree. Open fixes the two sides and picks the copy or the
 * resampler; Convert widens packed 24-bit input and passes it to Run, which appends to one byte
 * vector per output plane. Drain calls Run without input to fetch the resampler's remainder, so it
 * belongs after the last Convert. Packed 24-bit samples exist at the edges alone: in between they
 * are 32-bit samples with the value in the top three bytes.
 */
#include "suite/files/SampleConverter.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "suite/files/PcmFormat.h"

namespace suitefiles {

// `out` must already be a zeroed or valid layout, because it is released before it is refilled. A
// mask counts when its channel count agrees: 6 channels with mask 0x3 get the default layout for
// 6.
void MakeChannelLayout(int channels, uint32_t mask, void* out)
{
    auto* layout = static_cast<AVChannelLayout*>(out);
    av_channel_layout_uninit(layout);
    if (channels == 1) {
        av_channel_layout_default(layout, 1);
    } else if (mask != 0 && CountMaskChannels(mask) == channels) {
        av_channel_layout_from_mask(layout, mask);
    } else {
        av_channel_layout_default(layout, channels);
    }
}

uint32_t MaskOfLayout(const void* in)
{
    const auto* layout = static_cast<const AVChannelLayout*>(in);
    if (layout->nb_channels == 1) return 0x1;
    // The mask member of the union has a meaning in native order alone.
    if (layout->order == AV_CHANNEL_ORDER_NATIVE) {
        const uint64_t m = layout->u.mask;
        // Speakers from bit 31 upward are not narrowed to 32 bits; such a layout gets the default
        // mask of its channel count.
        if ((m >> 31) == 0) return static_cast<uint32_t>(m);
    }
    return DefaultChannelMask(layout->nb_channels);
}

SampleConverter::~SampleConverter() { Close(); }

void SampleConverter::Close()
{
    // swr_free accepts a null context and resets the pointer, so closing twice, or before a first
    // Open, does no harm.
    swr_free(&m_swr);
    m_open = false;
    m_identity = false;
}

int SampleConverter::SampleFormatForBits(int bits)
{
    switch (bits) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    // Sizes other than 8 and 16 end here, so an unexpected 12 also yields 32-bit samples.
    default: return AV_SAMPLE_FMT_S32;
    }
}

// The length of the vector array that Convert and Drain expect: stereo planar float needs 2,
// interleaved stereo needs 1.
int SampleConverter::OutputPlanes() const
{
    return av_sample_fmt_is_planar(static_cast<AVSampleFormat>(m_out.sampleFormat)) ? m_out.channels : 1;
}

int SampleConverter::OutputBytesPerFrame() const
{
    // For stereo this gives 6 with packed 24-bit, 4 with interleaved 16-bit and 4 with planar
    // float, where each plane holds one channel.
    const auto fmt = static_cast<AVSampleFormat>(m_out.sampleFormat);
    const int bytes = m_out.packed24 ? 3 : av_get_bytes_per_sample(fmt);
    return av_sample_fmt_is_planar(fmt) ? bytes : bytes * m_out.channels;
}

Status SampleConverter::Open(const AudioSide& in, const AudioSide& out)
{
    Close();
    // The limit of 64 channels matches the fixed plane pointer array in Run; raise both together.
    if (in.rate <= 0 || out.rate <= 0 || in.channels <= 0 || out.channels <= 0 || in.channels > 64 || out.channels > 64)
        return Status::Fail(kErrBadFormat, "The sample conversion has an invalid format.");
    m_in = in;
    m_out = out;
    if (m_in.packed24) m_in.sampleFormat = AV_SAMPLE_FMT_S32;
    if (m_out.packed24) m_out.sampleFormat = AV_SAMPLE_FMT_S32;
    // A mask that contradicts its channel count becomes 0, which then matches whatever the other
    // side has. Stereo with mask 0 against stereo with 0x3 is therefore still a plain copy.
    const uint32_t inMask = in.channels == 1 ? 1 : (CountMaskChannels(in.mask) == in.channels ? in.mask : 0);
    const uint32_t outMask = out.channels == 1 ? 1 : (CountMaskChannels(out.mask) == out.channels ? out.mask : 0);
    m_identity = m_in.sampleFormat == m_out.sampleFormat && in.rate == out.rate && in.channels == out.channels &&
                 (inMask == outMask || inMask == 0 || outMask == 0);
    if (!m_identity) {
        AVChannelLayout inLayout{}, outLayout{};
        MakeChannelLayout(in.channels, in.mask, &inLayout);
        MakeChannelLayout(out.channels, out.mask, &outLayout);
        const int rc =
            swr_alloc_set_opts2(&m_swr, &outLayout, static_cast<AVSampleFormat>(m_out.sampleFormat), out.rate,
                                &inLayout, static_cast<AVSampleFormat>(m_in.sampleFormat), in.rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        // The matrix settings take effect in swr_init, so they have to come between allocation and
        // initialisation.
        if (rc >= 0 && m_swr != nullptr) SetChannelRule(in.channels, out.channels);
        if (rc < 0 || m_swr == nullptr || swr_init(m_swr) < 0) {
            swr_free(&m_swr);
            return Status::Fail(kErrBadFormat, "The sample conversion cannot be set up for these formats.");
        }
    }
    m_open = true;
    return Status::Ok();
}

void SampleConverter::SetChannelRule(int inChannels, int outChannels)
{
    // One rule whatever the output's sample format: libswresample scales its matrix so that no
    // output exceeds full scale (it does so by itself for integer outputs only), which makes a
    // stereo down-mix (L + R) / 2; one channel spread to a pair feeds both at unit gain.
    av_opt_set_double(m_swr, "rematrix_maxval", 1.0, 0);
    if (inChannels == 1 && outChannels == 2) {
        // One coefficient per output channel with a stride of 1, the single input channel: a mono
        // sample of 1000 gives 1000 left and 1000 right.
        const double spread[2] = {1.0, 1.0};
        swr_set_matrix(m_swr, spread, 1);
    }
}

Status SampleConverter::Convert(const uint8_t* const* in, int frames, std::vector<uint8_t>* out)
{
    if (!m_open) return Status::Fail(kErrBadFormat, "The sample conversion is not set up.");
    if (frames <= 0) return Status::Ok();
    // Declared outside the branch because `in` may point to it until Run returns.
    const uint8_t* unpackedPtr[1];
    if (m_in.packed24) {
        // 3 bytes little-endian -> the top three bytes of a 32-bit sample.
        const size_t n = static_cast<size_t>(frames) * m_in.channels;
        m_unpacked.resize(n * 4);
        const uint8_t* s = in[0];
        uint8_t* d = m_unpacked.data();
        for (size_t i = 0; i < n; ++i, s += 3, d += 4) {
            // The bytes 56 34 12 become 00 56 34 12, so 0x123456 turns into 0x12345600 and the
            // sign bit lands in the top bit.
            d[0] = 0;
            d[1] = s[0];
            d[2] = s[1];
            d[3] = s[2];
        }
        unpackedPtr[0] = m_unpacked.data();
        in = unpackedPtr;
    }
    return Run(in, frames, out);
}

Status SampleConverter::Drain(std::vector<uint8_t>* out)
{
    // The copy path holds nothing back, so there is nothing to fetch.
    if (!m_open || m_identity || m_swr == nullptr) return Status::Ok();
    // Ends at the first round that adds nothing to plane 0; the count bounds the loop should
    // output keep coming.
    for (int guard = 0; guard < 64; ++guard) {
        const int64_t before = static_cast<int64_t>(out[0].size());
        Status st = Run(nullptr, 0, out);
        if (!st) return st;
        if (static_cast<int64_t>(out[0].size()) == before) break;
    }
    return Status::Ok();
}

Status SampleConverter::Run(const uint8_t* const* in, int frames, std::vector<uint8_t>* out)
{
    const int planes = OutputPlanes();
    const auto outFmt = static_cast<AVSampleFormat>(m_out.sampleFormat);
    const int sampleBytes = av_get_bytes_per_sample(outFmt);
    // Measured in the working format: packed 24-bit stereo is 8 bytes here, not the 6 that
    // OutputBytesPerFrame reports.
    const int frameBytes = av_sample_fmt_is_planar(outFmt) ? sampleBytes : sampleBytes * m_out.channels;
    if (m_identity) {
        const int inPlanes =
            av_sample_fmt_is_planar(static_cast<AVSampleFormat>(m_in.sampleFormat)) ? m_in.channels : 1;
        const size_t bytes = static_cast<size_t>(frames) * frameBytes;
        for (int p = 0; p < inPlanes && p < planes; ++p) {
            // The input is 32-bit at this point, from the caller or widened by Convert. Dropping
            // the low byte truncates without rounding: 0x123456FF becomes 0x123456.
            if (m_out.packed24) {
                const size_t n = static_cast<size_t>(frames) * m_out.channels;
                const size_t at = out[p].size();
                out[p].resize(at + n * 3);
                const uint8_t* s = in[p];
                uint8_t* d = out[p].data() + at;
                for (size_t i = 0; i < n; ++i, s += 4, d += 3) {
                    d[0] = s[1];
                    d[1] = s[2];
                    d[2] = s[3];
                }
            } else {
                out[p].insert(out[p].end(), in[p], in[p] + bytes);
            }
        }
        return Status::Ok();
    }
    // An upper bound that includes samples still buffered inside the resampler; the true count is
    // known after swr_convert.
    const int capacity = swr_get_out_samples(m_swr, frames);
    if (capacity < 0) return Status::Fail(kErrBadFormat, "The sample conversion failed.");
    if (capacity == 0) return Status::Ok();
    uint8_t* ptrs[64];
    std::vector<size_t> at(planes);
    if (m_out.packed24) {
        m_wide.resize(static_cast<size_t>(capacity) * frameBytes);
        ptrs[0] = m_wide.data();
    } else {
        for (int p = 0; p < planes; ++p) {
            // The old end is kept so that the plane can be trimmed later. With 100 bytes present,
            // room for 50 frames of 4 bytes makes 300, and 40 frames received cut it to 260.
            at[p] = out[p].size();
            out[p].resize(at[p] + static_cast<size_t>(capacity) * frameBytes);
            ptrs[p] = out[p].data() + at[p];
        }
    }
    const int got = swr_convert(m_swr, ptrs, capacity, const_cast<const uint8_t**>(in), in ? frames : 0);
    if (got < 0) {
        // Failure takes back the growth of each plane; packed output has so far touched the
        // scratch buffer alone.
        if (!m_out.packed24)
            for (int p = 0; p < planes; ++p) out[p].resize(at[p]);
        return Status::Fail(kErrBadFormat, "The sample conversion failed.");
    }
    if (m_out.packed24) {
        const size_t n = static_cast<size_t>(got) * m_out.channels;
        const size_t base = out[0].size();
        out[0].resize(base + n * 3);
        const uint8_t* s = m_wide.data();
        uint8_t* d = out[0].data() + base;
        for (size_t i = 0; i < n; ++i, s += 4, d += 3) {
            d[0] = s[1];
            d[1] = s[2];
            d[2] = s[3];
        }
    } else {
        for (int p = 0; p < planes; ++p) out[p].resize(at[p] + static_cast<size_t>(got) * frameBytes);
    }
    return Status::Ok();
}

}  // namespace suitefiles
