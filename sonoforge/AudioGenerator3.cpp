/*
 * Makes one block of audio per Process call. Process works out the block length, refuses what
 * can't be made, and has Generate fill a zeroed buffer: first the chosen signal, then modulation,
 * then fading, and last limiting and scaling to the sample size. The periodic signals, the
 * modulation and the fade keep their position in phase and counter members, so each block
 * continues where the one before it ended, until Init sets them back. Property changes take effect
 * at the next Process call.
 */
#include "sonoforge/AudioGenerator3.h"

#include "sonoforge/BaseFormat.h"
#include "sonoforge/dsp/GaussNoise.h"
#include "sonoforge/dsp/Random15.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

extern const char kRgs_AudioGenerator3[];

OBJECT_ENTRY_AUTO(CLSID_AudioGenerator3, CAudioGenerator3)

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

// 11-tap noise-shaping filters (symmetric) of Type 3 and Type 4.
constexpr double kTapsA[11] = {0.030687729675393,  0.078156374906057, 0.05746399250814,   -0.093026576817767,
                               -0.302221246572784, 0.597966038298461, -0.302221246572784, -0.093026576817767,
                               0.05746399250814,   0.078156374906057, 0.030687729675393};
constexpr double kTapsB[11] = {0.02907769600935,   -0.012991994464479, -0.096749495915696, -0.000611310642797,
                               0.315458328456533,  0.503989597326264,  0.315458328456533,  -0.000611310642797,
                               -0.096749495915696, -0.012991994464479, 0.02907769600935};

// Samples per block and per cycle from milliseconds at the rate, in 64 bits (limited to them).
int64_t SamplesOf(int64_t ms, uint32_t rate)
{
    // A 64-bit time multiplied by a 32-bit rate can exceed 64 bits, so the product is formed in
    // 128. The division drops the fraction: 15 ms at 44100 Hz is 661.5, which gives 661.
    const __int128 n = static_cast<__int128>(ms) * rate / 1000;
    return n > INT64_MAX ? INT64_MAX : static_cast<int64_t>(n);
}

}  // namespace

HRESULT CAudioGenerator3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioGenerator3, bRegister);
}

CAudioGenerator3::CAudioGenerator3()
{
    m_Header = baseformat::Default();
    m_SmoothTime = 10;
    m_SmoothEnabled = 0;
}

// Restarts the signal state only; type, levels, frequencies and format stay as set. The seed
// counts whole seconds, so two calls within the same second seed the noise alike.
STDMETHODIMP CAudioGenerator3::Init()
{
    CRandom15::Seed(uint32_t(std::time(nullptr)));
    m_Phase = 0;
    m_ModulationPhase = 0;
    m_FadeCounter = 0;
    m_SweepCounter = 0;
    m_WaveCounter = 0;
    return S_OK;
}

// Fills y with Gaussian noise times the level, run through the eleven taps if any are given. Each
// block has its own generator, seeded from the CRandom15 sequence that Init starts.
void CAudioGenerator3::Noise(double* y, int64_t n, const double* taps)
{
    CGaussNoise gauss;
    gauss.Seed(CRandom15::Next());
    const double level = m_Level;
    if (!taps) {
        for (int64_t i = 0; i < n; ++i) y[i] = gauss.Next() * level;
        return;
    }
    double history[11] = {};
    for (int64_t i = 0; i < n; ++i) {
        history[0] = gauss.Next();
        double sum = 0;
        for (int k = 0; k < 11; ++k) sum += history[k] * taps[k];
        y[i] = sum * level;
        // Shifted from the oldest end, so that each value is moved on before its slot is
        // overwritten.
        for (int k = 10; k >= 1; --k) history[k] = history[k - 1];
    }
}

