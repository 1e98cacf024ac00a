/*
 * Implements the COM audio-file object, which is idle, reading through m_decoder or writing
 * through m_writer, as m_mode records. OpenRead and OpenWrite first drop whatever was open,
 * ReadArray and WriteArray then move blocks, and Close finishes. The SetFormat methods only store
 * values in m_settings, which OpenWrite turns into an output plan, so they must come before it.
 * Raw input settings likewise come before OpenRead, while the "AudioArray" conversion values come
 * after it. Failures leave through Fail as an HRESULT with a text.
 */
#include "suite/files/AudioFile3.h"

#include <algorithm>

#include "suite/files/AudioInfo.h"
#include "suite/files/WmaProfiles.h"

using namespace suitefiles;

extern const char kRgs_AudioFile3[];

OBJECT_ENTRY_AUTO(CLSID_AudioFile3, CAudioFile3)

namespace {
// Caps the audio one ReadArray call can request through Size. At 4 bytes per frame this is
// 67108864 / 4 = 16777216 frames.
constexpr size_t kMaxBlockBytes = 64u << 20;
}  // namespace

HRESULT CAudioFile3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioFile3, bRegister); }

// An output still open at this point is aborted, not finished, so a client must call Close itself
// to complete a file.
void CAudioFile3::FinalRelease() { CloseAll(); }

// Publishes the text as COM error information and returns the status code. Call it only with a
// failed status.
HRESULT CAudioFile3::Fail(const Status& st) { return Error(st.text.c_str(), IID_IAudioFile3, st.hr); }

