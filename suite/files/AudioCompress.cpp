#include "suite/files/AudioCompress.h"

using namespace suitefiles;

extern const char kRgs_AudioCompress[];

OBJECT_ENTRY_AUTO(CLSID_AudioCompress, CAudioCompress)

HRESULT CAudioCompress::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioCompress, bRegister); }

HRESULT CAudioCompress::Fail(const Status& st) { return Error(st.text.c_str(), IID_IAudioCompress, st.hr); }

STDMETHODIMP CAudioCompress::OpenStream(LONG Mode)
{
    const Status st = m_codec.Open(Mode);
    return st ? S_OK : Fail(st);
}

STDMETHODIMP CAudioCompress::SetPCMFormat(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask)
{
    const Status st = m_codec.SetPcmFormat({SampleRate, Channels, BitsPerSample, static_cast<uint32_t>(ChannelsMask)});
    return st ? S_OK : Fail(st);
}

STDMETHODIMP CAudioCompress::Convert(SAFEARRAY** InArray, SAFEARRAY** OutArray)
{
    if (!InArray || !OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!ReadByteArray(*InArray, &m_in)) return Fail(Status::Fail(kErrBadBlock, "The input is not a byte array."));
    const Status st = m_codec.Convert(m_in, &m_out);
    if (!st) return Fail(st);
    *OutArray = NewByteArray(m_out.data(), m_out.size());
    return *OutArray ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CAudioCompress::Finish(SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    return S_OK;
}

STDMETHODIMP CAudioCompress::SetReadMode(LONG) { return S_OK; }
