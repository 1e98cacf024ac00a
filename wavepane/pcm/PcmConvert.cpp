/*
 * Turns blocks of interleaved integer PCM from the input format into the output format. Set both
 * formats first, then call Prepare, which configures the mixer and dither and clears carried
 * state; after that Convert takes the stream's blocks in order, and Flush ends it. Convert widens
 * samples first, mixes down before resampling when channels shrink, and leaves other mixing and
 * any narrowing to LateStages, which Flush shares. Phase, last sample, filter history and
 * resampler objects are kept per channel between blocks, so one object cannot serve two streams at
 * once.
 */
#include "wavepane/pcm/PcmConvert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/com/ByteOrder.h"
#include "sonoforge/dsp/FirDesign.h"

namespace PCM_CODEC {

namespace {

// Sample-time comparisons tolerate rounding of the accumulated times.
constexpr double kTimeSlack = 1e-9;

// Truncates toward zero, then clamps; lo and hi must fit in T. NaN has to be caught first, because
// clamp would let it through and casting it to an integer is undefined.
template <typename T>
T Limit(double v, double lo, double hi)
{
    if (!(v == v)) return 0;
    return static_cast<T>(std::clamp(std::trunc(v), lo, hi));
}

}  // namespace

// Both formats start out equal, so no rate or sample-size stage runs until a setter changes one.
// Dither and noise shaping stay off until the caller turns them on.
CPcmConvert::CPcmConvert()
{
    MakeFormat(m_InputFormat, 44100, 2, 16);
    MakeFormat(m_OutputFormat, 44100, 2, 16);
    Prepare();
    m_Dither.SetDitherEnabled(false);
    m_Dither.SetNoiseShaping(false);
}

CPcmConvert::~CPcmConvert() = default;

// Matches the malloc and calloc used for the stage blocks. When Convert hands back the input
// pointer itself, that pointer must not come here.
void CPcmConvert::FreeBlock(void* block) { std::free(block); }

// The derived fields must agree with the basic ones, since GetOutputSize relies on them: 6
// channels of 24 bits at 48000 Hz give a block of 18 bytes and 864000 bytes per second.
void CPcmConvert::MakeFormat(WAVEFORMATEX& wf, int rate, int channels, int bits)
{
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = static_cast<WORD>(channels);
    wf.nSamplesPerSec = static_cast<DWORD>(rate);
    wf.wBitsPerSample = static_cast<WORD>(bits);
    wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wf.nAvgBytesPerSec = static_cast<DWORD>(wf.nBlockAlign) * wf.nSamplesPerSec;
    wf.cbSize = 0;
}

// With a zero mask, channels from 3 to 12 is an index into the table, not a plain count, and is
// rewritten: 6 becomes 4 channels with mask 0x33, while 9 becomes 6 channels with 0x3F. Any other
// value keeps its count and gets mask 3. A nonzero mask leaves both arguments alone.
void CPcmConvert::DeriveChannelLayout(int& channels, int& mask)
{
    if (mask != 0) return;
    static const int kLayouts[10][2] = {{3, 0xB},  {3, 0x7},  {4, 0xF},   {4, 0x33},  {5, 0x37},
                                        {5, 0x3B}, {6, 0x3F}, {6, 0x633}, {7, 0x637}, {8, 0x63F}};
    mask = 3;
    if (channels >= 3 && channels <= 12) {
        mask = kLayouts[channels - 3][1];
        channels = kLayouts[channels - 3][0];
    }
}

// A mask survives if its low 18 bits name exactly as many speakers as there are channels.
// Otherwise the default replaces it: 6 channels with mask 0x3 get 0x3F. Above 8 channels there is
// no default, so the caller's mask stays.
void CPcmConvert::GetDefaultChannelMask(int channels, int& mask)
{
    if (mask != 0 && std::popcount(static_cast<uint32_t>(mask) & 0x3FFFFu) == channels) return;
    static const int kDefaults[9] = {0, 0x1, 0x3, 0xB, 0x33, 0x37, 0x3F, 0x637, 0x63F};
    if (channels >= 1 && channels <= 8) mask = kDefaults[channels];
}

// Unusable values fall back to 44100 Hz, stereo and 16 bits. Mono and stereo get mask 3 whatever
// the caller passed. The mixer and dither learn of the change only in Prepare.
void CPcmConvert::SetInputFormat(int rate, int channels, int bits, int mask)
{
    if (rate < 1) rate = 44100;
    if (channels < 1) channels = 2;
    if (bits < 8) bits = 16;
    if (channels > 2)
        DeriveChannelLayout(channels, mask);
    else
        mask = 3;
    MakeFormat(m_InputFormat, rate, channels, bits);
    m_InputMask = mask;
}

// Unlike the input side, rate, channels and bits are stored as given, so the caller must pass
// usable values.
void CPcmConvert::SetOutputFormat(int rate, int channels, int bits, int mask)
{
    MakeFormat(m_OutputFormat, rate, channels, bits);
    GetDefaultChannelMask(channels, mask);
    m_OutputMask = mask;
}

// Zero only switches the delays off; it is not passed on as a preset number.
void CPcmConvert::SetMixerDelayPreset(int n)
{
    if (n != 0) m_Mixer.SetDelayPreset(n);
    m_Mixer.SetDelayEnabled(n != 0);
}

void CPcmConvert::SetMixerReverbPreset(int n)
{
    m_Mixer.SetReverbEnabled(n != 0);
    if (n != 0) m_Mixer.SetReverbPreset(n);
}

void CPcmConvert::SetMixerCalibratePosition(double x, double y)
{
    // SetListener marks the room for recomputation, so an unchanged position is dropped here.
    if (x == m_Mixer.ListenerX() && y == m_Mixer.ListenerY()) return;
    m_Mixer.SetListener(std::clamp(x, -100.0, 100.0), std::clamp(y, -100.0, 100.0));
}

// The mixer takes the room as a shape and a size: 4 by 3 becomes ratio 1.333 and diagonal 5. The
// diagonal is cut to a whole number and is at least 1. Testing h first keeps the division defined.
void CPcmConvert::SetMixerRoomWidthHeight(double w, double h)
{
    if (h <= 0 || std::fabs(w / h) < 0.001) return;
    m_Mixer.SetRoom(w / h, std::max(1.0, std::trunc(std::sqrt(w * w + h * h))));
}

// Call this after either format changes and before the first block of a stream. Calling it
// mid-stream drops the carried phase and history, so the next block is treated as a start.
void CPcmConvert::Prepare()
{
    std::memset(m_LastSample, 0, sizeof(m_LastSample));
    std::memset(m_Phase, 0, sizeof(m_Phase));
    std::memset(m_FirHistory, 0, sizeof(m_FirHistory));

    const uint32_t inRate = m_InputFormat.nSamplesPerSec;
    const uint32_t outRate = m_OutputFormat.nSamplesPerSec;
    m_FirReady = false;
    // Only raising the rate needs this filter: interpolation leaves images above half the input
    // rate, which is the frequency passed to the design. The last argument grows with the rounded
    // ratio: 8000 to 48000 Hz gives r = 6, k = 3 and 15; ratios that round to 2 or less give 5.
    if (outRate > inRate && inRate > 0) {
        const int16_t r = static_cast<int16_t>(std::trunc(static_cast<double>(outRate) / inRate + 0.5));
        const double k = std::max(1.0, r * 0.5);
        try {
            FirDesign design(kFirTaps);
            DesignLowPassFIR(design, inRate * 0.5, outRate, 5.0 * k);
            std::copy(design.m_Coefficients, design.m_Coefficients + kFirTaps, m_FirCoefficients);
            m_FirReady = true;
        } catch (...) {
            // A failed design is not fatal: ResampleChannel checks the flag and leaves the
            // interpolated samples unsmoothed.
            m_FirReady = false;
        }
    }

    const int inChannels = m_InputFormat.nChannels;
    const int outChannels = m_OutputFormat.nChannels;
    // A one-channel layout is the front-left speaker under mask 3 on both sides of the mixer, so
    // mono passes through at its own level.
    const int outMask = (outChannels == 1 && m_OutputMask == 1) ? 3 : m_OutputMask;
    m_Mixer.SetInputLayout(static_cast<uint32_t>(m_InputMask), inChannels);
    m_Mixer.SetOutputLayout(static_cast<uint32_t>(outMask), outChannels);
    // The mixer must know the rate at the point where it runs: mixing down happens before
    // resampling, at the input rate, and other mixing after it, at the output rate.
    m_Mixer.Setup(static_cast<int>(outChannels < inChannels ? inRate : outRate));

    for (auto& r : m_Resample)
        if (r) r->Reset();
    // These are built for one pair of rates, so they are discarded and ResampleChannel builds new
    // ones. The high-quality ones receive the rates on every call and only need a reset.
    for (auto& r : m_Poly) r.reset();

    const int inBits = m_InputFormat.wBitsPerSample;
    const int outBits = m_OutputFormat.wBitsPerSample;
    if (outBits != inBits) {
        // Widening is the first stage and sees the input's channels and rate; narrowing is the
        // last and sees the output's. Going from 6 channels at 96000 Hz and 24 bits to stereo at
        // 44100 Hz and 16 bits, the dither is set for 2 channels at 44100 Hz.
        const bool first = outBits > inBits;
        m_Dither.SetChannels(first ? inChannels : outChannels);
        m_Dither.SetSampleRate(static_cast<int>(first ? inRate : outRate));
        m_Dither.SetInputBits(inBits);
        m_Dither.SetOutputBits(outBits);
        m_Dither.Reset();
    }
}

// Scales by the ratio of byte rates, then drops a partial output frame. From 44100 to 48000 Hz in
// 16-bit stereo, 1002 bytes scale to 1091 and are cut to 1088. It is an estimate that ignores
// carried phase and samples held in a resampler.
int CPcmConvert::GetOutputSize(int length) const
{
    const DWORD inRate = m_InputFormat.nAvgBytesPerSec;
    const DWORD outRate = m_OutputFormat.nAvgBytesPerSec;
    if (inRate == outRate) return length;
    int r = MulDiv(length, static_cast<int>(outRate), static_cast<int>(inRate));
    const int align = m_OutputFormat.nBlockAlign;
    if (align > 0 && r > 0) r -= r % align;
    return r;
}

int64_t CPcmConvert::Requantize(const uint8_t* block, uint8_t** output, int64_t bytes)
{
    *output = nullptr;
    return m_Dither.Process(block, output, bytes);
}

int64_t CPcmConvert::Convert(const uint8_t* input, uint8_t** output, int64_t length, int64_t* outputLength)
{
    *output = const_cast<uint8_t*>(input);
    if (length <= 0) {
        if (outputLength) *outputLength = 0;
        return 0;
    }
    const int inBits = m_InputFormat.wBitsPerSample;
    const int outBits = m_OutputFormat.wBitsPerSample;
    const int inChannels = m_InputFormat.nChannels;
    const int outChannels = m_OutputFormat.nChannels;
    const int sampleBytes = std::max(1, (inBits + 7) / 8);
    // Rounds to whole samples, not whole frames: 1003 bytes of 16-bit stereo give 1002. Keeping
    // blocks aligned to frames is up to the caller.
    const int64_t consumed = length - length % sampleBytes;

    uint8_t* current = const_cast<uint8_t*>(input);
    int64_t bytes = consumed;
    int bits = inBits;
    int channels = inChannels;
    bool failed = false;  // a stage could not allocate its output
    // Takes over a stage's result and frees the one before it, except when that is the caller's
    // input or the stage returned the same block. The failure test needs the old byte count, so it
    // comes before the update; a null result for zero bytes is no failure.
    auto advance = [&](uint8_t* next, int64_t n) {
        if (!next && bytes > 0) failed = true;
        if (current != input && current != next) std::free(current);
        current = next;
        bytes = n;
    };

    // Widening first lets mixing and resampling work at the larger sample size. Sizes that are not
    // whole bytes are converted here too, because the later stages address samples by whole bytes.
    if (outBits > bits || inBits % 8 != 0) {
        uint8_t* next = nullptr;
        const int64_t n = Requantize(current, &next, bytes);
        advance(next, n);
        bits = outBits;
    }
    // Mixing down early leaves fewer channels to resample: 6 to 2 runs two resampling passes
    // instead of six.
    const bool mixFirst = outChannels < channels;
    if (mixFirst) {
        uint8_t* next = nullptr;
        const int64_t n = m_Mixer.Mix(current, &next, bytes, bits);
        advance(next, n);
        channels = outChannels;
    }
    if (m_OutputFormat.nSamplesPerSec != m_InputFormat.nSamplesPerSec) {
        uint8_t* next = nullptr;
        const int64_t n = Resample(current, &next, bytes, channels, bits);
        advance(next, n);
    }
    if (!failed) bytes = LateStages(input, current, bytes, bits, mixFirst);
    if (failed || bytes < 0) {
        if (current && current != input) std::free(current);
        *output = nullptr;
        if (outputLength) *outputLength = 0;
        return -1;
    }
    *output = current;
    if (outputLength) *outputLength = bytes;
    return consumed;
}

// Ownership travels through current: on return it holds the latest block, and after -1 the caller
// still has to free it. The input pointer marks the one block that must not be freed; Flush passes
// null because it owns its block.
int64_t CPcmConvert::LateStages(const uint8_t* input, uint8_t*& current, int64_t bytes, int bits, bool mixFirst)
{
    bool failed = false;
    auto advance = [&](uint8_t* next, int64_t n) {
        if (!next && bytes > 0) failed = true;
        if (current != input && current != next) std::free(current);
        current = next;
        bytes = n;
    };
    // Runs even when the channel counts match, since the mixer also applies level presets, delays
    // and reverberation.
    if (!mixFirst) {
        uint8_t* next = nullptr;
        const int64_t n = m_Mixer.Mix(current, &next, bytes, bits);
        advance(next, n);
    }
    if (m_OutputFormat.wBitsPerSample != bits) {
        uint8_t* next = nullptr;
        const int64_t n = Requantize(current, &next, bytes);
        advance(next, n);
    }
    return failed ? -1 : bytes;
}

int64_t CPcmConvert::Flush(uint8_t** output)
{
    *output = nullptr;
    // Only the polyphase path has outputs to collect here, so every other setup ends at once.
    if (m_HighQuality || !m_Polyphase || m_OutputFormat.nSamplesPerSec == m_InputFormat.nSamplesPerSec) return 0;
    const int inBits = m_InputFormat.wBitsPerSample, outBits = m_OutputFormat.wBitsPerSample;
    const bool mixFirst = m_OutputFormat.nChannels < m_InputFormat.nChannels;
    // Sample size and channel count must equal what Convert had when it reached the resampler, or
    // the flushed samples would be laid out wrongly for LateStages.
    const int bits = (outBits > inBits || inBits % 8 != 0) ? outBits : inBits;
    const int channels = mixFirst ? m_OutputFormat.nChannels : m_InputFormat.nChannels;
    const int bps = bits / 8;
    int64_t most = 0;
    for (int c = 0; c < channels; ++c)
        if (m_Poly[c]) most = std::max(most, m_Poly[c]->MaxFlushSamples());
    if (most == 0 || bps <= 0) return 0;
    std::vector<uint8_t> one(static_cast<size_t>(most * bps));
    uint8_t* block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(most * bps * channels), 1));
    if (!block) return 0;
    int64_t frames = most;
    for (int c = 0; c < channels; ++c) {
        const int64_t n = m_Poly[c] ? m_Poly[c]->Flush(one.data(), bits) / bps : 0;
        // The channel with the fewest samples sets the length, so no frame goes out with a channel
        // missing.
        frames = std::min(frames, n);
        for (int64_t f = 0; f < n && f < most; ++f)
            std::memcpy(block + (f * channels + c) * bps, &one[static_cast<size_t>(f * bps)], static_cast<size_t>(bps));
    }
    uint8_t* current = block;
    const int64_t bytes = LateStages(nullptr, current, frames * channels * bps, bits, mixFirst);
    if (bytes < 0) {
        std::free(current);
        return 0;
    }
    *output = current;
    return bytes;
}

