#include "sonoforge/AudioDeleteSilence3.h"

#include "sonoforge/AllChannels.h"

#include <algorithm>
#include <cmath>
#include <new>

extern const char kRgs_AudioDeleteSilence3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDeleteSilence3, CAudioDeleteSilence3)

HRESULT CAudioDeleteSilence3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioDeleteSilence3, bRegister);
}

STDMETHODIMP CAudioDeleteSilence3::Init()
{
    std::vector<std::vector<double>>().swap(m_Kept);
    return S_OK;
}

STDMETHODIMP CAudioDeleteSilence3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    try {
        allchannels::Block b;
        switch (allchannels::ReadBlock(InpArray, b)) {
        case allchannels::Read::Bad: return InvalidArgument();
        case allchannels::Read::HeaderOnly:
            return allchannels::HeaderOnlyOutputs(InpArray, OutArray) ? S_OK : MemoryError();
        case allchannels::Read::Ok: break;
        }
        const float T = allchannels::Threshold(m_dbThreshold, b.bits);
        m_Threshold = T;
        // W = trunc(RMSTime * rate / 1000); at least 1 sample (rates below 1000 Hz).
        const int64_t width = int64_t(std::trunc(double(m_RMSTime * float(b.rate)) / 1000.0));
        const int64_t W = std::clamp<int64_t>(width, 1, INT32_MAX);
        const int64_t n = b.samples;

        if (m_Kept.size() < b.channels) m_Kept.resize(b.channels);
        for (WORD c = 0; c < b.channels; ++c) {
            m_Kept[c].clear();
            m_Kept[c].reserve(size_t(n));
        }
        for (int64_t index = 0; index < n; index += W) {
            const int64_t len = std::min(W, n - index);
            for (WORD c = 0; c < b.channels; ++c) {
                const double* x = b.data[c].data() + index;
                long double sum = 0;
                for (int64_t k = 0; k < len; ++k) sum += (long double)x[k] * x[k];
                const long double rms = std::sqrt(sum / len);
                if ((long double)T < rms) {
                    for (WORD k = 0; k < b.channels; ++k) {
                        const double* from = b.data[k].data() + index;
                        m_Kept[k].insert(m_Kept[k].end(), from, from + len);
                    }
                    break;
                }
            }
        }
        const bool made = allchannels::Outputs(InpArray, OutArray, b.channels, [&](WORD c, SAFEARRAY* like) {
            return allchannels::Output(like, m_Kept[c].data(), ULONG(m_Kept[c].size()));
        });
        return made ? S_OK : MemoryError();
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioDeleteSilence3::Process2(SAFEARRAY** InpArray)
{
    // The in-place form has a single slot: one channel only.
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return S_FALSE;
    if (EffectArray::Size(*InpArray) >= kEffectHeaderBytes && EffectArray::Header(*InpArray).nChannels != 1)
        return S_FALSE;
    return RunProcess2(InpArray, Process2Result::FalseOnFailure);
}

STDMETHODIMP CAudioDeleteSilence3::get_dbThreshold(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_dbThreshold;
    return S_OK;
}

STDMETHODIMP CAudioDeleteSilence3::put_dbThreshold(float newVal)
{
    m_dbThreshold = newVal > 0.0f ? 0.0f : newVal;
    return S_OK;
}

STDMETHODIMP CAudioDeleteSilence3::get_RMSTime(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_RMSTime;
    return S_OK;
}

STDMETHODIMP CAudioDeleteSilence3::put_RMSTime(float newVal)
{
    m_RMSTime = newVal < 1.0f ? 1.0f : newVal;
    return S_OK;
}
