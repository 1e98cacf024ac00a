// Tapewell, the standard recorder: records from the current ALSA device in blocks of the set
// length, and sets the inputs of the device's mixer (volume, balance, recording switch and the
// advanced controls).
#pragma once

#include "interfaces/suite_devices.h"
#include "suite/devices/RecorderComponent.h"

// The recording members come from CRecorderComponent, and this class adds the mixer inputs, the
// AGC settings and SetAdditionalParam. RecorderEvents is a private base: the core is handed that
// side of the object in FinalConstruct, and outside code cannot reach it.
class CAudioRecord3 : public CComObjectRootEx,
                      public CComCoClass<CAudioRecord3, &CLSID_AudioRecord3>,
                      public CRecorderComponent<IAudioRecord3>,
                      public ISupportErrorInfoImpl<&IID_IAudioRecord3>,
                      public IConnectionPointContainerImpl<CAudioRecord3>,
                      public CProxy_IAudioRecord3Events<CAudioRecord3>,
                      private suitedevices::RecorderEvents {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // IDispatch leads to IAudioRecord3, so late-bound clients use the same members as those bound
    // to the interface.
    BEGIN_COM_MAP(CAudioRecord3)
    COM_INTERFACE_ENTRY(IAudioRecord3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioRecord3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioRecord3)
    CONNECTION_POINT_ENTRY(CProxy_IAudioRecord3Events<CAudioRecord3>)
    END_CONNECTION_POINT_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(get_devSrcEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_srcInputCount)(LONG* pVal) override;
    // An empty name with S_OK is the answer when there is no mixer.
    STDMETHOD(get_srcInputName)(BSTR* pVal) override;
    // Counts from 1, with 0 for a device without mixer lines.
    STDMETHOD(get_srcInputNum)(LONG* pVal) override;
    STDMETHOD(put_srcInputNum)(LONG newVal) override;
    // VARIANT_FALSE both for an input without a volume control and for a device without a mixer.
    STDMETHOD(get_srcVolumeEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_srcVolume)(LONG* pVal) override;
    STDMETHOD(put_srcVolume)(LONG newVal) override;
    STDMETHOD(get_srcVolumeBalanceEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_srcVolumeBalance)(LONG* pVal) override;
    // Takes 0 to 100; other values give E_INVALIDARG.
    STDMETHOD(put_srcVolumeBalance)(LONG newVal) override;
    STDMETHOD(get_srcSelect)(VARIANT_BOOL* pVal) override;
    // Sets the recording switch of the current input.
    STDMETHOD(put_srcSelect)(VARIANT_BOOL newVal) override;
    // The highest index and not the count, so a loop must run up to and including this value.
    STDMETHOD(get_srcAdvancedCount)(LONG* pVal) override;
    STDMETHOD(get_srcAdvancedName)(LONG Index, BSTR* pVal) override;
    // The type of the VARIANT tells the kind of control: VT_BOOL for a switch, VT_I4 for a level.
    STDMETHOD(get_srcAdvancedValue)(LONG Index, VARIANT* pVal) override;
    STDMETHOD(put_srcAdvancedValue)(LONG Index, VARIANT newVal) override;
    // This and the next seven members have their bodies in the DEVICE_STORED_PROPERTY lines of the
    // .cpp file.
    STDMETHOD(get_AGCLowLevel)(LONG* pVal) override;
    STDMETHOD(put_AGCLowLevel)(LONG newVal) override;
    STDMETHOD(get_AGCHighLevel)(LONG* pVal) override;
    STDMETHOD(put_AGCHighLevel)(LONG newVal) override;
    STDMETHOD(get_AGCAttackTime)(LONG* pVal) override;
    STDMETHOD(put_AGCAttackTime)(LONG newVal) override;
    STDMETHOD(get_AGCEnabled)(LONG* pVal) override;
    STDMETHOD(put_AGCEnabled)(LONG newVal) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;

private:
    // The count goes out to the sinks inside a VARIANT.
    void RaiseEndArrayRecord(LONG frames) override;
    void RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels) override;
    void RaiseGainChange(LONG gain) override { Fire_GainChange(gain); }
};