// Splits the block into channels, converts each with its own state and interleaves the results
// again. Mono skips the split and is converted straight into the output block.
int64_t CPcmConvert::Resample(const uint8_t* block, uint8_t** output, int64_t bytes, int channels, int bits)
{
    const double inRate = m_InputFormat.nSamplesPerSec;
    const double outRate = m_OutputFormat.nSamplesPerSec;
    const int bps = bits / 8;
    if (bps <= 0 || channels <= 0 || inRate <= 0) {
        *output = nullptr;
        return 0;
    }
    // Counts bytes, with 4096 spare for resamplers that return more than the plain ratio: 4096
    // bytes from 44100 to 48000 Hz reserve 4458 + 4096.
    const int64_t capacity = static_cast<int64_t>(std::llround(outRate * bytes / inRate)) + 4096;
    uint8_t* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
    *output = out;
    if (!out) return 0;
    if (channels == 1) return ResampleChannel(block, out, bytes, 0, bits);

    const int64_t perChannel = bytes / channels;
    const int64_t frames = perChannel / bps;
    std::vector<uint8_t> gathered(static_cast<size_t>(perChannel) + 16);
    std::vector<uint8_t> converted(
        static_cast<size_t>(std::trunc(std::trunc(outRate / inRate * bytes + 0.5) / channels)) + 1024);
    int64_t produced = 0;
    for (int c = 0; c < channels; ++c) {
        for (int64_t f = 0; f < frames; ++f)
            std::memcpy(&gathered[static_cast<size_t>(f * bps)], block + (f * channels + c) * bps,
                        static_cast<size_t>(bps));
        produced = ResampleChannel(gathered.data(), converted.data(), frames * bps, c, bits);
        // Bounds the copy by the frames that fit, so an unexpectedly long channel cannot write
        // past the block.
        const int64_t outFrames = std::min<int64_t>(produced / bps, (capacity / bps) / channels);
        for (int64_t f = 0; f < outFrames; ++f)
            std::memcpy(out + (f * channels + c) * bps, &converted[static_cast<size_t>(f * bps)],
                        static_cast<size_t>(bps));
    }
    // Uses the last channel's byte count for all, which relies on every channel producing the same
    // amount. That holds while all of them are fed equal lengths from the same starting state.
    return channels * produced;
}

