// The DeviceLine sub-object: the mixer lines of the device of one side, forwarded to the player
// or the recorder.
#pragma once

#include "wavepane/document/DeviceSelectors.h"
#include "wavepane/document/SubObject.h"

// Holds no line state of its own: each property call looks up the target again through the kind
// and the selectors, so a change of selector type takes effect at the next call.
class CAudioEditor3DeviceLine : public CSubObject<CAudioEditor3DeviceLine, IAudioEditor3DeviceLine,
                                                  &CLSID_AudioEditor3DeviceLine, IAudioEditor3DeviceLinePending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Num)(LONG* pVal) override;
    STDMETHOD(put_Num)(LONG newVal) override;
    STDMETHOD(get_Name)(BSTR* pVal) override;
    STDMETHOD(get_AdvancedName)(LONG Index, BSTR* pVal) override;
    STDMETHOD(get_AdvancedCount)(LONG* pVal) override;
    STDMETHOD(get_VolumeBalance)(LONG* pVal) override;
    STDMETHOD(put_VolumeBalance)(LONG newVal) override;
    STDMETHOD(get_Volume)(LONG* pVal) override;
    STDMETHOD(put_Volume)(LONG newVal) override;
    STDMETHOD(get_AdvancedValue)(LONG Index, VARIANT* pVal) override;
    STDMETHOD(put_AdvancedValue)(LONG Index, VARIANT newVal) override;
    STDMETHOD(get_Select)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Select)(VARIANT_BOOL newVal) override;

    // The initial 0 matches neither side, which keeps both helpers at null until the owner sets 1
    // or 2.
    int m_DeviceKind = 0;
    // Borrowed pointers, written by the owning device's SetUp and not released here.
    COutputSelector* m_pOutput = nullptr;
    CInputSelector* m_pInput = nullptr;

private:
    // Null unless the kind, the selector and its type all match.
    IAudioPlayer3* StandardPlayer() const;
    IAudioRecord3* StandardRecorder() const;
};
