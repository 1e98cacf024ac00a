// Knotwillow's stream codec object: PCM streams over StreamCodec, the coded modes (MP3, A-law,
// mu-law, IMA ADPCM) over an AudioCompressModeCodec with the PCM side in any sample size.
#pragma once

#include "suite/files/AudioCompressModeCodec.h"
#include "suite/files/FilesCom.h"
#include "suite/files/StreamCodec.h"

#include <memory>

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

    static bool KnownMode(LONG mode);

private:
    HRESULT Fail(const suitefiles::Status& st);
    // The coded read stream's samples (whole frames of them) behind a block header in m_out.
    void TakeDecodedFrames();
    HRESULT SelectReadMode(LONG mode);

    suitefiles::StreamCodec m_codec;
    std::vector<uint8_t> m_in, m_out;
    // The coded mode of the open stream (none for PCM), the read stream's PCM format, and the mode
    // chosen for the next read stream.
    std::unique_ptr<suitefiles::AudioCompressModeCodec> m_mode;
    suitefiles::PcmFormat m_format;
    bool m_open = false;
    LONG m_nextReadMode = suitefiles::StreamCodec::kModePcm;
    std::vector<int16_t> m_decoded;
};