// Zero passes for each of the three values. Setters that need a real number, such as SetFormatOGG
// and SetFormatMP2, test for zero themselves.
HRESULT CAudioFile3::CheckFormat(LONG rate, LONG channels, LONG bits)
{
    if (rate < 0 || rate > kMaxRate) return Fail(Status::Fail(kErrInvalidArg, "The sample rate is out of range."));
    if (channels < 0 || channels > kMaxChannels)
        return Fail(Status::Fail(kErrInvalidArg, "The channel count must lie between 1 and 18."));
    if (bits != 0 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(Status::Fail(kErrInvalidArg, "The sample size must be 8, 16, 24 or 32 bits."));
    return S_OK;
}

// Works from whatever mode the object is in. m_settings, m_raw and m_opened are left alone, so
// formats set earlier and the facts of the last file read survive into the next open.
void CAudioFile3::CloseAll()
{
    m_decoder.Close();
    m_writer.Abort();
    m_writeFailure = Status::Ok();
    m_mode = Mode::Idle;
}

// Describes the open input while reading, the plan in use while writing, and the format set last
// while idle.
AudioFacts CAudioFile3::Facts() const
{
    AudioFacts f;
    if (m_mode == Mode::Reading) {
        const DecodedInfo& i = m_decoder.Info();
        f.rate = i.format.rate;
        f.channels = i.format.channels;
        f.bits = i.format.bits;
        f.mask = i.format.mask;
        f.blockAlign = i.format.FrameBytes();
        f.formatTag = i.formatTag;
        f.text = i.formatText;
        f.lengthKnown = true;
        f.durationMs = i.durationMs;
        f.totalFrames = i.totalFrames;
        f.dataBytes = i.dataBytes;
        // Unlike the values above, this one comes from the decoder itself and follows its
        // progress, so repeated calls can differ.
        f.bytesDecoded = m_decoder.BytesDecoded();
        return f;
    }
    OutputPlan plan;
    if (m_mode == Mode::Writing) {
        plan = m_writer.Plan();
        f.text = DescribeOutput(plan);
    } else {
        // While idle there is no output path, so a fixed extension stands in, and no source is
        // passed. A plan that cannot be built is replaced by an empty one, so the call still
        // returns facts.
        if (!BuildOutputPlan(m_settings.lastSaveType, ".m4a", m_settings, nullptr, &plan)) plan = OutputPlan{};
        f.text = DescribeSettings(m_settings);
        // These two formats are set after the plan attempt, so they hold whether or not it
        // succeeded. VOX is reported as one channel of 4 bits, MPC as two channels of 16 bits.
        if (m_settings.lastSaveType == kSaveVox) plan.format = {m_settings.voxRate, 1, 4, 0};
        if (m_settings.lastSaveType == kSaveMpc) plan.format = {m_settings.mpcRate, 2, 16, 0};
    }
    f.rate = plan.format.rate;
    f.channels = plan.format.channels;
    f.bits = plan.format.bits;
    // The plan's mask is kept only if it names as many speakers as there are channels. A stereo
    // mask on a six-channel plan gives way to the default for six.
    f.mask = f.channels > 0 ? (CountMaskChannels(plan.format.mask) == f.channels ? plan.format.mask
                                                                                 : DefaultChannelMask(f.channels))
                            : 0;
    f.formatTag = OutputFormatTag(plan);
    // Only whole-byte samples have a block size here: 2 channels of 16 bits give 4, while the
    // 4-bit VOX format gives 0, meaning not known.
    f.blockAlign = f.bits % 8 == 0 ? f.channels * f.bits / 8 : 0;
    return f;
}

// A failed open leaves the object idle, with the previous file already closed and m_opened still
// describing the last file that opened successfully.
STDMETHODIMP CAudioFile3::OpenRead(BSTR FileName)
{
    CloseAll();
    // Copied and cleared before the open, so the raw settings are used up even when the open fails
    // and must be set again for another try.
    const RawInput raw = m_raw;
    m_raw = RawInput{};  // raw settings hold for one file
    // Conversion values belong to one file. Setting them before OpenRead has no effect, because
    // they are cleared here.
    m_arrayEnabled = false;
    m_arrayFormat = PcmFormat{};
    const Status st = m_decoder.Open(BstrToUtf8(FileName), raw);
    if (!st) return Fail(st);
    m_opened = m_decoder.Info();
    m_mode = Mode::Reading;
    return S_OK;
}

// The previous file is closed before anything is checked, so a refused call also ends what was
// open. FormatType selects the output; lastSaveType does not override it here.
STDMETHODIMP CAudioFile3::OpenWrite(BSTR FileName, LONG FormatType)
{
    CloseAll();
    const std::string path = BstrToUtf8(FileName);
    // The WMA switch is consulted only here. SetFormatWMA still stores a profile while it is off.
    if (FormatType == kSaveWma && !m_wmaEnabled)
        return Fail(Status::Fail(kErrNoEncoder, "WMA output is switched off on this object."));
    OutputPlan plan;
    // The file read last, if there is one, is offered to the plan as its source, even after that
    // file has been closed.
    Status st = BuildOutputPlan(FormatType, path, m_settings, m_opened ? &*m_opened : nullptr, &plan);
    if (st) st = m_writer.Open(path, plan);
    if (!st) return Fail(st);
    m_mode = Mode::Writing;
    return S_OK;
}

STDMETHODIMP CAudioFile3::Close()
{
    if (m_mode == Mode::Writing) {
        // If a block was refused earlier, the output is aborted and that first failure is reported
        // again. A client that ignored the WriteArray error still learns of it here.
        Status st = m_writeFailure;
        if (st) {
            st = m_writer.Close();
        } else {
            m_writer.Abort();
        }
        // State is reset before the result is returned, so the object is idle even when finishing
        // the file failed.
        m_writeFailure = Status::Ok();
        m_mode = Mode::Idle;
        if (!st) return Fail(st);
        return S_OK;
    }
    CloseAll();
    return S_OK;
}

STDMETHODIMP CAudioFile3::WriteArray(SAFEARRAY** Array)
{
    if (!Array) return E_POINTER;
    if (m_mode != Mode::Writing) return Fail(Status::Fail(kErrNotOpen, "No file is open for writing."));
    // A Status tests true on success, so this branch runs after an earlier refused block. Each
    // later block then gets the same error and never reaches the writer.
    if (!m_writeFailure) return Fail(m_writeFailure);
    // A block of the wrong type is turned away without setting m_writeFailure, so the output stays
    // usable and the client can send a proper block.
    if (!ReadByteArray(*Array, &m_input)) return Fail(Status::Fail(kErrBadBlock, "The block is not a byte array."));
    const Status st = m_writer.WriteBlock(m_input.data(), m_input.size());
    if (!st) {
        m_writeFailure = st;
        return Fail(st);
    }
    return S_OK;
}

// Hands the decoder the wanted block format, or an empty one when conversion is off. Outside
// reading there is no decoder to tell, and the call succeeds.
HRESULT CAudioFile3::ApplyTarget()
{
    if (m_mode != Mode::Reading) return S_OK;
    const Status st = m_decoder.SetTarget(m_arrayEnabled ? m_arrayFormat : PcmFormat{});
    return st ? S_OK : Fail(st);
}

// Each block is a header for the output format followed by the decoded audio, built in m_block and
// copied into a new array that the caller owns.
STDMETHODIMP CAudioFile3::ReadArray(LONG Size, SAFEARRAY** Array)
{
    if (!Array) return E_POINTER;
    *Array = nullptr;
    if (m_mode != Mode::Reading) return Fail(Status::Fail(kErrNotOpen, "No file is open for reading."));
    const PcmFormat& f = m_decoder.OutputFormat();
    const int64_t limit = static_cast<int64_t>(kMaxBlockBytes / static_cast<size_t>(f.FrameBytes()));
    // A Size below 1 asks for as many frames as the source's sample rate, for example 44100 for a
    // 44100 Hz file. Larger requests are cut to the limit.
    const int64_t frames = Size < 1 ? m_decoder.Info().format.rate : std::min<int64_t>(Size, limit);
    m_block.resize(BlockHeaderSize(f));
    WriteBlockHeader(f, m_block.data());
    // The header is always present, so only growth beyond this size shows that Read delivered
    // audio.
    const size_t header = m_block.size();
    bool end = false;
    const Status st = m_decoder.Read(frames, &m_block, &end);
    if (!st) return Fail(st);
    // The end is an empty array.
    *Array = m_block.size() > header ? NewByteArray(m_block.data(), m_block.size()) : NewByteArray(nullptr, 0);
    return *Array ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CAudioFile3::get_AudioInfo(IAudioInfo** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    CComObject<CAudioInfo>* info = nullptr;
    HRESULT hr = CComObject<CAudioInfo>::CreateInstance(&info);
    if (FAILED(hr)) return hr;
    // The information object is tied to this one before the caller receives it, so it has a source
    // from its first use.
    info->Attach(this);
    // CreateInstance returns an object with no references. This call takes the first one, and it
    // belongs to the caller.
    return info->QueryInterface(IID_IAudioInfo, reinterpret_cast<void**>(pVal));
}

// The WAV setters: codec `tag` with its format, after CheckFormat.
HRESULT CAudioFile3::SetWavCodec(int tag, LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask)
{
    // Checked before anything is stored, so a refused call leaves the earlier format and
    // lastSaveType as they were. The other setters with a check keep the same order.
    HRESULT hr = CheckFormat(SampleRate, Channels, BitsPerSample);
    if (FAILED(hr)) return hr;
    m_settings.wavTag = tag;
    m_settings.wav = {SampleRate, Channels, BitsPerSample, static_cast<uint32_t>(ChannelsMask)};
    // Facts uses this to choose which format to describe while the object is idle.
    m_settings.lastSaveType = kSaveWav;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatPCM(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask)
{
    return SetWavCodec(1, SampleRate, Channels, BitsPerSample, ChannelsMask);
}

STDMETHODIMP CAudioFile3::SetFormatGSM610(LONG SampleRate)
{
    // The channel count is fixed at 1 for the check, and only the rate is stored. The values of
    // the WAV setters stay untouched, because this format has a save type of its own.
    HRESULT hr = CheckFormat(SampleRate, 1, 0);
    if (FAILED(hr)) return hr;
    m_settings.gsmRate = SampleRate;
    m_settings.lastSaveType = kSaveWavGsm;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatMSADPCM(LONG SampleRate, LONG Channels)
{
    // Sample size and speaker mask are passed as 0, which CheckFormat accepts as not given. The
    // A-law and mu-law setters do the same.
    return SetWavCodec(2, SampleRate, Channels, 0, 0);
}

// The third argument is accepted for the interface's sake and ignored.
STDMETHODIMP CAudioFile3::SetFormatIMAADPCM(LONG SampleRate, LONG Channels, LONG)
{
    HRESULT hr = CheckFormat(SampleRate, Channels, 0);
    if (FAILED(hr)) return hr;
    m_settings.imaRate = SampleRate;
    m_settings.imaChannels = Channels;
    m_settings.lastSaveType = kSaveWavIma;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatALaw(LONG SampleRate, LONG Channels)
{
    return SetWavCodec(6, SampleRate, Channels, 0, 0);
}

STDMETHODIMP CAudioFile3::SetFormatMuLaw(LONG SampleRate, LONG Channels)
{
    return SetWavCodec(7, SampleRate, Channels, 0, 0);
}

STDMETHODIMP CAudioFile3::SetFormatOGG(LONG SampleRate, LONG Channels, LONG Bitrate, LONG MinBitrate, LONG MaxBitrate,
                                       LONG Quality)
{
    HRESULT hr = CheckFormat(SampleRate, Channels, 0);
    if (FAILED(hr)) return hr;
    // Zero is refused for rate and channels but allowed for the three bitrates.
    if (SampleRate == 0 || Channels == 0 || Bitrate < 0 || MinBitrate < 0 || MaxBitrate < 0 || Quality > 1000)
        return Fail(Status::Fail(kErrInvalidArg, "The OGG settings are out of range."));
    m_settings.oggRate = SampleRate;
    m_settings.oggChannels = Channels;
    m_settings.oggBitrate = Bitrate;
    m_settings.oggMin = MinBitrate;
    m_settings.oggMax = MaxBitrate;
    // All negative qualities are stored as the single value -1. So -5 becomes -1, 1000 is kept and
    // 1001 has already been refused.
    m_settings.oggQuality = Quality < 0 ? -1 : Quality;
    m_settings.lastSaveType = kSaveOgg;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatVOX(LONG SampleRate)
{
    HRESULT hr = CheckFormat(SampleRate, 1, 0);
    if (FAILED(hr)) return hr;
    m_settings.voxRate = SampleRate;
    m_settings.lastSaveType = kSaveVox;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatMP2(LONG SampleRate, LONG Bitrate, LONG Channels)
{
    HRESULT hr = CheckFormat(SampleRate, Channels, 0);
    if (FAILED(hr)) return hr;
    // Stricter than CheckFormat: rate, channels and bitrate must all be given, and there can be at
    // most two channels.
    if (SampleRate == 0 || Channels == 0 || Channels > 2 || Bitrate <= 0)
        return Fail(Status::Fail(kErrInvalidArg, "The MP2 settings are out of range."));
    m_settings.mp2Rate = SampleRate;
    m_settings.mp2Bitrate = Bitrate;
    m_settings.mp2Channels = Channels;
    m_settings.lastSaveType = kSaveMp2;
    return S_OK;
}

// Takes a snapshot of the format object. Later changes to that object have no effect until it is
// passed in again.
STDMETHODIMP CAudioFile3::SetFormatMP3(IDispatch* Format)
{
    CComQIPtr<IAudioFormatMP3> mp3(Format);
    if (!mp3) return Fail(Status::Fail(kErrInvalidArg, "The MP3 format needs an MP3 format object."));
    // Starts from the defaults of Mp3Settings, not from the values set last, so nothing of an
    // earlier MP3 format carries over.
    Mp3Settings s;
    VARIANT_BOOL b = 0;
    // COM flags are VARIANT_BOOL and the settings use bool, so they cannot be read straight into
    // the fields as the numbers are. A getter that fails leaves the default in place.
    auto flag = [&](HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*get)(VARIANT_BOOL*), bool* out) {
        if (SUCCEEDED((mp3.p->*get)(&b))) *out = b != 0;
    };
    mp3->get_Preset(&s.preset);
    mp3->get_AltPreset(&s.altPreset);
    mp3->get_VbrBitrate(&s.vbrBitrate);
    mp3->get_VbrQuality(&s.vbrQuality);
    mp3->get_VbrCodingMethod(&s.vbrCodingMethod);
    mp3->get_AbrBitrate(&s.abrBitrate);
    mp3->get_TypeStereo(&s.typeStereo);
    mp3->get_EncoderQuality(&s.encoderQuality);
    flag(&IAudioFormatMP3::get_WritingVBRHeader, &s.writingVbrHeader);
    flag(&IAudioFormatMP3::get_BitReservoir, &s.bitReservoir);
    flag(&IAudioFormatMP3::get_BlockTypeControl, &s.blockTypeControl);
    flag(&IAudioFormatMP3::get_ShortBlocks, &s.shortBlocks);
    mp3->get_Emphasis(&s.emphasis);
    flag(&IAudioFormatMP3::get_StrictISOCompliance, &s.strictIsoCompliance);
    flag(&IAudioFormatMP3::get_StrictlyEnforceMinBitrate, &s.strictlyEnforceMinBitrate);
    mp3->get_ATHControlMode(&s.athControlMode);
    mp3->get_LowPassFrequency(&s.lowPassFrequency);
    mp3->get_HighPassFrequency(&s.highPassFrequency);
    mp3->get_LowPassWidth(&s.lowPassWidth);
    mp3->get_HighPassWidth(&s.highPassWidth);
    flag(&IAudioFormatMP3::get_ErrorProtection, &s.errorProtection);
    mp3->get_SampleRate(&s.sampleRate);
    mp3->get_Channels(&s.channels);
    mp3->get_Bitrate(&s.bitrate);
    m_settings.mp3 = s;
    m_settings.lastSaveType = kSaveMp3;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatMPC(LONG SampleRate, LONG Version, float Quality)
{
    // Checked as two channels, the count Facts also reports for this format. Version and quality
    // are stored without a range check.
    HRESULT hr = CheckFormat(SampleRate, 2, 0);
    if (FAILED(hr)) return hr;
    m_settings.mpcRate = SampleRate;
    m_settings.mpcVersion = Version;
    m_settings.mpcQuality = Quality;
    m_settings.lastSaveType = kSaveMpc;
    return S_OK;
}

// Describes the input of the next OpenRead, not an output, so lastSaveType is left alone. This and
// SetRawPCM fill the same m_raw, and the later call wins.
STDMETHODIMP CAudioFile3::SetRawFormat(LONG CompressionType, LONG SampleRate, LONG Channels)
{
    HRESULT hr = CheckFormat(SampleRate, Channels, 0);
    if (FAILED(hr)) return hr;
    if (CompressionType != 3 && CompressionType != 6 && CompressionType != 7 && CompressionType != 49)
        return Fail(Status::Fail(kErrBadFormat, "The raw compression type " + std::to_string(CompressionType) +
                                                    " is not supported (3, 6, 7 and 49 are)."));
    m_raw.kind = RawInput::Compressed;
    m_raw.formatTag = CompressionType;
    // The sample size is fixed at 16 bits, since the caller gives none for compressed input.
    m_raw.pcm = {SampleRate, Channels, 16, 0};
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetRawPCM(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask,
                                    LONG FormatTag)
{
    // Rate, channels and sample size may be 0 here, and the speaker mask is stored unchecked.
    HRESULT hr = CheckFormat(SampleRate, Channels, BitsPerSample);
    if (FAILED(hr)) return hr;
    if (FormatTag != 1 && FormatTag != 3)
        return Fail(Status::Fail(kErrBadFormat, "Raw PCM is integer (format tag 1) or float (format tag 3)."));
    m_raw.kind = RawInput::Pcm;
    m_raw.formatTag = FormatTag;
    m_raw.pcm = {SampleRate, Channels, BitsPerSample, static_cast<uint32_t>(ChannelsMask)};
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatAAC(IDispatch* Format)
{
    CComQIPtr<IAudioFormatAAC> aac(Format);
    if (!aac) return Fail(Status::Fail(kErrInvalidArg, "The AAC format needs an AAC format object."));
    // Rate, channels and bitrate start from the current settings, so a getter that fails without
    // writing keeps the earlier value. They go into locals first so that a refused format changes
    // nothing.
    LONG rate = m_settings.aacRate, channels = m_settings.aacChannels, bitrate = m_settings.aacBitrate, type = 2;
    aac->get_SampleRate(&rate);
    aac->get_Channels(&channels);
    aac->get_Bitrate(&bitrate);
    aac->get_ObjectType(&type);
    HRESULT hr = CheckFormat(rate, channels, 0);
    if (FAILED(hr)) return hr;
    m_settings.aacRate = rate;
    m_settings.aacChannels = channels;
    m_settings.aacBitrate = bitrate;
    m_settings.aacObjectType = type;
    // A mask set through "AACChannelsMask" survives only while it fits the channel count. One made
    // for six speakers is cleared when the count becomes 2.
    if (CountMaskChannels(m_settings.aacMask) != channels) m_settings.aacMask = 0;
    m_settings.lastSaveType = kSaveAac;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatAMR(LONG SampleRate, LONG BitrateIndex)
{
    if (SampleRate != 8000 && SampleRate != 16000)
        return Fail(Status::Fail(kErrInvalidArg, "AMR is written at 8000 Hz (narrow band) or 16000 Hz (wide band)."));
    // Positions run from 0 to 8 in wide band and 0 to 7 in narrow band, so 8 is valid at 16000 Hz
    // and refused at 8000 Hz.
    if (BitrateIndex < 0 || BitrateIndex >= (SampleRate == 16000 ? 9 : 8))
        return Fail(Status::Fail(kErrInvalidArg, "The AMR bitrate position is out of range."));
    m_settings.amrRate = SampleRate;
    m_settings.amrIndex = BitrateIndex;
    m_settings.lastSaveType = kSaveAmr;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetFormatWMA(IDispatch* Format)
{
    CComQIPtr<IAudioFormatWMA> wma(Format);
    if (!wma) return Fail(Status::Fail(kErrInvalidArg, "The WMA format needs a WMA format object."));
    BSTR name = nullptr;
    WmaProfile p{};
    // The profile is fetched by name and looked up again, so both steps must succeed. The lookup
    // is not tried when the getter fails.
    const bool ok = SUCCEEDED(wma->get_ProfileName(&name)) && WmaProfiles::FromName(BstrToUtf8(name), &p);
    // The caller owns a string returned by a COM getter, so it is freed before the result is
    // judged. SysFreeString accepts null.
    SysFreeString(name);
    if (!ok) return Fail(Status::Fail(kErrInvalidArg, "The WMA format object has no profile selected."));
    m_settings.wma = p;
    m_settings.lastSaveType = kSaveWma;
    return S_OK;
}

STDMETHODIMP CAudioFile3::get_wmaFormatEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_wmaEnabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Takes effect at the next OpenWrite; a WMA output already open continues.
STDMETHODIMP CAudioFile3::put_wmaFormatEnabled(VARIANT_BOOL newVal)
{
    m_wmaEnabled = newVal != 0;
    return S_OK;
}

STDMETHODIMP CAudioFile3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    const std::string name = BstrToUtf8(ParamName);
    LONG v = 0;
    // Converted up front but judged only under a known name, so an unknown name with a text value
    // still succeeds.
    const bool isNumber = VariantToLong(ParamValue, &v);
    auto bad = [&]() { return Fail(Status::Fail(kErrInvalidArg, "The value of \"" + name + "\" is not a number.")); };
    if (name == "AudioArrayEnabled") {
        if (!isNumber) return bad();
        m_arrayEnabled = v != 0;
        // Switching on applies all values collected so far at once. Setting rate 22050 and
        // channels 1 first and then enabling gives the decoder one complete target.
        return ApplyTarget();
    }
    if (name == "AudioArrayChannels" || name == "AudioArraySampleRate" || name == "AudioArraySampleSize" ||
        name == "AudioArrayChannelsMask") {
        if (!isNumber) return bad();
        if (name == "AudioArrayChannels") m_arrayFormat.channels = v;
        if (name == "AudioArraySampleRate") m_arrayFormat.rate = v;
        if (name == "AudioArraySampleSize") m_arrayFormat.bits = v;
        if (name == "AudioArrayChannelsMask") m_arrayFormat.mask = static_cast<uint32_t>(v);
        // While conversion is on, each change reaches the decoder immediately, including
        // half-finished combinations. While it is off, the value is only remembered.
        return m_arrayEnabled ? ApplyTarget() : S_OK;
    }
    if (name == "AACChannelsMask") {
        if (!isNumber) return bad();
        // Set this after SetFormatAAC, or with a matching channel count, because that method
        // clears a mask that does not fit.
        m_settings.aacMask = static_cast<uint32_t>(v);
        return S_OK;
    }
    return S_OK;  // names of other components are ignored
}
