/*
 * Maps property names to getter and setter pointers of the MP3 settings object, so callers can
 * loop over a table instead of naming each property. Long and Flag build the entries, and Read and
 * Write look at which pointers are set to pick the LONG or the VARIANT_BOOL form. The full table
 * is built around the encoder table, so an entry added there appears in both.
 */
#include "chimesmith/formats/Mp3Properties.h"

namespace {

// Fills only the LONG pair; the flag pointers stay null, which is how Read and Write tell the two
// kinds apart.
TMp3Property Long(const char* name, HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*get)(LONG*),
                  HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*put)(LONG))
{
    TMp3Property p{name};
    p.getLong = get;
    p.putLong = put;
    return p;
}

TMp3Property Flag(const char* name, HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*get)(VARIANT_BOOL*),
                  HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*put)(VARIANT_BOOL))
{
    TMp3Property p{name};
    p.getFlag = get;
    p.putFlag = put;
    return p;
}

}  // namespace

// An entry must have either the LONG pair or the flag pair, since a null getLong leads straight to
// a call through getFlag. For a flag, the value is written even when the getter fails.
bool TMp3Property::Read(IAudioFormatMP3* s, LONG* value) const
{
    if (getLong) return SUCCEEDED((s->*getLong)(value));
    VARIANT_BOOL b = VARIANT_FALSE;
    const HRESULT hr = (s->*getFlag)(&b);
    *value = b != VARIANT_FALSE ? -1 : 0;
    return SUCCEEDED(hr);
}

// Any non-zero value sets a flag, so 1 and -1 both become VARIANT_TRUE. The setter's result is not
// reported.
void TMp3Property::Write(IAudioFormatMP3* s, LONG value) const
{
    if (putLong)
        (s->*putLong)(value);
    else
        (s->*putFlag)(value != 0 ? VARIANT_TRUE : VARIANT_FALSE);
}

const std::vector<TMp3Property>& Mp3EncoderProperties()
{
    using I = IAudioFormatMP3;
    // Some names differ from the property they reach: "HFilt" is HighPassFrequency and "LFilt" is
    // LowPassFrequency. The names must stay as they are for stored values to be found.
    static const std::vector<TMp3Property> table = {
        Long("AbrBitrate", &I::get_AbrBitrate, &I::put_AbrBitrate),
        Long("ATHControlMode", &I::get_ATHControlMode, &I::put_ATHControlMode),
        Flag("BitReservoir", &I::get_BitReservoir, &I::put_BitReservoir),
        Flag("BlockTypeControl", &I::get_BlockTypeControl, &I::put_BlockTypeControl),
        Long("Emphasis", &I::get_Emphasis, &I::put_Emphasis),
        Long("EncoderQuality", &I::get_EncoderQuality, &I::put_EncoderQuality),
        Flag("ErrorProtection", &I::get_ErrorProtection, &I::put_ErrorProtection),
        Long("HFilt", &I::get_HighPassFrequency, &I::put_HighPassFrequency),
        Long("HighPassWidth", &I::get_HighPassWidth, &I::put_HighPassWidth),
        Long("LFilt", &I::get_LowPassFrequency, &I::put_LowPassFrequency),
        Long("LowPassWidth", &I::get_LowPassWidth, &I::put_LowPassWidth),
        Flag("ShortBlocks", &I::get_ShortBlocks, &I::put_ShortBlocks),
        Flag("StrictISOCompliance", &I::get_StrictISOCompliance, &I::put_StrictISOCompliance),
        Flag("StrictlyEnforceMinBitrate", &I::get_StrictlyEnforceMinBitrate, &I::put_StrictlyEnforceMinBitrate),
        Long("TypeStereo", &I::get_TypeStereo, &I::put_TypeStereo),
        Long("VbrBitrate", &I::get_VbrBitrate, &I::put_VbrBitrate),
        Long("VbrCodingMethod", &I::get_VbrCodingMethod, &I::put_VbrCodingMethod),
        Long("VbrQuality", &I::get_VbrQuality, &I::put_VbrQuality),
        Flag("WritingVBRHeader", &I::get_WritingVBRHeader, &I::put_WritingVBRHeader),
    };
    return table;
}

const std::vector<TMp3Property>& Mp3AllProperties()
{
    using I = IAudioFormatMP3;
    // Built once, on first use. Calling Mp3EncoderProperties here ensures that table exists before
    // it is copied.
    static const std::vector<TMp3Property> table = [] {
        std::vector<TMp3Property> t = {Long("Preset", &I::get_Preset, &I::put_Preset),
                                       Long("AltPreset", &I::get_AltPreset, &I::put_AltPreset)};
        // The order matters to anyone writing the table from front to back: a preset written after
        // these values would replace them.
        t.insert(t.end(), Mp3EncoderProperties().begin(), Mp3EncoderProperties().end());
        t.push_back(Long("SampleRate", &I::get_SampleRate, &I::put_SampleRate));
        t.push_back(Long("Channels", &I::get_Channels, &I::put_Channels));
        t.push_back(Long("Bitrate", &I::get_Bitrate, &I::put_Bitrate));
        return t;
    }();
    return table;
}
