// Knotwillow's stream codec object over StreamCodec.
#pragma once

#include "suite/files/FilesCom.h"
#include "suite/files/StreamCodec.h"

class CAudioCompress : public CComObjectRootEx,
                             public CComCoClass<CAudioCompress, &CLSID_AudioCompress>,
                             public IDispatchImpl<IAudioCompress>,
                             public ISupportErrorInfoImpl<&IID_IAudioCompress> {
public:
    BEGIN_COM_MAP(CAudioCompress)
        COM_INTERFACE_ENTRY(IAudioCompress)
        COM_INTERFACE_ENTRY2(IDispatch, IAudioCompress)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(OpenStream)(LONG Mode) override;
    STDMETHOD(Convert)(SAFEARRAY** InArray, SAFEARRAY** OutArray) override;
    STDMETHOD(SetPCMFormat)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask) override;
    STDMETHOD(Finish)(SAFEARRAY** OutArray) override;
    STDMETHOD(SetReadMode)(LONG Mode) override;

private:
    HRESULT Fail(const suitefiles::Status& st);

    suitefiles::StreamCodec m_codec;
    std::vector<uint8_t> m_in, m_out;
};
