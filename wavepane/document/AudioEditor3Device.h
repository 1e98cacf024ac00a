// The Device sub-object: the sound device of one side (kind 1 output, 2 input), forwarded to the
// player or the recorder that the side's selector picks.
#pragma once

#include "wavepane/document/AudioEditor3DeviceLine.h"

class CAudioEditor3Device : public CSubObject<CAudioEditor3Device, IAudioEditor3Device, &CLSID_AudioEditor3Device,
                                              IAudioEditor3DevicePending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
    HRESULT FinalConstruct();
    void FinalRelease();

    // Stores the kind and selectors, passes them to the line, sends TimerInterval to the side.
    void SetUp(int kind, COutputSelector* output, CInputSelector* input);

    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Num)(LONG* pVal) override;
    STDMETHOD(put_Num)(LONG newVal) override;
    STDMETHOD(get_Name)(BSTR* pVal) override;
    STDMETHOD(get_DeviceLines)(IAudioEditor3DeviceLine** pVal) override;
    STDMETHOD(get_BufferSize)(LONG* pVal) override;
    STDMETHOD(put_BufferSize)(LONG newVal) override;
    STDMETHOD(get_TimerInterval)(LONG* pVal) override;
    STDMETHOD(put_TimerInterval)(LONG newVal) override;
    STDMETHOD(get_BufferCount)(LONG* pVal) override;
    STDMETHOD(put_BufferCount)(LONG newVal) override;
    STDMETHOD(get_Type)(LONG* pVal) override;
    STDMETHOD(put_Type)(LONG newVal) override;
    STDMETHOD(get_LevelDynamicRange)(LONG* pVal) override;
    STDMETHOD(put_LevelDynamicRange)(LONG newVal) override;
    STDMETHOD(get_LevelTimeRange)(LONG* pVal) override;
    STDMETHOD(put_LevelTimeRange)(LONG newVal) override;

    LONG m_BufferCount = 2;
    LONG m_BufferSize = 500;
    LONG m_TimerInterval = 10;
    int m_DeviceKind = 0;
    COutputSelector* m_pOutput = nullptr;
    CInputSelector* m_pInput = nullptr;
    CComPtr<IAudioEditor3DeviceLine> m_pDeviceLine;
    CAudioEditor3DeviceLine* m_DeviceLineObj = nullptr;

private:
    void SendTimerInterval();
};
