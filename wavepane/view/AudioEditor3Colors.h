// The Colors sub-object: the colours of the view, held as ARGB and handed out as OLE colours
// (0x00BBGGRR), with the two ends of the spectrum's colour ramp.
#pragma once

#include "wavepane/document/SubObject.h"

#include <cstdint>

// Keeps all colours in one plain struct, so that a single get and a single put can serve every
// colour property through a pointer to the field. The macro declares the property pairs, and each
// pair ends in GetColor or PutColor; the spectral limits are LONG and so go through PutSpectral.
// The puts are what starts a redraw, while the control reads the struct directly when it builds
// its pens.
class CAudioEditor3Colors : public CSubObject<CAudioEditor3Colors, IAudioEditor3Colors, &CLSID_AudioEditor3Colors,
                                              IDispatchImpl<IAudioEditor3Colors>> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // The colours (0xAARRGGBB) and the ramp's ends.
    struct Values {
        uint32_t Background = 0xFF000000;
        uint32_t CueMarker = 0xFFFF7D7D;
        uint32_t RangeMarker = 0xFF24BCFF;
        uint32_t Font = 0xFF000000;
        uint32_t Grid = 0xFF042C4F;
        uint32_t Scales = 0xFEF0F0F0;  // the system's button face, read at construction
        uint32_t Cursor = 0xFFFFFF00;
        uint32_t Boundary = 0xFF6F879F;
        uint32_t PlayCursor = 0xFFFFFFFF;
        uint32_t UnSelectedChannel = 0xFF4A494A;
        uint32_t EnvelopeWaveform = 0xFF0000A0;
        uint32_t EnvelopeBorder = 0xFF80FFFF;
        uint32_t AnalogWaveform = 0xFF007E56;
        uint32_t DigitalWaveform = 0xFF1CF0AB;
        uint32_t CenterLine = 0xFFA42626;
        // The one translucent default: alpha 0x64 is 100 of 255, about 39 percent, and a put
        // changes only the colour below it.
        uint32_t Select = 0x64FFFFFF;
        uint32_t RangeMarkerBackground = 0xFF414141;
        uint32_t FontMarker = 0xFFFFFFFF;
        uint32_t Slider = 0xFF1CF0AB;
        // Signed numbers rather than colours, handed out and stored without conversion.
        LONG SpectralLow = 35;
        LONG SpectralHigh = 135;
    };

    CAudioEditor3Colors();

// Both methods are marked override, so a name the interface lacks stops the build instead of
// adding a stray method.
#define WAVEPANE_COLOR_MEMBERS(name)                  \
    STDMETHOD(get_##name)(OLE_COLOR * pVal) override; \
    STDMETHOD(put_##name)(OLE_COLOR newVal) override;
    WAVEPANE_COLOR_MEMBERS(Select)
    WAVEPANE_COLOR_MEMBERS(FontMarker)
    WAVEPANE_COLOR_MEMBERS(Font)
    WAVEPANE_COLOR_MEMBERS(Scales)
    WAVEPANE_COLOR_MEMBERS(PlayCursor)
    WAVEPANE_COLOR_MEMBERS(Grid)
    WAVEPANE_COLOR_MEMBERS(DigitalWaveform)
    WAVEPANE_COLOR_MEMBERS(Cursor)
    WAVEPANE_COLOR_MEMBERS(CenterLine)
    WAVEPANE_COLOR_MEMBERS(Boundary)
    WAVEPANE_COLOR_MEMBERS(Background)
    WAVEPANE_COLOR_MEMBERS(AnalogWaveform)
    WAVEPANE_COLOR_MEMBERS(CueMarker)
    WAVEPANE_COLOR_MEMBERS(RangeMarker)
    WAVEPANE_COLOR_MEMBERS(RangeMarkerBackground)
    WAVEPANE_COLOR_MEMBERS(EnvelopeWaveform)
    WAVEPANE_COLOR_MEMBERS(EnvelopeBorder)
    WAVEPANE_COLOR_MEMBERS(Slider)
    WAVEPANE_COLOR_MEMBERS(UnSelectedChannel)
#undef WAVEPANE_COLOR_MEMBERS
    STDMETHOD(get_SpectralLow)(LONG* pVal) override;
    STDMETHOD(put_SpectralLow)(LONG newVal) override;
    STDMETHOD(get_SpectralHigh)(LONG* pVal) override;
    STDMETHOD(put_SpectralHigh)(LONG newVal) override;

    // Public for the control's drawing code. Writing a field here directly skips the redraw, and
    // the pens keep the old colour until ApplyColors runs.
    Values m_Values;

private:
    // The redraw a colour's put starts.
    enum class Step { kApplyColors, kInvalidateView, kRepaint };
    HRESULT GetColor(uint32_t Values::*field, OLE_COLOR* pVal) const;
    // Returns S_OK even when the colour could not be translated or no owner is set.
    HRESULT PutColor(uint32_t Values::*field, OLE_COLOR value, Step step);
    HRESULT PutSpectral(LONG Values::*field, LONG value);
};
