// Quillmere, the DirectX recorder: records from the current ALSA device in blocks of the set
// length; it has no mixer members of its own.
#pragma once

#include <memory>

#include "interfaces/suite_devices.h"
#include "suite/devices/RecorderCore.h"

class CAudioDXRecord3 : public CComObjectRootEx,
                        public CComCoClass<CAudioDXRecord3, &CLSID_AudioDXRecord3>,
                        public IDispatchImpl<IAudioDXRecord3>,
                        public ISupportErrorInfoImpl<&IID_IAudioDXRecord3>,
                        public IConnectionPointContainerImpl<CAudioDXRecord3>,
                        public CProxy_IAudioDXRecord3Events<CAudioDXRecord3>,
                        private suitedevices::RecorderEvents {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    BEGIN_COM_MAP(CAudioDXRecord3)
        COM_INTERFACE_ENTRY(IAudioDXRecord3)
        COM_INTERFACE_ENTRY2(IDispatch, IAudioDXRecord3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioDXRecord3)
        CONNECTION_POINT_ENTRY(CProxy_IAudioDXRecord3Events<CAudioDXRecord3>)
    END_CONNECTION_POINT_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(OpenDevice)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelMask) override;
    STDMETHOD(CloseDevice)() override;
    STDMETHOD(GetRecordedArray)(SAFEARRAY** Array) override;
    STDMETHOD(GetRecentArray)(LONG Frames, SAFEARRAY** Array) override;
    STDMETHOD(SetTimerInterval)(LONG Milliseconds) override;
    STDMETHOD(get_devInputCount)(LONG* pVal) override;
    STDMETHOD(get_devInputName)(BSTR* pVal) override;
    STDMETHOD(get_devInputNum)(LONG* pVal) override;
    STDMETHOD(put_devInputNum)(LONG newVal) override;
    STDMETHOD(SetRecordLength)(LONG Milliseconds) override;
    STDMETHOD(get_LevelDynamicRange)(LONG* pVal) override;
    STDMETHOD(put_LevelDynamicRange)(LONG newVal) override;
    STDMETHOD(get_LevelTimeRange)(LONG* pVal) override;
    STDMETHOD(put_LevelTimeRange)(LONG newVal) override;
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

private:
    void RaiseEndArrayRecord(LONG frames) override;
    void RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels) override;
    void RaiseGainChange(LONG gain) override { Fire_GainChange(gain); }

    std::unique_ptr<suitedevices::RecorderCore> m_core;
};