// High quality wins over polyphase, and the interpolators are the fallback. Resampler objects are
// made on first use, one per channel, because each carries its own channel's stream. Returns
// bytes, or 0 for an unsupported channel or sample size.
int64_t CPcmConvert::ResampleChannel(const uint8_t* input, uint8_t* output, int64_t bytes, int channel, int bits)
{
    if (channel < 0 || channel >= kMaxChannels || bits % 8 != 0 || bits < 8 || bits > 32) return 0;
    const int bps = bits / 8;
    const int64_t n = bytes / bps;
    if (m_HighQuality) {
        if (!m_Resample[channel]) m_Resample[channel] = std::make_unique<CAudioResample>();
        return m_Resample[channel]->Process(input, output, n, m_InputFormat.nSamplesPerSec,
                                            m_OutputFormat.nSamplesPerSec, bits);
    }
    if (m_Polyphase) {
        if (!m_Poly[channel]) {
            // Copies of the packed header fields: a reference may not bind to them.
            const uint32_t inRate = m_InputFormat.nSamplesPerSec, outRate = m_OutputFormat.nSamplesPerSec;
            m_Poly[channel] = std::make_unique<CPolyphaseResample>(inRate, outRate);
        }
        return m_Poly[channel]->Process(input, output, n, bits);
    }
    // The interpolators read whole samples: a block behind a header may start unaligned.
    std::vector<uint8_t> aligned;
    if (bits >= 16 && reinterpret_cast<uintptr_t>(input) % bps != 0) {
        aligned.assign(input, input + n * bps);
        input = aligned.data();
    }
    int64_t count = 0;
    switch (bits) {
    case 8: count = Interpolate8(input, output, n, channel); break;
    case 16:
        count = Interpolate16(reinterpret_cast<const int16_t*>(input), reinterpret_cast<int16_t*>(output), n, channel);
        break;
    case 24: count = Interpolate24(input, output, n, channel); break;
    case 32:
        count = Interpolate32(reinterpret_cast<const int32_t*>(input), reinterpret_cast<int32_t*>(output), n, channel);
        break;
    default: return 0;
    }
    const int64_t produced = count * bps;
    // The filter is designed only for a rising rate and works on 16-bit samples, so other sizes
    // leave the interpolators unsmoothed.
    if (m_FirReady && bits == 16) SmoothAndLimit(reinterpret_cast<int16_t*>(output), produced, channel);
    return produced;
}

