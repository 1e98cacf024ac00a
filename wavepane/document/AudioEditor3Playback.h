// The Playback sub-object: playback options, the output components and their device.
#pragma once

#include "wavepane/document/AudioEditor3Device.h"

class CAudioPlayerCallback;

class CAudioEditor3Playback : public CSubObject<CAudioEditor3Playback, IAudioEditor3Playback,
                                                &CLSID_AudioEditor3Playback, IAudioEditor3PlaybackPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
    HRESULT FinalConstruct();
    void FinalRelease();

    // Creates the DirectX player and sets up the device: S_OK, or the error 9 HRESULT after the
    // "Brookvane is not registered." box.
    HRESULT Construct(CAudioEditor3* owner);
    // Binds the standard player (PlayerEnabled); false when it cannot be created or advised.
    bool BindStandardPlayer();
    // Disconnects the sinks and releases the device and the components.
    void Shutdown();

    STDMETHOD(get_Device)(IAudioEditor3Device** pVal) override;
    STDMETHOD(get_SpeedEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_SpeedEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_SpeedPercent)(double* pVal) override;
    STDMETHOD(put_SpeedPercent)(double newVal) override;
    STDMETHOD(get_Direction)(LONG* pVal) override;
    STDMETHOD(put_Direction)(LONG newVal) override;
    STDMETHOD(get_PlayerType)(LONG* pVal) override;
    STDMETHOD(put_PlayerType)(LONG newVal) override;
    STDMETHOD(get_StereoMode)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_StereoMode)(VARIANT_BOOL newVal) override;

    COutputSelector m_Output;
    CComPtr<IAudioEditor3Device> m_pDevice;
    CAudioEditor3Device* m_DeviceObj = nullptr;
    CAudioPlayerCallback* m_pStandardSink = nullptr;
    CAudioPlayerCallback* m_pDirectXSink = nullptr;
    double m_SpeedPercent = 100.0;
    VARIANT_BOOL m_SpeedEnabled = 0;
    LONG m_PlayType = 2;
    LONG m_MarkersPlayList = 0;
    LONG m_Direction = 1;
    VARIANT_BOOL m_StereoMode = 0;
};
