// The Recorder sub-object: recording options, the input components and their device.
#pragma once

#include "wavepane/document/AudioEditor3Device.h"

class CAudioRecordCallback;

class CAudioEditor3Recorder : public CPlainSubObject<CAudioEditor3Recorder, IAudioEditor3Recorder,
                                                     &CLSID_AudioEditor3Recorder, IAudioEditor3RecorderPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
    HRESULT FinalConstruct();
    void FinalRelease();

    // Creates the standard recorder and sets up the device: S_OK, or the error 9 HRESULT after
    // the "Tapewell is not registered." box.
    HRESULT Construct(CAudioEditor3* owner);
    // Binds the DirectX recorder (DXRecordEnabled); false when it cannot be created or advised.
    bool BindDirectXRecorder();
    void Shutdown();

    STDMETHOD(get_Device)(IAudioEditor3Device** pVal) override;
    STDMETHOD(get_AccuAttackTime)(LONG* pVal) override;
    STDMETHOD(put_AccuAttackTime)(LONG newVal) override;
    STDMETHOD(get_AccuAttackLevel)(LONG* pVal) override;
    STDMETHOD(put_AccuAttackLevel)(LONG newVal) override;
    STDMETHOD(get_AccuReleaseTime)(LONG* pVal) override;
    STDMETHOD(put_AccuReleaseTime)(LONG newVal) override;
    STDMETHOD(get_AccuReleaseLevel)(LONG* pVal) override;
    STDMETHOD(put_AccuReleaseLevel)(LONG newVal) override;
    STDMETHOD(get_AccuEnabled)(LONG* pVal) override;
    STDMETHOD(put_AccuEnabled)(LONG newVal) override;
    STDMETHOD(get_AGCLowLevel)(LONG* pVal) override;
    STDMETHOD(put_AGCLowLevel)(LONG newVal) override;
    STDMETHOD(get_AGCHighLevel)(LONG* pVal) override;
    STDMETHOD(put_AGCHighLevel)(LONG newVal) override;
    STDMETHOD(get_AGCAttackTime)(LONG* pVal) override;
    STDMETHOD(put_AGCAttackTime)(LONG newVal) override;
    STDMETHOD(get_AGCEnabled)(LONG* pVal) override;
    STDMETHOD(put_AGCEnabled)(LONG newVal) override;
    STDMETHOD(get_RecorderType)(LONG* pVal) override;
    STDMETHOD(put_RecorderType)(LONG newVal) override;

    CInputSelector m_Input;
    CComPtr<IAudioEditor3Device> m_pDevice;
    CAudioEditor3Device* m_DeviceObj = nullptr;
    CAudioRecordCallback* m_pStandardSink = nullptr;
    CAudioRecordCallback* m_pDirectXSink = nullptr;
};
