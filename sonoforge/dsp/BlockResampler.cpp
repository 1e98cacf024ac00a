/*
 * Converts a stream between two sample rates in overlapping blocks. Setup picks the block sizes,
 * builds both windows and clears the stream state, so it has to succeed first. Process queues
 * input and runs FrameAt on each whole block, stepping half a block at a time; Finish pads the
 * queue with zeros and trims the output to the exact length. The stored tail links one frame to
 * the next, and the two running totals tell Finish how much is still owed.
 */
#include "sonoforge/dsp/BlockResampler.h"

#include <cmath>

#include "sonoforge/dsp/VectorOps.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRateCount = 14;
constexpr uint32_t kRates[kRateCount] = {6000,  8000,  11025, 12000, 16000, 22050,  24000,
                                         32000, 44100, 48000, 88200, 96000, 176400, 192000};

// Block lengths in samples whose ratio is that of the two rates: 44100 to 48000 uses 294 and 320,
// both 0.91875. Every length is even, so the half-block steps are exact.
struct Pair {
    int16_t in, out;
};

// Row: source rate, column: target rate (the order of kRates); {0, 0} on the diagonal.
// clang-format off
constexpr Pair kPairs[kRateCount][kRateCount] = {
    {{0, 0}, {60, 80}, {160, 294}, {64, 128}, {60, 160}, {80, 294}, {64, 256}, {60, 320},
     {120, 882}, {64, 512}, {60, 882}, {64, 1024}, {60, 1764}, {64, 2048}},
    {{80, 60}, {0, 0}, {640, 882}, {60, 90}, {64, 128}, {320, 882}, {60, 180}, {64, 256},
     {160, 882}, {60, 360}, {80, 882}, {60, 720}, {120, 2646}, {60, 1440}},
    {{294, 160}, {882, 640}, {0, 0}, {294, 320}, {882, 1280}, {64, 128}, {294, 640}, {882, 2560},
     {64, 256}, {294, 1280}, {64, 512}, {294, 2560}, {64, 1024}, {294, 5120}},
    {{128, 64}, {90, 60}, {320, 294}, {0, 0}, {60, 80}, {160, 294}, {64, 128}, {60, 160},
     {80, 294}, {64, 256}, {120, 882}, {64, 512}, {60, 882}, {64, 1024}},
    {{160, 60}, {128, 64}, {1280, 882}, {80, 60}, {0, 0}, {640, 882}, {60, 90}, {64, 128},
     {320, 882}, {60, 180}, {160, 882}, {60, 360}, {80, 882}, {60, 720}},
    {{294, 80}, {882, 320}, {128, 64}, {294, 160}, {882, 640}, {0, 0}, {294, 320}, {882, 1280},
     {64, 128}, {294, 640}, {64, 256}, {294, 1280}, {64, 512}, {294, 2560}},
    {{256, 64}, {180, 60}, {640, 294}, {128, 64}, {90, 60}, {320, 294}, {0, 0}, {60, 80},
     {160, 294}, {64, 128}, {80, 294}, {64, 256}, {120, 882}, {64, 512}},
    {{320, 60}, {256, 64}, {2560, 882}, {160, 60}, {128, 64}, {1280, 882}, {80, 60}, {0, 0},
     {640, 882}, {60, 90}, {320, 882}, {60, 180}, {160, 882}, {60, 360}},
    {{882, 120}, {882, 160}, {256, 64}, {294, 80}, {882, 320}, {128, 64}, {294, 160}, {882, 640},
     {0, 0}, {294, 320}, {64, 128}, {294, 640}, {64, 256}, {294, 1280}},
    {{512, 64}, {360, 60}, {1280, 294}, {256, 64}, {180, 60}, {640, 294}, {128, 64}, {90, 60},
     {320, 294}, {0, 0}, {160, 294}, {64, 128}, {80, 294}, {64, 256}},
    {{882, 60}, {882, 80}, {512, 64}, {882, 120}, {882, 160}, {256, 64}, {294, 80}, {882, 320},
     {128, 64}, {294, 160}, {0, 0}, {294, 320}, {64, 128}, {294, 640}},
    {{1024, 64}, {720, 60}, {2560, 294}, {512, 64}, {360, 60}, {1280, 294}, {256, 64}, {180, 60},
     {640, 294}, {128, 64}, {320, 294}, {0, 0}, {160, 294}, {64, 128}},
    {{1764, 60}, {2646, 120}, {1024, 64}, {882, 60}, {882, 80}, {512, 64}, {882, 120}, {882, 160},
     {256, 64}, {294, 80}, {128, 64}, {294, 160}, {0, 0}, {294, 320}},
    {{2048, 64}, {1440, 60}, {5120, 294}, {1024, 64}, {720, 60}, {2560, 294}, {512, 64},
     {360, 60}, {1280, 294}, {256, 64}, {640, 294}, {128, 64}, {320, 294}, {0, 0}},
};
// clang-format on

