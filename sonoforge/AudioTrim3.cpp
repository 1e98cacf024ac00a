/*
 * Finds the cut point in a stream of multichannel blocks, shrinks each block to the samples it
 * keeps and ramps their level next to the cut. Cut carries m_State from one block to the next, so
 * both the search and the fade can span several blocks. put_TrimType picks the direction and
 * restarts the search, so it belongs before the first block of a run.
 */
#include "sonoforge/AudioTrim3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioTrim3[];

OBJECT_ENTRY_AUTO(CLSID_AudioTrim3, CAudioTrim3)

HRESULT CAudioTrim3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioTrim3, bRegister); }

STDMETHODIMP CAudioTrim3::Init() { return S_OK; }

void CAudioTrim3::Cut(allchannels::Block& b, float T)
{
    const double L = double(allchannels::Samples(m_FadeTime, b.rate));
    const int64_t n = b.samples;
    // One channel above T is enough, so the channels are all cut at the same sample; a level equal
    // to T counts as quiet.
    const auto loud = [&](int64_t i) {
        for (WORD c = 0; c < b.channels; ++c)
            if (std::fabs(b.data[c][size_t(i)]) > T) return true;
        return false;
    };

    int64_t S = m_State;
    int64_t start = 0, m = 0;
    if (m_TrimType == 2) {
        m = n;  // nothing is trimmed
    } else if (m_TrimType == 0) {
        if (S < 0) {
            start = n;
            for (int64_t i = 0; i < n; ++i)
                if (loud(i)) {
                    start = i;
                    break;
                }
            m = n - start;
            if (m > 0) S = int64_t(L);
        } else if (S > 0) {
            m = n;
        }
        for (WORD c = 0; c < b.channels; ++c) {
            double* x = b.data[c].data();
            for (int64_t k = 0; k < m; ++k) {
                // S is what is left of the fade, so the ramp resumes across blocks: with L = 4 and
                // only 2 kept samples the gains are 0 and 0.25, and the next block starts with S =
                // 2 at 0.5.
                const double w = k < S ? (double(k) - double(S) + L) / L : 1.0;
                x[k] = w * x[start + k];
            }
        }
    } else {
        if (S < 0) {
            int64_t e = -1;
            for (int64_t i = n - 1; i >= 0; --i)
                if (loud(i)) {
                    e = i;
                    break;
                }
            m = e + 1;
            if (m > 0) S = int64_t(L);
        } else if (S > 0) {
            m = n;
        }
        const int64_t faded = std::min(S, m);
        for (WORD c = 0; c < b.channels; ++c) {
            double* x = b.data[c].data();
            // The ramp runs backwards from the cut: with L = S = 4 and m = 10, samples 9 down to 6
            // get 0, 0.25, 0.5 and 0.75.
            for (int64_t k = m - faded; k < m; ++k) x[k] *= (L - double(S) + double(m - 1 - k)) / L;
        }
    }
    // A block with no loud sample leaves m at 0; S must then stay -1, or the search would end
    // before anything was found.
    if (m_TrimType != 2 && m > 0) S = S > m ? S - m : 0;
    m_State = int32_t(S);
    for (WORD c = 0; c < b.channels; ++c) b.data[c].resize(size_t(m));
}

STDMETHODIMP CAudioTrim3::get_FadeTime(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FadeTime;
    return S_OK;
}

STDMETHODIMP CAudioTrim3::put_FadeTime(float newVal)
{
    m_FadeTime = newVal < 1.0f ? 1.0f : newVal;
    return S_OK;
}

STDMETHODIMP CAudioTrim3::get_TrimType(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_TrimType;
    return S_OK;
}

STDMETHODIMP CAudioTrim3::put_TrimType(LONG newVal)
{
    m_TrimType = std::clamp<LONG>(newVal, 0, 2);
    m_State = -1;
    return S_OK;
}
