/*
 * Holds the view's colours and passes each change on to the control. A get converts the stored
 * ARGB value to an OLE colour. A put stores the new value first and then has the owning control do
 * the redraw chosen for that property, so the redraw already sees the new colour. The two spectrum
 * limits are plain numbers with a put of their own, because they can need the whole view built
 * again.
 */
#include "wavepane/view/AudioEditor3Colors.h"

#include "wavepane/document/AudioEditor3.h"
#include "platform/ui/Drawing.h"

extern const char kRgs_AudioEditor3Colors[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Colors, CAudioEditor3Colors)

using namespace platform::ui;

namespace {
constexpr uint32_t kSelectAlpha = 0x64;
}

HRESULT CAudioEditor3Colors::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Colors, bRegister);
}

// Replaces the declared default of Scales with the system's button face; the alpha 0xFE is kept
// until the first put, which sets 0xFF.
CAudioEditor3Colors::CAudioEditor3Colors() { m_Values.Scales = OleColorToArgb(GetSysColor(COLOR_BTNFACE), 0xFE); }

HRESULT CAudioEditor3Colors::GetColor(uint32_t Values::*field, OLE_COLOR* pVal) const
{
    if (!pVal) return E_POINTER;
    *pVal = ArgbToOleColor(m_Values.*field);
    return S_OK;
}

// One body serves every colour property: `field` picks the value and `step` the redraw.
HRESULT CAudioEditor3Colors::PutColor(uint32_t Values::*field, OLE_COLOR value, Step step)
{
    COLORREF rgb = 0;
    // A colour that cannot be translated is used as plain BGR, its top byte dropped.
    if (FAILED(OleTranslateColor(value, nullptr, &rgb))) rgb = value & 0xFFFFFF;
    // The selection keeps its own alpha so that it stays translucent.
    const unsigned alpha = field == &Values::Select ? (m_Values.Select >> 24) : 0xFF;
    // Putting 0x000000FF (red) into Select at its default alpha stores 0x64FF0000; into any other
    // field it stores 0xFFFF0000.
    m_Values.*field = OleColorToArgb(rgb, alpha);
    // Without an owner the value is only stored.
    if (!m_pOwner) return S_OK;
    switch (step) {
    case Step::kApplyColors: m_pOwner->ApplyColors(); break;
    case Step::kInvalidateView: m_pOwner->InvalidateView(); break;
    case Step::kRepaint: m_pOwner->RedrawCursorAndSelection(); break;
    }
    return S_OK;
}

HRESULT CAudioEditor3Colors::PutSpectral(LONG Values::*field, LONG value)
{
    m_Values.*field = value;
    CAudioEditor3* e = m_pOwner;
    if (!e) return S_OK;
    // In the spectrum view the ramp's ends recolour the picture: the view is built again.
    if (CUndoRecord* r = e->CurrentRecord(); r && e->Status() == 0) {
        // Setting the same range again forces the rebuild; when that fails the view is not
        // invalidated, and the put still succeeds.
        if (!e->SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel])) return S_OK;
    }
    e->InvalidateView();
    return S_OK;
}

// `name` has to be both a field of Values and a property of the interface, since it is pasted into
// the method names and the member pointer.
#define WAVEPANE_COLOR_PROPERTY(name, step)                                                                 \
    STDMETHODIMP CAudioEditor3Colors::get_##name(OLE_COLOR* pVal) { return GetColor(&Values::name, pVal); } \
    STDMETHODIMP CAudioEditor3Colors::put_##name(OLE_COLOR newVal) { return PutColor(&Values::name, newVal, step); }
WAVEPANE_COLOR_PROPERTY(Select, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(FontMarker, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(Font, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(Scales, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(PlayCursor, Step::kRepaint)
WAVEPANE_COLOR_PROPERTY(Grid, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(DigitalWaveform, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(Cursor, Step::kRepaint)
WAVEPANE_COLOR_PROPERTY(CenterLine, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(Boundary, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(Background, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(AnalogWaveform, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(CueMarker, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(RangeMarker, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(RangeMarkerBackground, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(EnvelopeWaveform, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(EnvelopeBorder, Step::kApplyColors)
WAVEPANE_COLOR_PROPERTY(Slider, Step::kInvalidateView)
WAVEPANE_COLOR_PROPERTY(UnSelectedChannel, Step::kApplyColors)
#undef WAVEPANE_COLOR_PROPERTY

STDMETHODIMP CAudioEditor3Colors::get_SpectralLow(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Values.SpectralLow;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Colors::put_SpectralLow(LONG newVal) { return PutSpectral(&Values::SpectralLow, newVal); }

STDMETHODIMP CAudioEditor3Colors::get_SpectralHigh(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Values.SpectralHigh;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Colors::put_SpectralHigh(LONG newVal) { return PutSpectral(&Values::SpectralHigh, newVal); }