int RateIndex(uint32_t rate)
{
    for (int i = 0; i < kRateCount; ++i)
        if (kRates[i] == rate) return i;
    return -1;
}

}  // namespace

bool CBlockResampler::BlockSizes(uint32_t inputRate, uint32_t outputRate, int* inputSize, int* outputSize)
{
    // The position in kRates serves as row for the source and as column for the target, so
    // reordering the rates means reordering the table both ways.
    const int r = RateIndex(inputRate), c = RateIndex(outputRate);
    if (r < 0 || c < 0) return false;
    *inputSize = kPairs[r][c].in;
    *outputSize = kPairs[r][c].out;
    return true;
}

bool CBlockResampler::Setup(uint32_t inputRate, uint32_t outputRate)
{
    int ni = 0, no = 0;
    // Equal rates pass BlockSizes with zero sizes and are refused here, before anything is freed,
    // so a refused pair leaves the earlier setup in place.
    if (!BlockSizes(inputRate, outputRate, &ni, &no) || ni == 0) return false;
    m_Fft.FreeAll();
    m_Fft.m_InputRate = inputRate;
    m_Fft.m_OutputRate = outputRate;
    m_Fft.m_InputSize = ni;
    m_Fft.m_OutputSize = no;

    if (!m_Forward.Setup(ni) || !m_Inverse.Setup(no)) return false;

    double* wi = m_Fft.Allocate(kInWindow, ni);
    // The sine window is applied before the forward and again after the inverse transform. Half a
    // block apart the two weights are sin and cos of the same angle, so their squares add up to 1
    // in the overlap.
    for (int k = 0; k < ni; ++k) wi[k] = std::sin(kPi * k / ni);
    double* wo = m_Fft.Allocate(kOutWindow, no);
    for (int k = 0; k < no; ++k) wo[k] = std::sin(kPi * k / no);
    // Allocate zeroes the array, so the first frame is added to silence.
    m_Fft.Allocate(kTail, no / 2);
    m_Fft.Allocate(kCoefs, ni);
    m_Fft.Allocate(kSpectrum, no);
    m_Fft.Allocate(kBack, no);

    m_Pending.clear();
    m_TotalIn = 0;
    m_TotalOut = 0;
    return true;
}