// Linear interpolation that continues across blocks. Time zero is the previous block's last
// sample, or the first sample at stream start, which a phase of 0 marks; g shifts the input times
// accordingly. Doubling the rate with blocks of 4: the first gives 7 outputs, at 0 to 3 input
// periods, and leaves a phase of half a period; the next gives 8, the first halfway between the
// saved sample and in[0].
int64_t CPcmConvert::Interpolate16(const int16_t* in, int16_t* out, int64_t n, int channel)
{
    if (n <= 0) return 0;
    const double Tin = 1.0 / m_InputFormat.nSamplesPerSec;
    const double Tout = 1.0 / m_OutputFormat.nSamplesPerSec;
    const double Rout = m_OutputFormat.nSamplesPerSec;
    double& p = m_Phase[channel];
    int32_t& L = m_LastSample[channel];
    const int g = p == 0 ? 0 : 1;
    const double h = (g + n - 1) * Tin;
    const int64_t count = std::max<int64_t>(static_cast<int64_t>(std::trunc(Rout * (h - p) + kTimeSlack)) + 1, 0);
    int64_t k = 0;
    int64_t j = 0;
    for (; j < count; ++j) {
        const double E = j * Tout + p;
        while (k < n && (k + g) * Tin + kTimeSlack * Tin < E) ++k;
        if (k >= n) break;
        double v;
        // With k at 0 the left neighbour is the saved sample. At stream start the weight comes out
        // as exactly 1, so the first output is in[0] and the zeroed saved sample has no effect.
        if (k > 0)
            v = in[k - 1] + (E - (k + g - 1) * Tin) * (in[k] - in[k - 1]) / Tin;
        else
            v = L + (E - (g - 1) * Tin) * (in[0] - L) / Tin;
        out[j] = Limit<int16_t>(v * 0.999, -32767.0, 32767.0);
    }
    L = in[n - 1];
    // Moves the next output's time onto the new origin, the last sample of this block. h must
    // still be this block's value.
    p = p + count * Tout - h;
    // Fills outputs the main loop left when rounding put them past the last sample, by continuing
    // the parabola through the last three: 1, 4, 9 gives 1 - 12 + 27 = 16.
    for (; j < count; ++j) {
        const double v = j >= 3 ? out[j - 3] - 3.0 * out[j - 2] + 3.0 * out[j - 1] : (j > 0 ? out[j - 1] : in[n - 1]);
        out[j] = Limit<int16_t>(v, -32768.0, 32767.0);
    }
    return count;
}