// m_Phase is the phase at sample 0 and moves on by the block's length afterwards. For 1000 Hz at
// 48000 Hz a cycle is 48 samples, so a block of 36 adds 0.75 cycle, or 1.5 pi.
void CAudioGenerator3::Sine(double* y, int64_t n)
{
    const double R = m_Header.nSamplesPerSec, f = m_SignalFrequency;
    const double period = R / f;
    for (int64_t i = 0; i < n; ++i) y[i] = m_Level * std::sin(m_Phase + kTwoPi * double(i) / period);
    m_Phase = std::fmod(m_Phase + double(n) / R * kTwoPi * f, kTwoPi);
}

void CAudioGenerator3::Chirp(double* y, int64_t n)
{
    // A linear sweep from f0 to f1 over U samples, repeated; the phase runs on across blocks and
    // sweeps: sample c of a sweep has the phase p + 2 pi (f0 c / R + l c^2 / (2 R)), l the slope
    // per sample and p the phase at the sweep's start.
    const double R = m_Header.nSamplesPerSec;
    const double f0 = m_SignalFrequency, f1 = m_SignalFrequencyEnd;
    const int64_t U = std::max<int64_t>(1, SamplesOf(m_ChirpTime, m_Header.nSamplesPerSec));
    const double slope = (f1 - f0) / double(U);
    // The phase gained c samples into a sweep. From 1000 to 2000 Hz in 10 ms at 48000 Hz, U is 480
    // and phaseAt(480) is 10 cycles from f0 plus 5 from the slope: the mean of 1500 Hz over 10 ms.
    const auto phaseAt = [&](double c) { return kTwoPi * (f0 * c / R + slope * c * c / (2 * R)); };
    if (m_SweepCounter >= U) m_SweepCounter = 0;  // ChirpTime shortened since the last block
    for (int64_t i = 0; i < n; ++i) {
        y[i] = m_Level * std::sin(m_Phase + phaseAt(double(m_SweepCounter)));
        if (++m_SweepCounter >= U) {
            // The finished sweep's phase is added before the counter returns to 0, so the next
            // sweep starts without a jump. Within a sweep m_Phase stays put and the counter alone
            // marks the position.
            m_Phase = std::fmod(m_Phase + phaseAt(double(U)), kTwoPi);
            m_SweepCounter = 0;
        }
    }
}

// The period is cut to whole samples, so the pitch is approximate: 1000 Hz at 44100 Hz gives P =
// 44, about 1002.3 Hz, 22 samples high and 22 low. Process has made sure that P is at least 2; a P
// of 0 would make the remainder divide by zero.
void CAudioGenerator3::Square(double* y, int64_t n)
{
    const int64_t P = int64_t(double(m_Header.nSamplesPerSec) / m_SignalFrequency);
    const int64_t H = P / 2;
    for (int64_t i = 0; i < n; ++i) y[i] = (m_WaveCounter + i) % P < H ? m_Level : -m_Level;
    m_WaveCounter = int32_t((m_WaveCounter + n) % P);
}

void CAudioGenerator3::Triangle(double* y, int64_t n)
{
    // Starts at 0 and rises; step = L0 / E per half step.
    const int64_t P = int64_t(double(m_Header.nSamplesPerSec) / m_SignalFrequency);
    // Q moves the start to the middle of the rising half. With P = 48, E is 24 and Q is 12: h = 12
    // gives 0, h = 24 gives L0, h = 36 gives 0 on the way down, and h = 0 gives -L0.
    const int64_t E = P / 2, Q = P / 4;
    const double L0 = m_Level, step = L0 / double(E);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t h = (Q + m_WaveCounter + i) % P;
        y[i] = h < E ? step * double(2 * h) - L0 : step * double(2 * P - 2 * h) - L0;
    }
    m_WaveCounter = int32_t((m_WaveCounter + n) % P);
}

// Dividing by d + 1 holds the envelope's peak at 1, so modulation can lower the signal but not
// raise it. At d = 0.7 the factor runs between 1 and 0.3 / 1.7, about 0.18.
void CAudioGenerator3::Modulate(double* y, int64_t n)
{
    const double R = m_Header.nSamplesPerSec, fm = m_ModulationFrequency, d = m_ModulationDepth;
    const double period = R / fm;
    for (int64_t i = 0; i < n; ++i)
        y[i] *= (std::cos(m_ModulationPhase + kTwoPi * double(i) / period) * d + 1) / (d + 1);
    m_ModulationPhase = std::fmod(m_ModulationPhase + double(n) / R * kTwoPi * fm, kTwoPi);
}

