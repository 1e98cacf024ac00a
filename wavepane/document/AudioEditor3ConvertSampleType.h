// The ConvertSampleType sub-object: the options of the whole-document conversion to another
// format, stored until the conversion reads them.
#pragma once

#include "wavepane/document/SubObject.h"

// Apart from Process, the interface methods just record values. The fields are public, so the
// editor can read them directly instead of through COM getters, of which the class declares none.
class CAudioEditor3ConvertSampleType
    : public CSubObject<CAudioEditor3ConvertSampleType, IAudioEditor3ConvertSampleType,
                        &CLSID_AudioEditor3ConvertSampleType, IDispatchImpl<IAudioEditor3ConvertSampleType>> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // Returns S_OK without converting when there is no owner or document, or when the owner's
    // status is not 0.
    STDMETHOD(Process)(LONG SampleRate, LONG Channels, LONG SampleSize, LONG ChannelsMask) override;
    STDMETHOD(SetHighQualityResampling)(VARIANT_BOOL pVal) override;
    STDMETHOD(SetMixerAsIsEnabled)(VARIANT_BOOL pVal) override;
    STDMETHOD(SetMixerDelayPreset)(LONG Preset) override;
    STDMETHOD(SetMixerLFEEnabled)(VARIANT_BOOL pVal) override;
    STDMETHOD(SetMixerLFEFrequency)(LONG Frequency) override;
    STDMETHOD(SetMixerDbGainPreset)(LONG Preset) override;
    STDMETHOD(SetMixerReverbPreset)(LONG Preset) override;
    STDMETHOD(SetDitheringEnabled)(VARIANT_BOOL pVal) override;
    STDMETHOD(SetDitheringNoiseShapingEnabled)(VARIANT_BOOL pVal) override;
    STDMETHOD(SetDitheringType)(LONG pVal) override;
    STDMETHOD(SetDitheringNoiseShapingType)(LONG pVal) override;
    STDMETHOD(SetMixerCalibratePosition)(LONG OffsetX, LONG OffsetY) override;
    STDMETHOD(SetMixerRoomWidthHeight)(LONG Width, LONG Height) override;

    // Every option of another control's sub-object (SynchronizeProperties).
    void CopySettingsFrom(const CAudioEditor3ConvertSampleType& other);

    // The setters store flags as 0 or 1, so a VARIANT_TRUE of -1 arrives here as 1.
    BYTE m_HighQualityResampling = 0;
    BYTE m_MixerAsIsEnabled = 0;
    // A conversion started before any setter call finds these initial values: the LFE option on,
    // with frequency 200, and dithering off.
    BYTE m_MixerLFEEnabled = 1;
    BYTE m_DitheringEnabled = 0;
    BYTE m_DitheringNoiseShapingEnabled = 0;
    int m_MixerDelayPreset = 0;
    int m_MixerLFEFrequency = 200;
    int m_MixerDbGainPreset = 0;
    int m_MixerReverbPreset = 0;
    int m_DitheringType = 0;
    int m_DitheringNoiseShapingType = 1;
    // Width and height are set together by SetMixerRoomWidthHeight, which accepts any numbers.
    int m_MixerRoomWidth = 4;
    int m_MixerRoomHeight = 4;
    int m_MixerOffsetX = 0;
    int m_MixerOffsetY = 0;
};
