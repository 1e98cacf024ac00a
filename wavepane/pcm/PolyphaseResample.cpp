/*
 * Converts one channel between sample rates by weighing a window of inputs with a precomputed
 * table of filter taps. The constructor reduces the rate ratio, sizes the window and builds the
 * table. Process then appends inputs to m_History and lets Produce emit the outputs whose window
 * is full, while Flush runs the same loop with zeros in place of the inputs that never came.
 * m_History, m_Base and the two counters carry over between blocks, so Flush belongs after the
 * last Process, and Reset before the next stream.
 */
#include "wavepane/pcm/PolyphaseResample.h"

#include "wavepane/pcm/SampleIo.h"

#include <cmath>
#include <numeric>

namespace PCM_CODEC {

namespace {

constexpr double kBeta = 12.0;
constexpr double kPassShare = 0.95;

double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        // Terms grow until k passes x / 2 and then shrink; the loop ends once a term no longer
        // changes the sum at double precision.
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// The sample of `bits` as a value of the 16-bit scale's units (any size keeps its full value).
inline float Get(const uint8_t* p, int bits) { return float(CSampleIo::Read(p, bits)); }

}  // namespace

CPolyphaseResample::CPolyphaseResample(uint32_t inputRate, uint32_t outputRate)
{
    // 44100 to 48000 has g = 300, giving m_Up = 160 and m_Down = 147.
    const uint64_t g = std::gcd<uint64_t>(inputRate, outputRate);
    m_Up = outputRate / g;
    m_Down = inputRate / g;
    // Halving the rate gives ratio 0.5: the cutoff falls to 0.2375 and m_Half doubles to 80.
    const double ratio = std::min(1.0, double(outputRate) / double(inputRate));
    m_Cutoff = 0.5 * ratio * kPassShare;
    m_Half = int(std::ceil(kZeroCrossings / ratio));
    m_Phases = std::min<uint64_t>(m_Up, kMaxPhases);
    BuildTable();
    Reset();
}

void CPolyphaseResample::BuildTable()
{
    const int taps = 2 * m_Half;
    // The extra row, at frac = 1, gives the last phase a neighbour to interpolate towards.
    m_Table.assign(size_t((m_Phases + 1) * uint64_t(taps)), 0.0f);
    const double norm = BesselI0(kBeta);
    for (uint64_t p = 0; p <= m_Phases; ++p) {
        const double frac = double(p) / double(m_Phases);
        for (int k = 0; k < taps; ++k) {
            // Tap k weighs input (i - m_Half + 1 + k) for an output at i + frac.
            const double tau = frac - double(k - m_Half + 1);
            const double x = 2 * m_Cutoff * tau;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double r = tau / double(m_Half);
            const double w = std::fabs(r) >= 1 ? 0.0 : BesselI0(kBeta * std::sqrt(1 - r * r)) / norm;
            m_Table[size_t(p * uint64_t(taps) + uint64_t(k))] = float(2 * m_Cutoff * sinc * w);
        }
    }
}

void CPolyphaseResample::Reset()
{
    // These zeros stand for the inputs before input 0, which the first windows reach back to.
    m_History.assign(size_t(m_Half - 1), 0.0f);
    m_Base = 0;
    m_Inputs = m_Outputs = 0;
}

int64_t CPolyphaseResample::MaxFlushSamples() const { return int64_t((uint64_t(m_Half) + 2) * m_Up / m_Down + 2); }

int64_t CPolyphaseResample::Produce(uint8_t* output, int bits, bool flushing)
{
    const int taps = 2 * m_Half;
    const int bytes = bits / 8;
    // Rounds to the nearest count: 100 inputs at 160 / 147 give (16000 + 73) / 147 = 109.
    const uint64_t due = flushing ? (m_Inputs * m_Up + m_Down / 2) / m_Down : UINT64_MAX;
    int64_t written = 0;
    for (;;) {
        if (m_Outputs >= due) break;
        const uint64_t num = m_Outputs * m_Down;
        const uint64_t i = num / m_Up;  // input index at or before the output
        const uint64_t rem = num % m_Up;
        // The window reaches input i + m_Half; at the end of the stream zeros stand there.
        if (i + uint64_t(m_Half) >= m_Base + m_History.size() - uint64_t(m_Half - 1)) {
            if (!flushing) break;
            m_History.push_back(0.0f);
            continue;
        }
        // x[0] is input i - m_Half + 1, the one BuildTable gave tap 0.
        const float* x = m_History.data() + (i - m_Base);
        double acc;
        if (m_Phases == m_Up) {
            const float* h = m_Table.data() + rem * uint64_t(taps);
            float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
            int k = 0;
            for (; k + 4 <= taps; k += 4) {
                a0 += x[k] * h[k];
                a1 += x[k + 1] * h[k + 1];
                a2 += x[k + 2] * h[k + 2];
                a3 += x[k + 3] * h[k + 3];
            }
            for (; k < taps; ++k) a0 += x[k] * h[k];
            acc = double(a0) + double(a1) + double(a2) + double(a3);
        } else {
            // The fraction falls between two rows: with m_Up = 48000 and rem = 100, pos is 4.27,
            // so rows 4 and 5 are mixed with f = 0.27.
            const double pos = double(rem) / double(m_Up) * double(m_Phases);
            const uint64_t p = std::min<uint64_t>(uint64_t(pos), m_Phases - 1);
            const float f = float(pos - double(p));
            const float* h0 = m_Table.data() + p * uint64_t(taps);
            const float* h1 = h0 + taps;
            float a = 0, b = 0;
            for (int k = 0; k < taps; ++k) {
                a += x[k] * h0[k];
                b += x[k] * h1[k];
            }
            acc = double(a) + double(f) * (double(b) - double(a));
        }
        // Write truncates toward zero, so 8 and 16 bits are rounded first; otherwise 2.7 would
        // become 2.
        CSampleIo::Write(output + written * bytes, bits, bits == 16 || bits == 8 ? std::nearbyint(acc) : acc);
        ++written;
        ++m_Outputs;
    }
    // Keep only the inputs that later windows can still reach.
    const uint64_t next = (m_Outputs * m_Down) / m_Up;
    // The next window starts at input next - m_Half + 1, so m_Base must not pass next.
    if (next > m_Base + uint64_t(m_Half)) {
        const uint64_t drop = next - m_Base - uint64_t(m_Half);
        if (drop < m_History.size()) {
            m_History.erase(m_History.begin(), m_History.begin() + long(drop));
            m_Base += drop;
        }
    }
    return written * bytes;
}

int64_t CPolyphaseResample::Process(const uint8_t* input, uint8_t* output, int64_t count, int bits)
{
    if (count <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return 0;
    const int bytes = bits / 8;
    const size_t at = m_History.size();
    m_History.resize(at + size_t(count));
    for (int64_t i = 0; i < count; ++i) m_History[at + size_t(i)] = Get(input + i * bytes, bits);
    m_Inputs += uint64_t(count);
    return Produce(output, bits, false);
}

int64_t CPolyphaseResample::Flush(uint8_t* output, int bits)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    return Produce(output, bits, true);
}

}  // namespace PCM_CODEC