// The signal already carries the level L0, so a factor of g / L0 brings it to the level g. With L0
// = 0.5, L1 = 0.1 and U = 4 the levels are 0.5, 0.4, 0.3, 0.2, 0.1, then 0.5 again.
void CAudioGenerator3::Fade(double* y, int64_t n)
{
    // The level falls (or rises) linearly from L0 to L1 over U + 1 samples, then starts again.
    const float L0 = m_Level, L1 = m_LevelEnd;
    // Leaving here also keeps the divisions by L0 below from dividing by zero.
    if (L0 == 0.0f) return;  // every signal is silent at level 0
    const int64_t U = std::max<int64_t>(1, SamplesOf(m_FadingTime, m_Header.nSamplesPerSec));
    const float slope = (L1 - L0) / float(U);
    int64_t restart = -1, K = 0;
    for (int64_t i = 0; i < n; ++i) {
        const float g = L0 + slope * float(m_FadeCounter);
        y[i] *= g / L0;
        if (++m_FadeCounter > U) {
            m_FadeCounter = 0;
            // The restart at i + 1: its first K samples, as they would be had the level stayed.
            if (m_SmoothEnabled && i + 1 < n) {
                restart = i + 1;
                K = std::min({SamplesOf(std::max<LONG>(m_SmoothTime, 0), m_Header.nSamplesPerSec), n - restart, U});
                m_Dry.resize(size_t(K));
                // The loop has not reached these samples yet, so they are still unfaded; times the
                // last gain, they carry the old level on past the restart.
                for (int64_t k = 0; k < K; ++k) m_Dry[k] = y[restart + k] * (g / L0);
            }
        }
    }
    if (restart >= 0 && K > 0) {
        m_Smooth.SaveHead(m_Dry.data(), uint32_t(K), uint32_t(K));
        m_Smooth.BlendHead(y + restart, uint32_t(K));
    }
}

// The order matters: Fade relies on the level the signal methods put in, and limiting comes last
// because levels above 0 dB and noise peaks can pass full scale. An unknown type leaves the buffer
// silent.
void CAudioGenerator3::Generate(double* y, int64_t n)
{
    switch (m_Type) {
    case 2: Noise(y, n, nullptr); break;
    case 3: Noise(y, n, kTapsA); break;
    case 4: Noise(y, n, kTapsB); break;
    case 5: Sine(y, n); break;
    case 6: Chirp(y, n); break;
    case 7: Square(y, n); break;
    case 8: Triangle(y, n); break;
    default: break;  // silence
    }
    if (m_UseModulation && m_ModulationFrequency != 0) Modulate(y, n);
    if (m_UseFading) Fade(y, n);
    // Limited to -1 .. 1 (NaN becomes 0), scaled to the sample size's full scale.
    const double F = std::ldexp(1.0, int(m_Header.wBitsPerSample) - 1) - 1.0;
    for (int64_t i = 0; i < n; ++i) {
        double v = y[i];
        // Negated so that NaN, which fails every ordered comparison, lands here with the values
        // below -1.
        if (!(v >= -1.0))
            v = (v != v) ? 0.0 : -1.0;
        else if (v > 1.0)
            v = 1.0;
        y[i] = v * F;
    }
}

