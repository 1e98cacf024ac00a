// Brookvane, the DirectX player: plays blocks through the current ALSA device with a buffer of
// the set length and asks for each next block with RequestOnLoadArray. Its volume and balance
// are those of the device's first line.
#pragma once

#include "interfaces/suite_devices.h"
#include "suite/devices/PlayerComponent.h"

class CAudioDXPlayer3 : public CComObjectRootEx,
                        public CComCoClass<CAudioDXPlayer3, &CLSID_AudioDXPlayer3>,
                        public CPlayerComponent<IAudioDXPlayer3>,
                        public ISupportErrorInfoImpl<&IID_IAudioDXPlayer3>,
                        public IConnectionPointContainerImpl<CAudioDXPlayer3>,
                        public CProxy_IAudioDXPlayer3Events<CAudioDXPlayer3>,
                        private suitedevices::PlayerEvents {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    BEGIN_COM_MAP(CAudioDXPlayer3)
    COM_INTERFACE_ENTRY(IAudioDXPlayer3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioDXPlayer3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioDXPlayer3)
    CONNECTION_POINT_ENTRY(CProxy_IAudioDXPlayer3Events<CAudioDXPlayer3>)
    END_CONNECTION_POINT_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(SetBufferLength)(LONG Milliseconds) override;
    STDMETHOD(get_Volume)(LONG* pVal) override;
    STDMETHOD(put_Volume)(LONG newVal) override;
    STDMETHOD(get_VolumeBalance)(SHORT* pVal) override;
    STDMETHOD(put_VolumeBalance)(SHORT newVal) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;

private:
    void RaiseBlockRequest() override { Fire_RequestOnLoadArray(); }
    void RaiseTimer(LONG position, SAFEARRAY** levels) override { Fire_Timer(position, levels); }
    void RaiseEndPlay() override { Fire_EndPlay(); }
};