// Turns ni input samples into no / 2 finished outputs, appended to out, and leaves the other half
// in the tail. Frames must therefore run in stream order, each ni / 2 samples after the last.
void CBlockResampler::FrameAt(const double* x, std::vector<double>& out)
{
    const int ni = m_Fft.m_InputSize, no = m_Fft.m_OutputSize;
    double* coefs = m_Fft.m_Work[kCoefs];
    double* spectrum = m_Fft.m_Work[kSpectrum];
    double* back = m_Fft.m_Work[kBack];
    double* tail = m_Fft.m_Work[kTail];

    const double* wi = m_Fft.m_Work[kInWindow];
    for (int k = 0; k < ni; ++k) coefs[k] = x[k] * wi[k];
    m_Forward.Transform(coefs);
    vec::Scale(coefs, 1.0 / ni, ni);

    // Cut or pad the spectrum to No coefficients, keeping both ends.
    if (ni < no) {
        // Going from 294 to 320, coefficients 0..146 stay, 147..172 become zero and 173..319 take
        // the old 147..293. The gap lies in the middle, where a Hartley spectrum has its highest
        // frequencies.
        for (int k = 0; k < ni / 2; ++k) spectrum[k] = coefs[k];
        for (int k = ni / 2; k < no - ni / 2; ++k) spectrum[k] = 0.0;
        for (int k = 0; k < ni / 2; ++k) spectrum[no - ni / 2 + k] = coefs[ni / 2 + k];
    } else {
        // Going from 320 to 294, the old 0..146 and 173..319 are kept and the 26 in the middle are
        // dropped, which removes frequencies the lower rate cannot hold.
        for (int k = 0; k < no / 2; ++k) spectrum[k] = coefs[k];
        for (int k = 0; k < no / 2; ++k) spectrum[no / 2 + k] = coefs[ni - no / 2 + k];
    }

    m_Inverse.Transform(spectrum);
    const double* wo = m_Fft.m_Work[kOutWindow];
    for (int k = 0; k < no; ++k) back[k] = spectrum[k] * wo[k];

    const size_t at = out.size();
    // Grow first and take the pointer afterwards, since resizing may move the storage.
    out.resize(at + no / 2);
    vec::Add(back, tail, out.data() + at, no / 2);
    // Saved only after the old tail has been added above; the next frame completes this half.
    for (int k = 0; k < no / 2; ++k) tail[k] = back[no / 2 + k];
    m_TotalOut += no / 2;
}

void CBlockResampler::Process(const double* x, int64_t count, std::vector<double>& out)
{
    const int ni = m_Fft.m_InputSize;
    if (ni == 0 || count <= 0) return;
    m_Pending.insert(m_Pending.end(), x, x + count);
    m_TotalIn += count;
    size_t start = 0;
    // With ni = 294 and 500 samples queued, frames start at 0 and 147; 206 samples remain, too few
    // for a third.
    while (m_Pending.size() - start >= static_cast<size_t>(ni)) {
        FrameAt(m_Pending.data() + start, out);
        start += ni / 2;
    }
    // Drops only what no later frame needs; the second half of the last frame stays queued as the
    // first half of the next.
    m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(start));
}

void CBlockResampler::Finish(std::vector<double>& out)
{
    const int ni = m_Fft.m_InputSize, no = m_Fft.m_OutputSize;
    if (ni == 0) return;
    // round(total * No / Ni), exact in integers.
    const int64_t target = (2 * m_TotalIn * no + ni) / (2 * static_cast<int64_t>(ni));
    // For 1000 inputs from 294 to 320 the target is 1088. Process has given 5 frames of 160, or
    // 800; two more here reach 1120, and the last 32 are cut off.
    const size_t first = out.size();
    const int64_t before = m_TotalOut;
    size_t start = 0;
    while (m_TotalOut < target) {
        // Each pass leaves the queue at least ni / 2 longer than the new start, so this unsigned
        // difference cannot wrap.
        if (m_Pending.size() - start < static_cast<size_t>(ni)) m_Pending.resize(start + ni, 0.0);
        FrameAt(m_Pending.data() + start, out);
        start += ni / 2;
    }
    // The last frame may reach past the target.
    const int64_t made = m_TotalOut - before;
    const int64_t keep = target - before;
    if (made > keep) out.resize(first + static_cast<size_t>(keep > 0 ? keep : 0));
    // Setting the total to the target makes a repeated Finish add nothing.
    m_TotalOut = target;
    m_Pending.clear();
}
