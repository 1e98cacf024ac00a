// Tunemold's MP3 format object: the values of the MP3 encoder and its presets.
#pragma once

#include "suite/files/FilesCom.h"
#include "suite/files/Mp3Settings.h"

// Holds one Mp3Settings and exposes its fields as COM properties. The setters accept each value
// without a range check and always succeed, so a bad combination is not reported here.
// CAudioFile3::SetFormatMP3 reads the properties one by one into its own copy, so changes made
// after that call need another one to count.
class CAudioFormatMP3 : public CComObjectRootEx,
                        public CComCoClass<CAudioFormatMP3, &CLSID_AudioFormatMP3>,
                        public IDispatchImpl<IAudioFormatMP3>,
                        public ISupportErrorInfoImpl<&IID_IAudioFormatMP3> {
public:
    BEGIN_COM_MAP(CAudioFormatMP3)
    COM_INTERFACE_ENTRY(IAudioFormatMP3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioFormatMP3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(get_Preset)(LONG* pVal) override { return Get(pVal, m_settings.preset); }
    STDMETHOD(put_Preset)(LONG newVal) override
    {
        // The preset goes through the settings object as a whole instead of being stored as a
        // plain field. Set it before the single values that should differ from it, because a value
        // put afterwards replaces whatever the preset left in that field.
        m_settings.ApplyPreset(newVal);
        return S_OK;
    }
    STDMETHOD(get_AltPreset)(LONG* pVal) override { return Get(pVal, m_settings.altPreset); }
    STDMETHOD(put_AltPreset)(LONG newVal) override
    {
        // Applied to the same settings object as the ordinary preset, so the order of the two
        // calls matters as well.
        m_settings.ApplyAltPreset(newVal);
        return S_OK;
    }
    STDMETHOD(get_VbrBitrate)(LONG* pVal) override { return Get(pVal, m_settings.vbrBitrate); }
    STDMETHOD(put_VbrBitrate)(LONG newVal) override
    {
        // Stored even if the other settings make no use of it; no setter here switches another
        // field on or off.
        m_settings.vbrBitrate = newVal;
        return S_OK;
    }
    STDMETHOD(get_VbrQuality)(LONG* pVal) override { return Get(pVal, m_settings.vbrQuality); }
    STDMETHOD(put_VbrQuality)(LONG newVal) override
    {
        m_settings.vbrQuality = newVal;
        return S_OK;
    }
    STDMETHOD(get_VbrCodingMethod)(LONG* pVal) override { return Get(pVal, m_settings.vbrCodingMethod); }
    STDMETHOD(put_VbrCodingMethod)(LONG newVal) override
    {
        // Kept as a plain number, with no test that it names a known method.
        m_settings.vbrCodingMethod = newVal;
        return S_OK;
    }
    STDMETHOD(get_AbrBitrate)(LONG* pVal) override { return Get(pVal, m_settings.abrBitrate); }
    STDMETHOD(put_AbrBitrate)(LONG newVal) override
    {
        // Held apart from vbrBitrate and bitrate. Setting one of the three leaves the other two
        // unchanged.
        m_settings.abrBitrate = newVal;
        return S_OK;
    }
    STDMETHOD(get_TypeStereo)(LONG* pVal) override { return Get(pVal, m_settings.typeStereo); }
    STDMETHOD(put_TypeStereo)(LONG newVal) override
    {
        m_settings.typeStereo = newVal;
        return S_OK;
    }
    STDMETHOD(get_EncoderQuality)(LONG* pVal) override { return Get(pVal, m_settings.encoderQuality); }
    STDMETHOD(put_EncoderQuality)(LONG newVal) override
    {
        // Out-of-range numbers are kept and read back exactly as given.
        m_settings.encoderQuality = newVal;
        return S_OK;
    }
    STDMETHOD(get_Emphasis)(LONG* pVal) override { return Get(pVal, m_settings.emphasis); }
    STDMETHOD(put_Emphasis)(LONG newVal) override
    {
        m_settings.emphasis = newVal;
        return S_OK;
    }
    STDMETHOD(get_ATHControlMode)(LONG* pVal) override { return Get(pVal, m_settings.athControlMode); }
    STDMETHOD(put_ATHControlMode)(LONG newVal) override
    {
        m_settings.athControlMode = newVal;
        return S_OK;
    }
    STDMETHOD(get_LowPassFrequency)(LONG* pVal) override { return Get(pVal, m_settings.lowPassFrequency); }
    STDMETHOD(put_LowPassFrequency)(LONG newVal) override
    {
        // Not compared with the high-pass frequency, so the two can be set in either order, even
        // if they cross for a moment.
        m_settings.lowPassFrequency = newVal;
        return S_OK;
    }
    STDMETHOD(get_HighPassFrequency)(LONG* pVal) override { return Get(pVal, m_settings.highPassFrequency); }
    STDMETHOD(put_HighPassFrequency)(LONG newVal) override
    {
        m_settings.highPassFrequency = newVal;
        return S_OK;
    }
    STDMETHOD(get_LowPassWidth)(LONG* pVal) override { return Get(pVal, m_settings.lowPassWidth); }
    STDMETHOD(put_LowPassWidth)(LONG newVal) override
    {
        // Independent of the frequency above; changing one does not adjust the other.
        m_settings.lowPassWidth = newVal;
        return S_OK;
    }
    STDMETHOD(get_HighPassWidth)(LONG* pVal) override { return Get(pVal, m_settings.highPassWidth); }
    STDMETHOD(put_HighPassWidth)(LONG newVal) override
    {
        m_settings.highPassWidth = newVal;
        return S_OK;
    }
    STDMETHOD(get_SampleRate)(LONG* pVal) override { return Get(pVal, m_settings.sampleRate); }
    STDMETHOD(put_SampleRate)(LONG newVal) override
    {
        // Not checked against the rates MP3 allows, and SetFormatMP3 copies it without a check
        // too.
        m_settings.sampleRate = newVal;
        return S_OK;
    }
    STDMETHOD(get_Channels)(LONG* pVal) override { return Get(pVal, m_settings.channels); }
    STDMETHOD(put_Channels)(LONG newVal) override
    {
        // Unlike the AAC object, which refuses counts outside its range, this one stores the
        // number as it is.
        m_settings.channels = newVal;
        return S_OK;
    }
    STDMETHOD(get_Bitrate)(LONG* pVal) override { return Get(pVal, m_settings.bitrate); }
    STDMETHOD(put_Bitrate)(LONG newVal) override
    {
        m_settings.bitrate = newVal;
        return S_OK;
    }
    STDMETHOD(get_WritingVBRHeader)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_settings.writingVbrHeader); }
    STDMETHOD(put_WritingVBRHeader)(VARIANT_BOOL newVal) override
    {
        // COM's true is -1, but some callers pass 1. Comparing with 0 accepts both, and the getter
        // then returns the standard VARIANT_TRUE. The other flag setters convert the same way.
        m_settings.writingVbrHeader = newVal != 0;
        return S_OK;
    }
    STDMETHOD(get_BitReservoir)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_settings.bitReservoir); }
    STDMETHOD(put_BitReservoir)(VARIANT_BOOL newVal) override
    {
        m_settings.bitReservoir = newVal != 0;
        return S_OK;
    }
    STDMETHOD(get_BlockTypeControl)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_settings.blockTypeControl); }
    STDMETHOD(put_BlockTypeControl)(VARIANT_BOOL newVal) override
    {
        // Stored separately from shortBlocks, so neither flag changes the other.
        m_settings.blockTypeControl = newVal != 0;
        return S_OK;
    }
    STDMETHOD(get_ShortBlocks)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_settings.shortBlocks); }
    STDMETHOD(put_ShortBlocks)(VARIANT_BOOL newVal) override
    {
        m_settings.shortBlocks = newVal != 0;
        return S_OK;
    }
    STDMETHOD(get_StrictISOCompliance)(VARIANT_BOOL* pVal) override
    {
        return GetFlag(pVal, m_settings.strictIsoCompliance);
    }
    STDMETHOD(put_StrictISOCompliance)(VARIANT_BOOL newVal) override
    {
        m_settings.strictIsoCompliance = newVal != 0;
        return S_OK;
    }
    STDMETHOD(get_StrictlyEnforceMinBitrate)(VARIANT_BOOL* pVal) override
    {
        return GetFlag(pVal, m_settings.strictlyEnforceMinBitrate);
    }
    STDMETHOD(put_StrictlyEnforceMinBitrate)(VARIANT_BOOL newVal) override
    {
        // Only recorded here; it is not tied to the bitrate values when it is set.
        m_settings.strictlyEnforceMinBitrate = newVal != 0;
        return S_OK;
    }
    STDMETHOD(get_ErrorProtection)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_settings.errorProtection); }
    STDMETHOD(put_ErrorProtection)(VARIANT_BOOL newVal) override
    {
        m_settings.errorProtection = newVal != 0;
        return S_OK;
    }

private:
    // Shared by the numeric getters. A null pointer gives E_POINTER and nothing is written.
    static HRESULT Get(LONG* out, int32_t value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Converts bool to the two standard COM values, so a flag set with 1 reads back as -1. Casting
    // the bool instead would give 1, which a caller comparing with VARIANT_TRUE would take for
    // false.
    static HRESULT GetFlag(VARIANT_BOOL* out, bool value)
    {
        if (!out) return E_POINTER;
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // The object's only state. Its initial values come from Mp3Settings, the type SetFormatMP3
    // also starts from.
    suitefiles::Mp3Settings m_settings;
};
