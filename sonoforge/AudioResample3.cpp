#include "sonoforge/AudioResample3.h"

#include "sonoforge/AlignedSamples.h"
#include "sonoforge/dsp/FirDesign.h"

#include <algorithm>
#include <cmath>
#include <new>

extern const char kRgs_AudioResample3[];

OBJECT_ENTRY_AUTO(CLSID_AudioResample3, CAudioResample3)

namespace {

constexpr char16_t kHighQuality[] = u"HighQualityResampling";

// The post filter after upsampling keeps the input's band up to kPassShare of the input rate within
// +-0.5 dB and takes its images, from kStopShare of the input rate on, down by 50 dB or more; its
// taps grow as the transition narrows relative to the output rate.
constexpr double kPassShare = 0.45, kStopShare = 0.55;
constexpr float kPostStopWeight = 10;
constexpr double kPostTapsPerWidth = 2.5;  // taps x transition width (a share of the rate)
constexpr int32_t kMinPostTaps = 80, kMaxPostTaps = 512;

bool Listed(uint32_t rate)
{
    int ni, no;
    return CBlockResampler::BlockSizes(rate, rate, &ni, &no);
}

bool IsHighQualityName(BSTR name)
{
    if (!name) return false;
    const size_t n = sizeof(kHighQuality) / sizeof(char16_t) - 1;
    return SysStringLen(name) == n && std::equal(kHighQuality, kHighQuality + n, name);
}

}  // namespace

HRESULT CAudioResample3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioResample3, bRegister); }

STDMETHODIMP CAudioResample3::Init()
{
    m_Pre.Reset();
    m_Post.Reset();
    m_EqualRates = false;
    m_DesignPending = true;
    m_Library.Reset();
    StartRun();
    m_Library.SetLast(false);
    m_Held = false;
    return S_OK;
}

bool CAudioResample3::DesignLowPass(CFilter& filter, double passEdge, double sampleRate, double stopWeight)
{
    FirDesign design(filter.TapCount());
    DesignLowPassFIR(design, passEdge, sampleRate, stopWeight);
    std::copy(design.m_Coefficients, design.m_Coefficients + filter.TapCount(), filter.Coefficients());
    filter.SetType(CFilter::kFIR);
    return true;
}

bool CAudioResample3::DesignPostFilter(CFilter& filter, double inputRate, double outputRate)
{
    const double nyquist = outputRate / 2, pass = kPassShare * inputRate;
    double stop = kStopShare * inputRate;
    if (stop >= nyquist) stop = (pass + nyquist) / 2;  // the images lie above half the output rate
    const int32_t taps = std::clamp<int32_t>(2 * int32_t(std::ceil(kPostTapsPerWidth * outputRate / (stop - pass) / 2)),
                                             kMinPostTaps, kMaxPostTaps);
    if (taps != filter.TapCount() && !filter.SetTapCount(taps)) return false;
    const float f[] = {0, float(pass), -1, float(stop), float(nyquist)};
    const float g[] = {1, 1, 0, 0, 0};
    const float w[] = {1, 1, 0, kPostStopWeight, kPostStopWeight};
    FirDesign design(taps);
    DesignFIR(design, f, g, w, 5, outputRate);
    std::copy(design.m_Coefficients, design.m_Coefficients + taps, filter.Coefficients());
    filter.SetType(CFilter::kFIR);
    return true;
}

// Fixes the run from its first block: method, rates and what the method needs.
HRESULT CAudioResample3::Start(uint32_t inputRate)
{
    const LONG target = m_ResampleFrequency;
    if (target <= 0 || inputRate == 0) return InvalidArgument();
    const uint32_t outputRate = uint32_t(target);
    int method = 1;
    if (Listed(outputRate)) {
        if (m_ResamplingMethod < 1 || m_ResamplingMethod > 3) return InvalidArgument();
        method = m_ResamplingMethod;
        // The block table has rows for the listed source rates only.
        if (method == 2 && !Listed(inputRate)) method = 1;
    }
    m_Method = method;
    m_InputRate = inputRate;
    m_OutputRate = outputRate;
    m_EqualRates = inputRate == outputRate;
    m_TotalIn = 0;
    m_PreDesigned = m_PostDesigned = false;
    if (!m_EqualRates) {
        if (method == 1) m_Linear.Reset(double(inputRate) / double(outputRate));
        if (method == 2 && !m_Block.Setup(inputRate, outputRate)) return InvalidArgument();
    }
    m_DesignPending = false;
    return S_OK;
}

