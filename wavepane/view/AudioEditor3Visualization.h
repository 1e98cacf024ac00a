// The Visualization sub-object: the control's view and marker display settings. It holds only its
// back pointer; every property reads and writes a field of the control.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Visualization
    : public CSubObject<CAudioEditor3Visualization, IAudioEditor3Visualization, &CLSID_AudioEditor3Visualization,
                        IDispatchImpl<IAudioEditor3Visualization>> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(get_BorderType)(LONG* pVal) override;
    STDMETHOD(put_BorderType)(LONG newVal) override;
    STDMETHOD(get_MousePointer)(LONG* pVal) override;
    STDMETHOD(put_MousePointer)(LONG newVal) override;
    STDMETHOD(get_MouseCustom)(BSTR* pVal) override;
    STDMETHOD(put_MouseCustom)(BSTR newVal) override;
    STDMETHOD(get_ViewType)(LONG* pVal) override;
    STDMETHOD(put_ViewType)(LONG newVal) override;
    STDMETHOD(get_RecordType)(LONG* pVal) override;
    STDMETHOD(put_RecordType)(LONG newVal) override;
    STDMETHOD(get_MarkerType)(LONG* pVal) override;
    STDMETHOD(put_MarkerType)(LONG newVal) override;
    STDMETHOD(get_MarkerBarEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkerBarEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_MarkerBackgroundEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkerBackgroundEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_MarkerToolTipEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkerToolTipEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_MarkerPointEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkerPointEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_MarkerLabelEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkerLabelEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_ChannelLabelEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_ChannelLabelEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_ChannelsInterval)(LONG* pVal) override;
    STDMETHOD(put_ChannelsInterval)(LONG newVal) override;
    STDMETHOD(get_FastChannelResize)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_FastChannelResize)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_BoundaryEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_BoundaryEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_CenterLineEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_CenterLineEnabled)(VARIANT_BOOL newVal) override;

    // The highest ViewType: 0 waveform, 1 spectrum, 2 envelope.
    static constexpr LONG kMaxViewType = 2;

private:
    // A flag of the control: stored when it differs, then the wave layer is rebuilt (or not).
    HRESULT PutFlag(VARIANT_BOOL CAudioEditor3::*field, VARIANT_BOOL value, bool redraw);
    HRESULT GetFlag(VARIANT_BOOL CAudioEditor3::*field, VARIANT_BOOL* pVal) const;
    // The current view of a document again when one is open and nothing runs; false when the
    // peak tables could not be built.
    bool ReapplyView();
};
