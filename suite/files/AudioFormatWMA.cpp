/*
 * Keeps a filter text, the profiles it yields and a selection counted from 1, and hands them out
 * as COM properties. The list is filled on construction and replaced by each accepted filter,
 * which also resets the selection. A caller therefore sets the filter first and the profile number
 * after it.
 */
#include "suite/files/AudioFormatWMA.h"

using namespace suitefiles;

extern const char kRgs_AudioFormatWMA[];

OBJECT_ENTRY_AUTO(CLSID_AudioFormatWMA, CAudioFormatWMA)

HRESULT CAudioFormatWMA::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioFormatWMA, bRegister); }

HRESULT CAudioFormatWMA::FinalConstruct()
{
    // A match at index 4 makes m_selected 5. Without a match it stays 0, and with several the last
    // one wins.
    WmaProfiles::Filter(m_filter, &m_profiles);
    // The usual profile is selected until another is chosen.
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].rate == 44100 && m_profiles[i].channels == 2 && m_profiles[i].kbps == 128)
            m_selected = static_cast<LONG>(i + 1);
    return S_OK;
}

STDMETHODIMP CAudioFormatWMA::get_ProfileFilter(BSTR* pVal) { return PutText(pVal, m_filter); }

STDMETHODIMP CAudioFormatWMA::put_ProfileFilter(BSTR newVal)
{
    // The query is tried on a local list, so a refused filter leaves the old text, list and
    // selection as they were.
    const std::string query = BstrToUtf8(newVal);
    std::vector<WmaProfile> found;
    if (!WmaProfiles::Filter(query, &found))
        return Error("The profile filter is \"Query=All\" or \"Query=F<rate>C<channels>W<version>B<kbps>\".",
                     IID_IAudioFormatWMA, kErrInvalidArg);
    m_filter = query;
    m_profiles = std::move(found);
    // The old number would point into a different list. With no matches it becomes 0, for which
    // get_ProfileName gives an empty text.
    m_selected = m_profiles.empty() ? 0 : 1;
    return S_OK;
}

STDMETHODIMP CAudioFormatWMA::get_ProfileCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(m_profiles.size());
    return S_OK;
}

STDMETHODIMP CAudioFormatWMA::get_ProfileName(BSTR* pVal)
{
    if (m_selected < 1 || m_selected > static_cast<LONG>(m_profiles.size())) return PutText(pVal, "");
    return PutText(pVal, m_profiles[static_cast<size_t>(m_selected - 1)].Name());
}

STDMETHODIMP CAudioFormatWMA::get_Profile(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_selected;
    return S_OK;
}

STDMETHODIMP CAudioFormatWMA::put_Profile(LONG newVal)
{
    if (newVal < 1 || newVal > static_cast<LONG>(m_profiles.size()))
        return Error("There is no WMA profile of that number under the filter.", IID_IAudioFormatWMA, kErrInvalidArg);
    m_selected = newVal;
    return S_OK;
}
