// The information object of an audio-file object: the format of the open file, of the output, or
// of the format set last. It reads its owner live, so progress values follow the decoding.
#pragma once

#include "suite/files/AudioFile3.h"

class CAudioInfo : public CComObjectRootEx,
                   public IDispatchImpl<IAudioInfo>,
                   public ISupportErrorInfoImpl<&IID_IAudioInfo> {
public:
    BEGIN_COM_MAP(CAudioInfo)
    COM_INTERFACE_ENTRY(IAudioInfo)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioInfo)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // Holds a reference to its owner for its whole life.
    void Attach(CAudioFile3* owner);
    void FinalRelease();

    STDMETHOD(get_SampleRate)(LONG* pVal) override;
    STDMETHOD(get_Duration)(VARIANT* pVal) override;
    STDMETHOD(get_TotalSamples)(VARIANT* pVal) override;
    STDMETHOD(get_Channels)(LONG* pVal) override;
    STDMETHOD(get_BitsPerSample)(LONG* pVal) override;
    STDMETHOD(get_FormatTag)(LONG* pVal) override;
    STDMETHOD(get_FormatString)(BSTR* pVal) override;
    STDMETHOD(get_BlockAlign)(LONG* pVal) override;
    STDMETHOD(get_DataBytes)(VARIANT* pVal) override;
    STDMETHOD(get_BytesDecoded)(VARIANT* pVal) override;
    STDMETHOD(get_ChannelsMask)(LONG* pVal) override;

private:
    HRESULT Number(LONG* out, int value);
    HRESULT Count(VARIANT* out, int64_t value);
    CAudioFile3* m_owner = nullptr;
};