STDMETHODIMP CAudioGenerator3::Process(SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    const uint32_t R = m_Header.nSamplesPerSec;
    const int64_t N = SamplesOf(m_AudioArrayDuration, R);
    // The header and 8 bytes per sample must fit a 32-bit byte count.
    if (N > int64_t((0xFFFFFFFFu - kEffectHeaderBytes) / 8)) return E_OUTOFMEMORY;
    // Square and triangle need a half period of at least one sample.
    if ((m_Type == 7 || m_Type == 8) && !(double(m_SignalFrequency) < R / 2.0)) return E_INVALIDARG;
    try {
        std::vector<double> y(size_t(N), 0.0);
        if (N > 0) Generate(y.data(), N);  // with nothing to make, phases and counters stay
        SAFEARRAY* out = baseformat::MakeArray(m_Header, y);
        if (!out) return E_OUTOFMEMORY;
        *OutArray = out;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP CAudioGenerator3::get_AudioArrayDuration(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_AudioArrayDuration;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_AudioArrayDuration(LONG newVal)
{
    m_AudioArrayDuration = std::clamp<LONG>(newVal, 1, 100000);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_BaseSampleSize(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Header.wBitsPerSample;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_BaseSampleSize(LONG newVal)
{
    baseformat::SetSampleSize(m_Header, newVal);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_BaseSampleRate(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = LONG(m_Header.nSamplesPerSec);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_BaseSampleRate(LONG newVal)
{
    baseformat::SetRate(m_Header, newVal);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_Type(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Type;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_Type(LONG newVal)
{
    m_Type = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_dbLevel(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 20.0f * std::log10(m_Level);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_dbLevel(float newVal)
{
    // Decibels to a factor: 0 dB is 1 and -20 dB is 0.1. Values above 0 dB are accepted too.
    m_Level = float(std::pow(10.0, double(newVal / 20.0f)));
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_ModulationFrequency(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_ModulationFrequency;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_ModulationFrequency(float newVal)
{
    // The negated comparison refuses NaN as well; 0 is allowed and turns modulation off in
    // Generate.
    if (!(newVal >= 0.0f)) return E_INVALIDARG;
    m_ModulationFrequency = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_ModulationDepth(unsigned char* pVal)
{
    if (!pVal) return E_POINTER;
    // Rounded: the single-precision fraction of some percentages (0.53) lies just below them.
    *pVal = static_cast<unsigned char>(std::lround(m_ModulationDepth * 100.0f));
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_ModulationDepth(unsigned char newVal)
{
    // A depth of at most 1 keeps Modulate's factor from going negative.
    if (newVal > 100) return E_INVALIDARG;
    m_ModulationDepth = float(newVal) / 100.0f;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_SignalFrequency(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SignalFrequency;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_SignalFrequency(float newVal)
{
    // Zero, negative values and NaN are refused, because the periodic signals divide by this
    // frequency.
    if (!(newVal > 0.0f)) return E_INVALIDARG;
    m_SignalFrequency = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_SignalFrequencyEnd(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SignalFrequencyEnd;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_SignalFrequencyEnd(float newVal)
{
    if (!(newVal > 0.0f)) return E_INVALIDARG;
    m_SignalFrequencyEnd = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_dbLevelEnd(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 20.0f * std::log10(m_LevelEnd);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_dbLevelEnd(float newVal)
{
    m_LevelEnd = float(std::pow(10.0, double(newVal / 20.0f)));
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_FadingTime(LONGLONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FadingTime;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_FadingTime(LONGLONG newVal)
{
    if (newVal <= 0) return E_INVALIDARG;
    m_FadingTime = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_UseModulation(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_BOOL(m_UseModulation);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_UseModulation(VARIANT_BOOL newVal)
{
    m_UseModulation = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_UseFading(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_BOOL(m_UseFading);
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_UseFading(VARIANT_BOOL newVal)
{
    m_UseFading = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::get_ChirpTime(LONGLONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_ChirpTime;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_ChirpTime(LONGLONG newVal)
{
    if (newVal <= 0) return E_INVALIDARG;
    m_ChirpTime = newVal;
    return S_OK;
}

STDMETHODIMP CAudioGenerator3::put_SmoothTime(LONG newVal)
{
    if (newVal <= 0) return E_INVALIDARG;
    m_SmoothTime = std::min<LONG>(newVal, 100);
    return S_OK;
}
