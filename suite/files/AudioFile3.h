// Songcrate's audio-file object: opens a file for decoding or an output for encoding, hands out
// decoded blocks and takes blocks to encode, and keeps the output formats set on it.
#pragma once

#include <optional>

#include "suite/files/AudioWriter.h"
#include "suite/files/Decoder.h"
#include "suite/files/FilesCom.h"
#include "suite/files/OutputPlan.h"

namespace suitefiles {

// What the information object reports; a field of 0 (or an empty text) is not known.
struct AudioFacts {
    // Outside reading these come from an output plan, so they describe what would be or is being
    // written.
    int rate = 0, channels = 0, bits = 0, formatTag = 0, blockAlign = 0;
    uint32_t mask = 0;
    std::string text;
    // Set only while reading. It tells a file whose length really is 0 from an output whose length
    // is not known.
    bool lengthKnown = false;
    // The first three describe the whole input, while bytesDecoded is the progress so far. All
    // four stay 0 unless a file is being read.
    int64_t durationMs = 0, totalFrames = 0, dataBytes = 0, bytesDecoded = 0;
};

}  // namespace suitefiles

// One object handles one file at a time, either reading or writing, and can be used for many files
// in turn. Output formats stay set from file to file; raw input and conversion values do not.
class CAudioFile3 : public CComObjectRootEx,
                    public CComCoClass<CAudioFile3, &CLSID_AudioFile3>,
                    public IDispatchImpl<IAudioFile3>,
                    public ISupportErrorInfoImpl<&IID_IAudioFile3> {
public:
    // IDispatch is reached through IAudioFile3, which derives from it, so scripts and typed
    // clients use the same methods.
    BEGIN_COM_MAP(CAudioFile3)
    COM_INTERFACE_ENTRY(IAudioFile3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioFile3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);
    // Runs when the last reference is gone and closes what the client left open.
    void FinalRelease();

    // Returns a copy, so the result does not change as reading or writing goes on.
    suitefiles::AudioFacts Facts() const;

    STDMETHOD(OpenRead)(BSTR FileName) override;
    STDMETHOD(OpenWrite)(BSTR FileName, LONG FormatType) override;
    STDMETHOD(Close)() override;
    STDMETHOD(WriteArray)(SAFEARRAY** Array) override;
    // Size counts frames, not bytes, and the end of the audio is reported as an empty array with
    // success.
    STDMETHOD(ReadArray)(LONG Size, SAFEARRAY** Array) override;
    STDMETHOD(get_AudioInfo)(IAudioInfo** pVal) override;
    STDMETHOD(SetFormatPCM)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask) override;
    STDMETHOD(SetFormatGSM610)(LONG SampleRate) override;
    STDMETHOD(SetFormatMSADPCM)(LONG SampleRate, LONG Channels) override;
    STDMETHOD(SetFormatIMAADPCM)(LONG SampleRate, LONG Channels, LONG Reserved) override;
    STDMETHOD(SetFormatALaw)(LONG SampleRate, LONG Channels) override;
    STDMETHOD(SetFormatMuLaw)(LONG SampleRate, LONG Channels) override;
    STDMETHOD(SetFormatOGG)
    (LONG SampleRate, LONG Channels, LONG Bitrate, LONG MinBitrate, LONG MaxBitrate, LONG Quality) override;
    STDMETHOD(SetFormatVOX)(LONG SampleRate) override;
    STDMETHOD(SetFormatMP2)(LONG SampleRate, LONG Bitrate, LONG Channels) override;
    STDMETHOD(SetFormatMP3)(IDispatch* Format) override;
    STDMETHOD(SetFormatMPC)(LONG SampleRate, LONG Version, float Quality) override;
    STDMETHOD(SetRawFormat)(LONG CompressionType, LONG SampleRate, LONG Channels) override;
    STDMETHOD(SetRawPCM)
    (LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask, LONG FormatTag) override;
    STDMETHOD(SetFormatAAC)(IDispatch* Format) override;
    STDMETHOD(SetFormatAMR)(LONG SampleRate, LONG BitrateIndex) override;
    STDMETHOD(SetFormatWMA)(IDispatch* Format) override;
    STDMETHOD(get_wmaFormatEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_wmaFormatEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;

private:
    // OpenRead and OpenWrite pass through Idle and enter their mode only after the open succeeded,
    // so Reading and Writing imply an open decoder or writer.
    enum class Mode { Idle, Reading, Writing };

    HRESULT Fail(const suitefiles::Status& st);
    HRESULT CheckFormat(LONG rate, LONG channels, LONG bits);
    HRESULT SetWavCodec(int tag, LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask);
    HRESULT ApplyTarget();
    void CloseAll();

    Mode m_mode = Mode::Idle;
    // Changed only by the setters, never by opening or closing a file.
    suitefiles::FormatSettings m_settings;
    // Used up by the next OpenRead, whether or not that succeeds.
    suitefiles::RawInput m_raw;
    suitefiles::Decoder m_decoder;
    suitefiles::AudioWriter m_writer;
    suitefiles::Status m_writeFailure;  // a refused block spoils the output
    // Empty until a first OpenRead succeeds, and kept after Close so that OpenWrite can base its
    // plan on that file.
    std::optional<suitefiles::DecodedInfo> m_opened;  // the file read last
    bool m_wmaEnabled = true;
    bool m_arrayEnabled = false;
    suitefiles::PcmFormat m_arrayFormat;  // "AudioArray..." values for the open file
    // Kept as a member so that successive ReadArray calls can reuse its memory. Its contents are
    // valid only within one call.
    std::vector<uint8_t> m_block;
    // The bytes of the block passed to WriteArray, held here for the same reason.
    std::vector<uint8_t> m_input;
};