// Treats each block on its own: the first output is the first input, and the count is n times the
// rate ratio, rounded. Doubling 4 samples gives 8 outputs; seven lie within the input and the
// eighth, at 3.5 periods, is extrapolated.
template <typename T>
int64_t CPcmConvert::InterpolateBlock(const T* in, T* out, int64_t n)
{
    const double Tin = 1.0 / m_InputFormat.nSamplesPerSec;
    const double Tout = 1.0 / m_OutputFormat.nSamplesPerSec;
    const int64_t count = static_cast<int64_t>(std::trunc(n * Tin / Tout + 0.5));
    if (n <= 0 || count <= 0) return 0;
    const double lo = std::is_same_v<T, uint8_t> ? 0.0 : -2147483648.0;
    const double hi = std::is_same_v<T, uint8_t> ? 255.0 : 2147483647.0;
    out[0] = in[0];
    int64_t i = 1;
    int64_t j = 1;
    for (; j < count; ++j) {
        const double t = j * Tout;
        while (i < n && i * Tin + kTimeSlack * Tin < t) ++i;
        if (i >= n) break;
        const double a = in[i - 1], b = in[i];
        out[j] = Limit<T>(a + (b - a) * (t - (i - 1) * Tin) / Tin, lo, hi);
    }
    for (; j < count; ++j) {
        const double v = j >= 3 ? 1.0 * out[j - 3] - 3.0 * out[j - 2] + 3.0 * out[j - 1] : out[j - 1];
        out[j] = Limit<T>(v, lo, hi);
    }
    return count;
}

