/*
 * Shortens a multichannel block by removing its quiet windows. The base class's Process reads the
 * block, calls Cut with the threshold in sample units and builds the outputs from what Cut leaves
 * in b.data. Channels are cut at the same places, so they stay aligned and equally long.
 */
#include "sonoforge/AudioDeleteSilence3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioDeleteSilence3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDeleteSilence3, CAudioDeleteSilence3)

HRESULT CAudioDeleteSilence3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioDeleteSilence3, bRegister);
}

STDMETHODIMP CAudioDeleteSilence3::Init()
{
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<std::vector<double>>().swap(m_Kept);
    return S_OK;
}

void CAudioDeleteSilence3::Cut(allchannels::Block& b, float T)
{
    const int64_t W = allchannels::Samples(m_RMSTime, b.rate);
    const int64_t n = b.samples;

    if (m_Kept.size() < b.channels) m_Kept.resize(b.channels);
    for (WORD c = 0; c < b.channels; ++c) {
        m_Kept[c].clear();
        m_Kept[c].reserve(size_t(n));
    }
    for (int64_t index = 0; index < n; index += W) {
        // The last window may be shorter, and its RMS is taken over its own length.
        const int64_t len = std::min(W, n - index);
        for (WORD c = 0; c < b.channels; ++c) {
            const double* x = b.data[c].data() + index;
            long double sum = 0;
            for (int64_t k = 0; k < len; ++k) sum += (long double)x[k] * x[k];
            const long double rms = std::sqrt(sum / len);
            // With T = 100 and channel levels of 40 and 120, the window is kept in both channels.
            // The break after the copy stops a second loud channel from adding it again.
            if ((long double)T < rms) {
                for (WORD k = 0; k < b.channels; ++k) {
                    const double* from = b.data[k].data() + index;
                    m_Kept[k].insert(m_Kept[k].end(), from, from + len);
                }
                break;
            }
        }
    }
    // The input buffers end up in m_Kept, where the next Cut clears and reuses them.
    for (WORD c = 0; c < b.channels; ++c) b.data[c].swap(m_Kept[c]);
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
