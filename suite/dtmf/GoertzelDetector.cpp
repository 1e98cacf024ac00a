/*
 * Finds DTMF symbols in a stream of mono samples. Feed collects samples into half-overlapping
 * frames, Classify names the symbol of a frame or gives -1, and Decide reports a symbol once it
 * has lasted enough frames in a row. Start must come before Feed, since it sets the frame size,
 * filter coefficients and thresholds. Leftover samples and the current count live in members, so
 * the sizes of the fed pieces do not matter.
 */
#include "suite/dtmf/GoertzelDetector.h"

#include "suite/dtmf/DtmfTones.h"

#include <algorithm>
#include <cmath>

namespace suitedtmf {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Frequencies are told apart to about 1 / 0.0256 = 39 Hz, finer than the 73 Hz between the two
// lowest rows. At 8000 Hz a frame has 205 samples.
constexpr double kFrameSeconds = 0.0256;
// Quality 1, 2, 3: tone share of the frame energy, purity ratio, twist ratio (energies).
constexpr double kShare[3] = {0.45, 0.6, 0.75};
// How many times stronger the best row or column must be than the runner-up in its group; a higher
// quality asks for more.
constexpr double kPurity[3] = {2.5, 4.0, 6.3};
// How far row and column energy may differ; a higher quality allows less.
constexpr double kTwist[3] = {10.0, 6.3, 4.0};
// A frame quieter than -50 dB of full scale holds no tone.
constexpr double kMinLevelDb = -50.0;

}  // namespace

void CGoertzelDetector::Start(int rate, double fullScale, const DetectorSettings& settings,
                              std::function<void(int)> onSymbol)
{
    m_Rate = std::max(rate, 1);
    m_FrameLength = std::max<size_t>(16, size_t(std::lround(m_Rate * kFrameSeconds)));
    m_Hop = m_FrameLength / 2;
    const int q = std::clamp(settings.quality, 1, 3) - 1;
    m_MinShare = kShare[q];
    m_Purity = kPurity[q];
    m_Twist = kTwist[q];
    const double level = fullScale * std::pow(10.0, kMinLevelDb / 20.0);
    // The mean square of a sine at that level, so Classify can compare it with a frame's mean
    // energy.
    m_MinLevel = level * level / 2.0;
    // Frames whose span covers the minimum duration: the first spans a whole frame, each next one hop.
    const double tone = std::max(settings.minToneMs, 1) / 1000.0 * m_Rate;
    // At 8000 Hz and 40 ms the tone has 320 samples, the frame 205 and the hop 102: (320 - 205) /
    // 102 rounds up to 2, plus 1 gives 3 frames. A tone shorter than a frame still needs one.
    m_MinFrames = std::max(1, int(std::ceil((tone - double(m_FrameLength)) / double(m_Hop))) + 1);
    for (size_t k = 0; k < 4; ++k) {
        m_Coef[k] = 2.0 * std::cos(kTwoPi * kRowHz[k] / m_Rate);
        m_Coef[4 + k] = 2.0 * std::cos(kTwoPi * kColumnHz[k] / m_Rate);
    }
    m_Window.clear();
    m_Window.reserve(m_FrameLength);
    m_Current = -1;
    m_Run = 0;
    m_Reported = false;
    m_OnSymbol = std::move(onSymbol);
}

void CGoertzelDetector::Feed(const double* x, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        m_Window.push_back(x[i]);
        if (m_Window.size() == m_FrameLength) {
            AnalyseFrame();
            // Keeping the later part makes the next frame overlap this one, so a tone that begins
            // inside one frame can fill a following one better.
            m_Window.erase(m_Window.begin(), m_Window.begin() + long(m_Hop));
        }
    }
}

// Drops the unfinished frame without reporting anything; coefficients, thresholds and callback
// stay.
void CGoertzelDetector::Finish()
{
    m_Window.clear();
    m_Current = -1;
    m_Run = 0;
    m_Reported = false;
}

void CGoertzelDetector::AnalyseFrame() { Decide(Classify()); }

int CGoertzelDetector::Classify() const
{
    const size_t N = m_Window.size();
    double total = 0;
    for (double v : m_Window) total += v * v;
    if (total / double(N) < m_MinLevel) return -1;
    // Energy of each frequency as the energy of a sine of the magnitude Goertzel finds.
    double energy[8];
    for (int k = 0; k < 8; ++k) {
        double s1 = 0, s2 = 0;
        const double c = m_Coef[k];
        for (double v : m_Window) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        // For a sine this scaling gives its sum of squares over the frame, the same measure as
        // total, so the share test below compares like with like.
        energy[k] = 2.0 * power / double(N);
    }
    auto strongest = [&](int from, int* index, double* second) {
        *index = from;
        for (int k = from + 1; k < from + 4; ++k)
            if (energy[k] > energy[*index]) *index = k;
        *second = 0;
        for (int k = from; k < from + 4; ++k)
            if (k != *index) *second = std::max(*second, energy[k]);
    };
    int row = 0, column = 0;
    double rowSecond = 0, columnSecond = 0;
    strongest(0, &row, &rowSecond);
    strongest(4, &column, &columnSecond);
    const double r = energy[row], c = energy[column];
    // Without energy in both groups the ratio tests below would mean nothing.
    if (r <= 0 || c <= 0) return -1;
    if (r < m_Purity * rowSecond || c < m_Purity * columnSecond) return -1;
    if (r > m_Twist * c || c > m_Twist * r) return -1;
    if (r + c < m_MinShare * total) return -1;
    // Columns occupy entries 4 to 7, so 4 is taken off to get the keypad column.
    return SymbolAt(row, column - 4);
}

void CGoertzelDetector::Decide(int symbol)
{
    // A frame of another symbol or of none ends the run. A held key is thus reported once, and
    // pressing it again counts only after such a frame.
    if (symbol != m_Current) {
        m_Current = symbol;
        m_Run = 0;
        m_Reported = false;
    }
    if (symbol < 0) return;
    ++m_Run;
    if (!m_Reported && m_Run >= m_MinFrames) {
        m_Reported = true;
        if (m_OnSymbol) m_OnSymbol(symbol);
    }
}

}  // namespace suitedtmf