void CAudioResample3::Linear(const double* x, size_t n, bool last)
{
    const double Rin = m_InputRate, Rout = m_OutputRate;
    // Low-passes, each designed at the rate it runs at. Before interpolation (at half the output
    // rate) it matters only when the rate falls, after it (DesignPostFilter) only when it rises.
    const double* source = x;
    if (m_PreFilter && Rout < Rin && n > 0) {
        // The stop-band weight from the rounded rate ratio, at least 1.
        double K = 0.5 * double(int16_t(std::trunc(Rout / Rin + 0.5)));
        if (K < 1) K = 1;
        if (!m_PreDesigned) m_PreDesigned = DesignLowPass(m_Pre, float(Rout / 2), Rin, 5 * K);
        m_Work.resize(n);
        // Falling by a whole factor, the interpolator reads every step-th sample only: the
        // low-pass is evaluated there.
        int64_t first = 0, step = 0;
        if (m_Linear.ReadsEvery(&first, &step) && first <= INT32_MAX && step <= INT32_MAX)
            m_Pre.FilterEvery(x, m_Work.data(), int32_t(n), int32_t(first), int32_t(step));
        else
            m_Pre.Filter(x, m_Work.data(), int32_t(n));
        source = m_Work.data();
    }
    const size_t before = m_Out.size();
    m_Linear.Process(source, int64_t(n), m_Out);
    if (last) {
        // round(total * Rout / Rin), exact in integers.
        const int64_t target = (2 * m_TotalIn * int64_t(m_OutputRate) + m_InputRate) / (2 * int64_t(m_InputRate));
        m_Linear.Finish(target, m_Out);
    }
    if (m_PostFilter && Rout > Rin && m_Out.size() > before) {
        if (!m_PostDesigned) m_PostDesigned = DesignPostFilter(m_Post, Rin, Rout);
        const size_t count = m_Out.size() - before;
        m_Post.Filter(m_Out.data() + before, m_Out.data() + before, int32_t(count));
    }
}

STDMETHODIMP CAudioResample3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *InpArray;
    const ULONG S = EffectArray::Size(in);
    const bool last = m_LastArray != 0;
    // Header-only arrays come back as copies, unless they end a run that holds samples.
    if (S <= kEffectHeaderBytes && !(last && m_Held)) {
        *OutArray = EffectArray::Copy(in);
        return *OutArray ? S_OK : MemoryError();
    }
    try {
        if (m_DesignPending) {
            const HRESULT hr = Start(EffectArray::SampleRate(in));
            if (FAILED(hr)) return hr;
        }
        if (m_EqualRates) {
            *OutArray = EffectArray::Copy(in);
            return *OutArray ? S_OK : MemoryError();
        }
        aligned::Read(in, m_In);
        const size_t n = m_In.size();
        m_TotalIn += int64_t(n);
        m_Held = !last;
        m_Out.clear();
        SAFEARRAY* out = nullptr;
        switch (m_Method) {
        case 1:
            Linear(m_In.data(), n, last);
            out = aligned::Create(in, m_Out.data(), m_Out.size());
            break;
        case 2:
            m_Block.Process(m_In.data(), int64_t(n), m_Out);
            if (last) m_Block.Finish(m_Out);
            out = aligned::Create(in, m_Out.data(), m_Out.size());
            break;
        default: {
            m_Library.SetRate(LONG(m_OutputRate));
            switch (m_Library.Process(m_In.data(), int64_t(n), m_InputRate, m_Out)) {
            case CResample::Result::Ok: break;
            case CResample::Result::BadFactor: return InvalidArgument();
            case CResample::Result::OpenFailed: return MemoryError();
            }
            // The header carries the target rate.
            out = aligned::Create(in, m_Out.data(), m_Out.size());
            if (out) {
                WAVEFORMATEX h = EffectArray::Header(in);
                h.nSamplesPerSec = m_OutputRate;
                h.nAvgBytesPerSec = DWORD(h.nBlockAlign) * m_OutputRate;
                WriteWaveFormatEx(h, EffectArray::Bytes(out));
            }
            break;
        }
        }
        if (!out) return MemoryError();
        *OutArray = out;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioResample3::Process2(SAFEARRAY** InpArray)
{
    // A failure (an unknown method, a converter that cannot open) is answered, not hidden.
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

STDMETHODIMP CAudioResample3::get_ResampleFrequency(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_ResampleFrequency;
    return S_OK;
}

STDMETHODIMP CAudioResample3::put_ResampleFrequency(LONG newVal)
{
    m_ResampleFrequency = newVal;
    if (newVal > 0) m_Library.SetRate(newVal);
    return S_OK;
}

STDMETHODIMP CAudioResample3::get_PreFilter(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_PreFilter;
    return S_OK;
}

STDMETHODIMP CAudioResample3::put_PreFilter(VARIANT_BOOL newVal)
{
    m_PreFilter = newVal;
    return S_OK;
}

STDMETHODIMP CAudioResample3::get_PostFilter(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_PostFilter;
    return S_OK;
}

STDMETHODIMP CAudioResample3::put_PostFilter(VARIANT_BOOL newVal)
{
    m_PostFilter = newVal;
    return S_OK;
}

STDMETHODIMP CAudioResample3::get_ResamplingMethod(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_ResamplingMethod;
    return S_OK;
}

STDMETHODIMP CAudioResample3::put_ResamplingMethod(LONG newVal)
{
    m_ResamplingMethod = newVal;
    return S_OK;
}

STDMETHODIMP CAudioResample3::put_LastArray(VARIANT_BOOL newVal)
{
    m_LastArray = newVal;
    m_Library.SetLast(newVal != 0);
    return S_OK;
}

STDMETHODIMP CAudioResample3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    // The switch is the VARIANT's 16-bit value, whatever its type; it applies from the next Init.
    if (IsHighQualityName(ParamName)) m_Library.SetHighQuality(ParamValue.boolVal != 0);
    return S_OK;
}

STDMETHODIMP CAudioResample3::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (IsHighQualityName(ParamName) && ParamValue) {
        ParamValue->vt = VT_BOOL;
        ParamValue->boolVal = m_Library.HighQuality() ? 1 : 0;
    }
    return S_OK;
}
