/*
 * Holds the AAC values a client sets before passing the object to the audio-file object's
 * SetFormatAAC. Each setter checks its own value and stores it only if it is accepted, so a
 * refused call keeps the previous one.
 */
#include "suite/files/AudioFormatAAC.h"

extern const char kRgs_AudioFormatAAC[];

OBJECT_ENTRY_AUTO(CLSID_AudioFormatAAC, CAudioFormatAAC)

HRESULT CAudioFormatAAC::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioFormatAAC, bRegister); }

// Returns the invalid-argument code for the setters and attaches the text as COM error
// information.
HRESULT CAudioFormatAAC::Invalid(const char* text)
{
    return Error(text, IID_IAudioFormatAAC, suitefiles::kErrInvalidArg);
}

STDMETHODIMP CAudioFormatAAC::put_SampleRate(LONG newVal)
{
    if (newVal < 7350 || newVal > 96000) return Invalid("AAC sample rates lie between 7350 and 96000 Hz.");
    m_rate = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFormatAAC::put_Channels(LONG newVal)
{
    if (newVal < 1 || newVal > 8) return Invalid("AAC has one to eight channels.");
    m_channels = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFormatAAC::put_Bitrate(LONG newVal)
{
    // Only the lower bound is checked; no upper limit is applied here.
    if (newVal < 1) return Invalid("The AAC bitrate must be positive.");
    m_bitrate = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFormatAAC::put_ObjectType(LONG newVal)
{
    if (newVal != 2) return Invalid("Only AAC LC (object type 2) is written.");
    m_objectType = newVal;
    return S_OK;
}
