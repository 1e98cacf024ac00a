/*
 * Stores the resampling, mixing and dithering options and starts the conversion of the owner's
 * document. The setters do nothing but write fields, so a host calls them before Process. Process
 * passes on the target format alone, and the options wait in this object's public fields until the
 * conversion reads them. CopySettingsFrom carries the same fields over from another object.
 */
#include "wavepane/document/AudioEditor3ConvertSampleType.h"

#include "wavepane/document/AudioEditor3.h"

extern const char kRgs_AudioEditor3ConvertSampleType[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3ConvertSampleType, CAudioEditor3ConvertSampleType)

HRESULT CAudioEditor3ConvertSampleType::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3ConvertSampleType, bRegister);
}

// The requested format is checked before the document is touched.
STDMETHODIMP CAudioEditor3ConvertSampleType::Process(LONG SampleRate, LONG Channels, LONG SampleSize, LONG ChannelsMask)
{
    if (!m_pOwner) return S_OK;
    // Without a document, or while the owner's status is not 0, the call returns S_OK and converts
    // nothing. These tests come before the format check, so a bad format given to a busy editor is
    // not reported.
    if (!m_pOwner->HasDocument() || m_pOwner->Status() != 0) return S_OK;
    // The channel mask is not part of this check; it goes to the converter as given.
    if (!CAudioEditor3::ValidFormat(SampleRate, Channels, SampleSize))
        return ReportEditorError(wavepane::kErrInvalidArgument);
    return ComBoundary(
        [&] { return ReportEditorError(m_pOwner->ConvertSampleType(SampleRate, Channels, SampleSize, ChannelsMask)); });
}

// A flag is 1 for any non-zero VARIANT_BOOL; numbers are kept as given (the converter limits them).
#define STORE_FLAG(member, field)                                       \
    STDMETHODIMP CAudioEditor3ConvertSampleType::member(VARIANT_BOOL v) \
    {                                                                   \
        field = v ? 1 : 0;                                              \
        return S_OK;                                                    \
    }
#define STORE_NUMBER(member, field)                             \
    STDMETHODIMP CAudioEditor3ConvertSampleType::member(LONG v) \
    {                                                           \
        field = v;                                              \
        return S_OK;                                            \
    }
// Each line expands to one complete setter. A new option needs a field and a declaration in the
// class, a line here and a line in CopySettingsFrom.
STORE_FLAG(SetHighQualityResampling, m_HighQualityResampling)
STORE_FLAG(SetMixerAsIsEnabled, m_MixerAsIsEnabled)
STORE_FLAG(SetMixerLFEEnabled, m_MixerLFEEnabled)
STORE_FLAG(SetDitheringEnabled, m_DitheringEnabled)
STORE_FLAG(SetDitheringNoiseShapingEnabled, m_DitheringNoiseShapingEnabled)
STORE_NUMBER(SetMixerDelayPreset, m_MixerDelayPreset)
STORE_NUMBER(SetMixerLFEFrequency, m_MixerLFEFrequency)
STORE_NUMBER(SetMixerDbGainPreset, m_MixerDbGainPreset)
STORE_NUMBER(SetMixerReverbPreset, m_MixerReverbPreset)
STORE_NUMBER(SetDitheringType, m_DitheringType)
STORE_NUMBER(SetDitheringNoiseShapingType, m_DitheringNoiseShapingType)
#undef STORE_FLAG
#undef STORE_NUMBER

STDMETHODIMP CAudioEditor3ConvertSampleType::SetMixerCalibratePosition(LONG OffsetX, LONG OffsetY)
{
    // Both offsets are signed and stored without a range check, so negative positions are kept.
    m_MixerOffsetX = OffsetX;
    m_MixerOffsetY = OffsetY;
    return S_OK;
}

STDMETHODIMP CAudioEditor3ConvertSampleType::SetMixerRoomWidthHeight(LONG Width, LONG Height)
{
    m_MixerRoomWidth = Width;
    m_MixerRoomHeight = Height;
    return S_OK;
}

// Copies the options field by field and leaves the link to the owner alone, so this object goes on
// serving its own editor. An option left out here would keep its old value in the target without
// any error. The values are taken as stored, without passing through the setters.
void CAudioEditor3ConvertSampleType::CopySettingsFrom(const CAudioEditor3ConvertSampleType& other)
{
    m_HighQualityResampling = other.m_HighQualityResampling;
    m_MixerAsIsEnabled = other.m_MixerAsIsEnabled;
    m_MixerLFEEnabled = other.m_MixerLFEEnabled;
    m_DitheringEnabled = other.m_DitheringEnabled;
    m_DitheringNoiseShapingEnabled = other.m_DitheringNoiseShapingEnabled;
    m_MixerDelayPreset = other.m_MixerDelayPreset;
    m_MixerLFEFrequency = other.m_MixerLFEFrequency;
    m_MixerDbGainPreset = other.m_MixerDbGainPreset;
    m_MixerReverbPreset = other.m_MixerReverbPreset;
    m_DitheringType = other.m_DitheringType;
    m_DitheringNoiseShapingType = other.m_DitheringNoiseShapingType;
    m_MixerRoomWidth = other.m_MixerRoomWidth;
    m_MixerRoomHeight = other.m_MixerRoomHeight;
    m_MixerOffsetX = other.m_MixerOffsetX;
    m_MixerOffsetY = other.m_MixerOffsetY;
}