// The channel is unused because no state is carried from block to block.
int64_t CPcmConvert::Interpolate32(const int32_t* in, int32_t* out, int64_t n, int)
{
    return InterpolateBlock(in, out, n);
}

int64_t CPcmConvert::Interpolate8(const uint8_t* in, uint8_t* out, int64_t n, int)
{
    return InterpolateBlock(in, out, n);
}

int64_t CPcmConvert::Interpolate24(const uint8_t* in, uint8_t* out, int64_t n, int channel)
{
    if (n <= 0) return 0;
    std::vector<int32_t> wide(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        wide[static_cast<size_t>(i)] = PcmSample<24>(in + 3 * i);
    }
    const double ratio = static_cast<double>(m_OutputFormat.nSamplesPerSec) / m_InputFormat.nSamplesPerSec;
    // The interpolator works out its count by a different sequence of divisions, which may round
    // differently; the 4 spare entries absorb that.
    std::vector<int32_t> result(static_cast<size_t>(std::trunc(n * ratio + 0.5)) + 4);
    const int64_t count = Interpolate32(wide.data(), result.data(), n, channel);
    for (int64_t i = 0; i < count; ++i) {
        PutPcmSample<24>(out + 3 * i, result[static_cast<size_t>(i)]);
    }
    return count;
}

