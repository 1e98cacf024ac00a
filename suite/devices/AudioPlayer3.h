// Bellcourt, the standard player: plays blocks through the current ALSA device and asks for
// each next block with EndArrayPlay.
#pragma once

#include "interfaces/suite_devices.h"
#include "suite/devices/PlayerComponent.h"

// Joins three parts: CPlayerComponent brings the playing members, the proxy base fires events at
// the sinks, and the private PlayerEvents base lets the core call back into the object. The mixer
// members declared here are what this class adds.
class CAudioPlayer3 : public CComObjectRootEx,
                      public CComCoClass<CAudioPlayer3, &CLSID_AudioPlayer3>,
                      public CPlayerComponent<IAudioPlayer3>,
                      public ISupportErrorInfoImpl<&IID_IAudioPlayer3>,
                      public IConnectionPointContainerImpl<CAudioPlayer3>,
                      public CProxy_IAudioPlayer3Events<CAudioPlayer3>,
                      private suitedevices::PlayerEvents {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // A request for IDispatch gets the IAudioPlayer3 pointer, so scripts and direct callers share
    // one set of members.
    BEGIN_COM_MAP(CAudioPlayer3)
    COM_INTERFACE_ENTRY(IAudioPlayer3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioPlayer3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioPlayer3)
    CONNECTION_POINT_ENTRY(CProxy_IAudioPlayer3Events<CAudioPlayer3>)
    END_CONNECTION_POINT_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(get_lineCount)(LONG* pVal) override;
    STDMETHOD(get_lineName)(BSTR* pVal) override;
    // Counts from 1; 0 means that the device has no mixer lines.
    STDMETHOD(get_lineNum)(SHORT* pVal) override;
    STDMETHOD(put_lineNum)(SHORT newVal) override;
    STDMETHOD(get_lineVolume)(LONG* pVal) override;
    // The core refuses values outside 0 to 65535.
    STDMETHOD(put_lineVolume)(LONG newVal) override;
    STDMETHOD(get_lineVolumeBalance)(SHORT* pVal) override;
    // The core refuses values outside 0 to 100.
    STDMETHOD(put_lineVolumeBalance)(SHORT newVal) override;
    STDMETHOD(get_lineMute)(LONG* pVal) override;
    // 0 lets the line sound, and other values mute it.
    STDMETHOD(put_lineMute)(LONG newVal) override;
    STDMETHOD(get_lineAdvancedCount)(LONG* pVal) override;
    STDMETHOD(get_lineAdvancedName)(SHORT Index, BSTR* pVal) override;
    // Gives VT_BOOL for a switch and VT_I4 for other controls.
    STDMETHOD(get_lineAdvancedValue)(SHORT Index, VARIANT* pVal) override;
    STDMETHOD(put_lineAdvancedValue)(SHORT Index, VARIANT newVal) override;

private:
    // The core's request for a block reaches clients as EndArrayPlay.
    void RaiseBlockRequest() override { Fire_EndArrayPlay(); }
    void RaiseTimer(LONG position, SAFEARRAY** levels) override { Fire_Timer(position, levels); }
    void RaiseEndPlay() override { Fire_EndPlay(); }
};
