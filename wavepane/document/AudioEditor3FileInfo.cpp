/*
 * Implements the COM object that reports a document's audio format and carries the tags of its
 * file. Format values are read from the owning document through m_pOwner, while tag calls are
 * forwarded to the audio-information component in m_pInformation. CreateAudioInformation has to
 * succeed before a tag call can work; until then those calls return E_POINTER. SetAudioInformation
 * comes last in the sequence and makes the component write what it holds into a file.
 */
#include "wavepane/document/AudioEditor3FileInfo.h"

#include "wavepane/document/AudioEditor3.h"

extern const char kRgs_AudioEditor3FileInfo[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3FileInfo, CAudioEditor3FileInfo)

HRESULT CAudioEditor3FileInfo::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3FileInfo, bRegister);
}

void CAudioEditor3FileInfo::FinalRelease()
{
    m_pInformation.Release();
    CSubObject::FinalRelease();
}

bool CAudioEditor3FileInfo::CreateAudioInformation()
{
    // Both a succeeding code and a non-null pointer are required, because the tag methods test
    // only the pointer.
    return SUCCEEDED(AtlCreateRunning(CLSID_AudioInformation, m_pInformation, IID_IAudioInformation)) && m_pInformation;
}

// FORMAT_PROPERTY(Channels, m_Channels) makes get_Channels return m_pOwner->m_Channels. Without an
// owner the getter still succeeds, with the value 0.
#define FORMAT_PROPERTY(name, field)                           \
    STDMETHODIMP CAudioEditor3FileInfo::get_##name(LONG* pVal) \
    {                                                          \
        if (!pVal) return E_POINTER;                           \
        *pVal = m_pOwner ? m_pOwner->field : 0;                \
        return S_OK;                                           \
    }
FORMAT_PROPERTY(SampleRate, m_SampleRate)
FORMAT_PROPERTY(Channels, m_Channels)
FORMAT_PROPERTY(SampleSize, m_SampleSize)
FORMAT_PROPERTY(ChannelsMask, m_ChannelsMask)
#undef FORMAT_PROPERTY

STDMETHODIMP CAudioEditor3FileInfo::get_FormatString(BSTR* pVal)
{
    // The caller receives its own copy and frees it; without an owner it gets a null BSTR, which
    // COM treats as an empty string.
    if (!pVal) return E_POINTER;
    *pVal = m_pOwner ? m_pOwner->m_FormatString.Copy() : nullptr;
    return S_OK;
}

STDMETHODIMP CAudioEditor3FileInfo::get_SaveExtraInfoEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SaveExtraInfoEnabled;
    return S_OK;
}

STDMETHODIMP CAudioEditor3FileInfo::put_SaveExtraInfoEnabled(VARIANT_BOOL newVal)
{
    m_SaveExtraInfoEnabled = newVal;
    return S_OK;
}

// Tags go straight to the component; its result is not used.
#define TAG_PROPERTY(name, type)                                \
    STDMETHODIMP CAudioEditor3FileInfo::get_##name(type* pVal)  \
    {                                                           \
        if (!m_pInformation) return E_POINTER;                  \
        m_pInformation->get_##name(pVal);                       \
        return S_OK;                                            \
    }                                                           \
    STDMETHODIMP CAudioEditor3FileInfo::put_##name(type newVal) \
    {                                                           \
        if (!m_pInformation) return E_POINTER;                  \
        m_pInformation->put_##name(newVal);                     \
        return S_OK;                                            \
    }
// Each line expands to a get_ and put_ pair, so Title gives get_Title and put_Title. S_OK tells
// the caller only that the component was there.
TAG_PROPERTY(Title, BSTR)
TAG_PROPERTY(Artist, BSTR)
TAG_PROPERTY(Album, BSTR)
TAG_PROPERTY(Composer, BSTR)
TAG_PROPERTY(URL, BSTR)
TAG_PROPERTY(EncodedBy, BSTR)
TAG_PROPERTY(Comments, BSTR)
TAG_PROPERTY(Copyright, BSTR)
TAG_PROPERTY(Genre, BSTR)
TAG_PROPERTY(OriginalArtist, BSTR)
TAG_PROPERTY(Mp3TagInfoVersion, SHORT)
#undef TAG_PROPERTY

STDMETHODIMP CAudioEditor3FileInfo::get_Year(LONG* pVal)
{
    if (!m_pInformation) return E_POINTER;
    m_pInformation->get_Year(pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3FileInfo::put_Year(LONG newVal)
{
    if (!m_pInformation) return E_POINTER;
    m_pInformation->put_Year(newVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3FileInfo::get_Track(LONG* pVal)
{
    if (!m_pInformation) return E_POINTER;
    m_pInformation->get_Track(pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3FileInfo::put_Track(LONG newVal)
{
    if (!m_pInformation) return E_POINTER;
    m_pInformation->put_Track(newVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3FileInfo::SetAudioInformation(BSTR FileName)
{
    if (!m_pInformation) return E_POINTER;
    // Both tag versions are written; the first failure is the result.
    HRESULT result = S_OK;
    // The version is switched before each write, and version 2 is attempted even when version 1
    // failed. The component is left at version 2.
    for (SHORT version : {SHORT(1), SHORT(2)}) {
        m_pInformation->put_Mp3TagInfoVersion(version);
        LONG done = 0;
        const HRESULT hr = m_pInformation->WriteToFile(FileName, &done);
        // A write fails on a failing code or when done stays 0. If version 1 returns S_OK with
        // done 0, result becomes E_FAIL, and a later failure of version 2 no longer replaces it.
        if (SUCCEEDED(result) && (FAILED(hr) || done == 0)) result = FAILED(hr) ? hr : E_FAIL;
    }
    return result;
}