// Filters in place, using history so that block joins are seamless. Blocks under 25 samples are
// left as they are and do not enter the history.
void CPcmConvert::SmoothAndLimit(int16_t* block, int64_t bytes, int channel)
{
    if (bytes < 50) return;
    const int64_t n = bytes / 2;
    double* history = m_FirHistory[channel];
    std::vector<double> x(static_cast<size_t>(kFirTaps + n));
    std::copy(history, history + kFirTaps, x.begin());
    for (int64_t i = 0; i < n; ++i) x[static_cast<size_t>(kFirTaps + i)] = block[i];
    std::vector<double> y(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        double s = 0;
        // The 50 saved samples in front make the look-back valid from the first output: at i = 0
        // the loop reads x[50] down to x[1].
        const double* xi = x.data() + kFirTaps + i;
        for (int j = 0; j < kFirTaps; ++j) s += m_FirCoefficients[j] * xi[-j];
        y[static_cast<size_t>(i)] = s;
    }
    // Saves unfiltered inputs, taken from x because it still holds the older ones: after a block
    // of 30 samples, 20 earlier ones remain in the history.
    std::copy(x.end() - kFirTaps, x.end(), history);
    double peak = 0;
    for (int64_t i = 0; i + 2 < n; ++i) peak = std::max(peak, std::fabs(y[static_cast<size_t>(i)]));
    const double L = 32767.0 * 0.999;
    // Lowers the whole block instead of clipping its peaks, and never raises it: a peak of 40000
    // gives a scale of about 0.818. The factor is worked out anew for each block and channel.
    const double scale = peak > L ? L / peak : 1.0;
    for (int64_t i = 0; i < n; ++i) block[i] = Limit<int16_t>(y[static_cast<size_t>(i)] * scale, -32768.0, 32767.0);
}

}  // namespace PCM_CODEC
