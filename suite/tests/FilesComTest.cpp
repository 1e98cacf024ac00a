// The audio-file components through their COM surface: registered classes, vtable slots the
// editor and the program call, a few calls through IDispatch, and the error information.
#include <gtest/gtest.h>

#include <numeric>

#include "interfaces/suite_files.h"
#include "suite/files/FileStatus.h"
#include "suite/files/PcmFormat.h"
#include "suite/tests/FilesFixtures.h"

using namespace filesfixtures;

namespace {

// Gives an empty pointer when registration, creation or the query for Itf fails, so a test can
// check the result with ASSERT_TRUE before it uses it.
template <class Itf>
CComPtr<Itf> Create(const CLSID& clsid)
{
    // A static inside a template exists once per Itf, so the server is registered once for each
    // interface type used. A failure is remembered too: later calls for that type return an empty
    // pointer at once.
    static const bool registered = testsupport::RegisterServer("libsuite.so") == S_OK;
    CComPtr<Itf> p;
    if (!registered) return p;
    CComPtr<IUnknown> unk;
    // The object is created as IUnknown and run before Itf is asked for. COM has a failed
    // QueryInterface set its out pointer to null, so an unsupported interface also ends as an
    // empty p.
    if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk.p)) != S_OK) return p;
    OleRun(unk);
    unk->QueryInterface(InterfaceId<Itf>::value, reinterpret_cast<void**>(&p.p));
    return p;
}

// GetErrorInfo hands over the thread's error object and clears it, so the text can be read once.
// Call this directly after the failing call; a second call gives an empty string until another
// error is set.
std::string LastError()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info.p) != S_OK || !info) return {};
    // GetDescription allocates the BSTR for its caller, so it is freed here once the text has been
    // copied into s.
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string s = BstrToUtf8(text);
    SysFreeString(text);
    return s;
}

// The temporary lives until the end of the full expression, which covers the call it is an
// argument of. Calls through CallSlot cast it to BSTR, because the template would otherwise deduce
// CComBSTR and pass a class object where the slot takes a pointer.
CComBSTR Bstr(const std::string& s) { return CComBSTR(Utf8ToUtf16(s).c_str()); }

// Calls slot `slot` of an interface with the given arguments, as a client compiled against the
// slot numbers would.
template <class... A>
HRESULT CallSlot(void* itf, int slot, A... args)
{
    using Fn = HRESULT (*)(void*, A...);
    // The first pointer in a COM object is its vtable. Slots 0 to 2 belong to IUnknown and 3 to 6
    // to IDispatch, so an interface's own members start at 7. The signature is built from the
    // deduced argument types and nothing checks it against the real one, which is why callers
    // write LONG(8000) or VARIANT_BOOL(1) and not a bare literal.
    void** vtable = *static_cast<void***>(itf);
    return reinterpret_cast<Fn>(vtable[slot])(itf, args...);
}

// Copies a one-dimensional byte array and leaves ownership with the caller. A null array and one
// without elements both give an empty vector, which the read loops take as the end of the file.
std::vector<uint8_t> Bytes(SAFEARRAY* sa)
{
    std::vector<uint8_t> d;
    if (!sa) return d;
    void* p = nullptr;
    // With these start values a failed bounds call leaves hi below lo, and so does an array of
    // length zero; both skip the copy. For a real array both bounds are inclusive: 0 and 25 mean
    // 26 bytes.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
    if (hi >= lo && SafeArrayAccessData(sa, &p) == S_OK) {
        d.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + (hi - lo + 1));
        SafeArrayUnaccessData(sa);
    }
    return d;
}

// Copies d into a new array that the caller must release with SafeArrayDestroy. Later changes to d
// do not reach the array.
SAFEARRAY* Array(const std::vector<uint8_t>& d)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(d.size()));
    void* p = nullptr;
    // Empty input still yields a valid array of zero elements; only the copying is left out.
    if (!d.empty() && SafeArrayAccessData(sa, &p) == S_OK) {
        std::copy(d.begin(), d.end(), static_cast<uint8_t*>(p));
        SafeArrayUnaccessData(sa);
    }
    return sa;
}

// Takes the getter as a member pointer, so one helper serves all the 64-bit counters. A failed
// call and a value of another type than VT_I8 both come back as -1, which none of the expected
// counts can equal.
int64_t VariantCount(IAudioInfo* info, HRESULT (STDMETHODCALLTYPE IAudioInfo::*get)(VARIANT*))
{
    VARIANT v;
    VariantInit(&v);
    if ((info->*get)(&v) != S_OK || v.vt != VT_I8) return -1;
    return v.llVal;
}

// Decodes a whole file through the object, as the editor's open does; returns the PCM and the
// header of the first block.
struct ComDecode {
    // E_FAIL stands until the open has been called. After DecodeThrough, S_OK means that the file
    // was read up to its end block.
    HRESULT hr = E_FAIL;
    std::vector<uint8_t> header, pcm;
    int blocks = 0;
};

// Opens through slot 7, sets the parameters, reads through slot 12 until a block comes back empty,
// and closes through slot 9. The size is the number of frames asked for per block.
ComDecode DecodeThrough(IAudioFile3* file, const std::string& path, LONG size,
                        const std::vector<std::pair<std::string, LONG>>& params = {})
{
    ComDecode r;
    r.hr = CallSlot(file, 7, static_cast<BSTR>(Bstr(path)));
    if (r.hr != S_OK) return r;
    // The parameters go in after the open and before the first read, because they apply to the
    // open file only. They all travel as VT_I4, flags included.
    for (const auto& [name, value] : params) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
        EXPECT_EQ(file->SetAdditionalParam(Bstr(name), v), S_OK);
    }
    for (;;) {
        SAFEARRAY* sa = nullptr;
        // A failed read leaves its code in r.hr and ends the loop, while the normal end is S_OK
        // with an empty array. The caller can therefore tell a broken decode from a finished one.
        r.hr = CallSlot(file, 12, size, &sa);
        if (r.hr != S_OK) break;
        const std::vector<uint8_t> d = Bytes(sa);
        SafeArrayDestroy(sa);
        // A block with data starts with a header of at least 18 bytes, so anything too short for
        // even the format tag is the end mark.
        if (d.size() < 2) break;
        // The block begins with a WAVEFORMATEX, whose cbSize at offset 16 counts the bytes that
        // follow the first 18. Plain PCM has 0 there and its samples start at 18; the extensible
        // form has 22 and they start at 40.
        const size_t header = 18 + suitefiles::GetU16(d.data() + 16);
        // Each block carries a header of its own. Only the first is kept, and all of them are left
        // out of pcm, so pcm can be compared directly with the data of a WAV file.
        if (r.header.empty()) r.header.assign(d.begin(), d.begin() + header);
        r.pcm.insert(r.pcm.end(), d.begin() + header, d.end());
        ++r.blocks;
    }
    // Closes after a failed read as well, so the object can be used for the next file. The result
    // is not stored, which keeps the outcome of the reading in r.hr.
    CallSlot(file, 9);
    return r;
}

TEST(FilesCom, ClassesAreRegisteredUnderTheirProgIds)
{
    const struct {
        const char16_t* progId;
        const CLSID* clsid;
    } classes[] = {
        {u"Songcrate.AudioFile3", &CLSID_AudioFile3},        {u"Lanternby.AudioInformation", &CLSID_AudioInformation},
        {u"Knotwillow.AudioCompress", &CLSID_AudioCompress}, {u"Tunemold.AudioFormatMP3", &CLSID_AudioFormatMP3},
        {u"Tunemold.AudioFormatAAC", &CLSID_AudioFormatAAC}, {u"Tunemold.AudioFormatWMA", &CLSID_AudioFormatWMA}};
    for (const auto& c : classes) {
        // This object is created for its side effect: the ProgID lookup below needs the classes
        // registered, and this test may run first or alone.
        ASSERT_TRUE(Create<IUnknown>(CLSID_AudioFile3));
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << Utf16ToUtf8(c.progId);
        EXPECT_EQ(clsid, *c.clsid) << Utf16ToUtf8(c.progId);
    }
    // The lookup above proves only the names. These calls prove that each class can be created and
    // answers its own interface.
    EXPECT_TRUE(Create<IAudioFile3>(CLSID_AudioFile3));
    EXPECT_TRUE(Create<IAudioInformation>(CLSID_AudioInformation));
    EXPECT_TRUE(Create<IAudioCompress>(CLSID_AudioCompress));
    EXPECT_TRUE(Create<IAudioFormatMP3>(CLSID_AudioFormatMP3));
    EXPECT_TRUE(Create<IAudioFormatAAC>(CLSID_AudioFormatAAC));
    EXPECT_TRUE(Create<IAudioFormatWMA>(CLSID_AudioFormatWMA));
}

TEST(FilesCom, OpensAndDecodesThroughTheSlots)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    ASSERT_TRUE(file);
    EXPECT_EQ(CallSlot(file.p, 32, LONG(8000)), S_OK);  // what the editor calls after creating it
    const std::string wav = Tone("com_stereo.wav", 44100, 2, 16, 2.5, 1000);
    ASSERT_EQ(CallSlot(file.p, 7, static_cast<BSTR>(Bstr(wav))), S_OK);
    CComPtr<IAudioInfo> info;
    ASSERT_EQ(CallSlot(file.p, 18, &info.p), S_OK);
    ASSERT_TRUE(info);
    LONG v = 0;
    EXPECT_EQ(CallSlot(info.p, 7, &v), S_OK);
    EXPECT_EQ(v, 44100);
    CallSlot(info.p, 11, &v);
    EXPECT_EQ(v, 2);
    CallSlot(info.p, 12, &v);
    EXPECT_EQ(v, 16);
    CallSlot(info.p, 13, &v);
    EXPECT_EQ(v, 1);
    CallSlot(info.p, 15, &v);
    // Two channels of 2 bytes make 4 bytes per frame.
    EXPECT_EQ(v, 4);
    CallSlot(info.p, 19, &v);
    EXPECT_EQ(v, 3);
    BSTR text = nullptr;
    CallSlot(info.p, 14, &text);
    EXPECT_EQ(BstrToUtf8(text), "PCM 2 Channels; 44100 Hz; 16 bit");
    SysFreeString(text);
    // 2.5 seconds at 44100 Hz are 110250 frames. At 4 bytes each that gives 441000 bytes, and the
    // duration is counted in milliseconds.
    EXPECT_EQ(VariantCount(info, &IAudioInfo::get_TotalSamples), 110250);
    EXPECT_EQ(VariantCount(info, &IAudioInfo::get_DataBytes), 441000);
    EXPECT_EQ(VariantCount(info, &IAudioInfo::get_Duration), 2500);
    EXPECT_EQ(VariantCount(info, &IAudioInfo::get_BytesDecoded), 0);
    // Blocks of one second: header of 18 bytes, the decoded count follows them; the end is empty.
    std::vector<size_t> sizes;
    for (;;) {
        SAFEARRAY* sa = nullptr;
        ASSERT_EQ(CallSlot(file.p, 12, LONG(44100), &sa), S_OK);
        const std::vector<uint8_t> d = Bytes(sa);
        SafeArrayDestroy(sa);
        // The end comes as a successful call with an empty array, not as an error code, so the
        // assertion on S_OK holds for the last call too.
        if (d.size() < 2) break;
        EXPECT_EQ(suitefiles::GetU16(d.data()), 1);
        EXPECT_EQ(suitefiles::GetU16(d.data() + 16), 0);
        sizes.push_back(d.size());
        // The counter covers PCM only, so the 18 header bytes of each block are taken off. After
        // two blocks the sizes add up to 352836, less 36 gives 352800. The size must be stored
        // before this check, because the read has already counted it.
        EXPECT_EQ(VariantCount(info, &IAudioInfo::get_BytesDecoded),
                  static_cast<int64_t>(std::accumulate(sizes.begin(), sizes.end(), size_t(0)) - 18 * sizes.size()));
    }
    // One second is 44100 * 4 = 176400 bytes, and the remaining half second is 88200. The last
    // block is simply shorter; it is not padded.
    EXPECT_EQ(sizes, (std::vector<size_t>{18 + 176400, 18 + 176400, 18 + 88200}));
    EXPECT_EQ(CallSlot(file.p, 9), S_OK);
}

TEST(FilesCom, MultichannelBlocksCarryTheMask)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    const std::string wav = Tone("com_six.wav", 48000, 6, 24, 0.5, 1000);
    // Asks for four seconds per block although the file holds half a second, so the requested size
    // is an upper limit here.
    const ComDecode d = DecodeThrough(file, wav, 4 * 48000);
    ASSERT_EQ(d.hr, S_OK);
    // 18 bytes plus the 22 extra ones of the extensible header.
    ASSERT_EQ(d.header.size(), 40u);
    EXPECT_EQ(suitefiles::GetU16(d.header.data()), 0xFFFE);
    // In the extensible layout the channel mask follows the 18-byte base and a 2-byte field, hence
    // offset 20. 0x3F has six bits set, one for each channel.
    EXPECT_EQ(suitefiles::GetU32(d.header.data() + 20), 0x3Fu);
    EXPECT_EQ(suitefiles::GetU16(d.header.data() + 14), 24);
    EXPECT_EQ(d.pcm, WavData(wav));
}

TEST(FilesCom, DeliversTheDocumentFormatWhenAsked)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    const std::string mp3 = Ffmpeg(Tone("com_conv.wav", 44100, 2, 16, 2.0, 440), "com_conv.mp3", {"-b:a", "128k"});
    // The source is stereo at 44100 Hz, so each requested value differs from the file and a
    // parameter that is ignored shows up in the header. The flag is -1, the value of VARIANT_TRUE,
    // sent as a LONG.
    const ComDecode d = DecodeThrough(file, mp3, 44100,
                                      {{"AudioArrayEnabled", -1},
                                       {"AudioArrayChannels", 1},
                                       {"AudioArraySampleRate", 8000},
                                       {"AudioArraySampleSize", 8},
                                       {"AudioArrayChannelsMask", 1}});
    ASSERT_EQ(d.hr, S_OK);
    ASSERT_EQ(d.header.size(), 18u);
    EXPECT_EQ(suitefiles::GetU16(d.header.data() + 2), 1);
    EXPECT_EQ(suitefiles::GetU32(d.header.data() + 4), 8000u);
    EXPECT_EQ(suitefiles::GetU16(d.header.data() + 14), 8);
    // Two seconds at 8000 Hz, mono, one byte per sample, make 16000 bytes. The tolerance of 200
    // bytes is 25 ms.
    EXPECT_NEAR(static_cast<double>(d.pcm.size()), 16000.0, 200.0);
    const std::vector<int32_t> s = Samples(d.pcm.data(), d.pcm.size(), 8);
    // The pitch shows that the samples were really resampled. Had only the header changed, 440 Hz
    // would read as about 80 Hz, which is 440 * 8000 / 44100.
    EXPECT_NEAR(ToneFrequency(s, 1, 8000), 440.0, 5.0);
    // The values held only for that file: the next one comes in its own format.
    const ComDecode again = DecodeThrough(file, mp3, 44100);
    EXPECT_EQ(suitefiles::GetU16(again.header.data() + 2), 2);
}

TEST(FilesCom, FailuresReportTextAndLeaveNoObjectOpen)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    const HRESULT missing = file->OpenRead(Bstr(Path("nothing.wav")));
    EXPECT_EQ(missing, suitefiles::kErrFileNotFound);
    EXPECT_NE(LastError().find("does not exist"), std::string::npos);
    SAFEARRAY* sa = nullptr;
    // The failed open must leave the object closed, so reading answers "not open" and hands out no
    // array that someone would have to free.
    EXPECT_EQ(file->ReadArray(44100, &sa), suitefiles::kErrNotOpen);
    EXPECT_EQ(sa, nullptr);
    // Save type 5 has no encoder. The refusal has to come before the output is created, as the
    // check for the missing file below shows.
    EXPECT_EQ(file->OpenWrite(Bstr(Path("x.vox")), 5), suitefiles::kErrNoEncoder);
    EXPECT_NE(LastError().find("VOX"), std::string::npos);
    EXPECT_FALSE(Exists(Path("x.vox")));
    // Setters refuse bad values at once and do not wait for the open: 19 channels, AMR at 11025 Hz
    // where the codec knows 8000 and 16000 Hz, and a null format object.
    EXPECT_EQ(file->SetFormatPCM(44100, 19, 16, 0), E_INVALIDARG);
    EXPECT_EQ(file->SetFormatAMR(11025, 0), E_INVALIDARG);
    EXPECT_EQ(file->SetFormatMP3(nullptr), E_INVALIDARG);
    // A bad block spoils the output: closing it fails and leaves no file.
    ASSERT_EQ(file->OpenWrite(Bstr(Path("spoiled.wav")), 20), S_OK);
    // An 18-byte header and 8 bytes of silence, which is four mono frames of 16 bits.
    std::vector<uint8_t> block(18 + 8);
    suitefiles::WriteBlockHeader({8000, 1, 16, 0}, block.data());
    SAFEARRAY* good = Array(block);
    EXPECT_EQ(file->WriteArray(&good), S_OK);
    // 22 is the extra size of the extensible header. The array `good` was copied from this buffer
    // earlier, so changing the buffer does not touch it.
    suitefiles::PutU16(block.data() + 16, 30);  // cbSize above 22
    SAFEARRAY* bad = Array(block);
    EXPECT_EQ(file->WriteArray(&bad), suitefiles::kErrBadBlock);
    EXPECT_NE(LastError().find("cbSize"), std::string::npos);
    // Close repeats the error of the bad block although a good one had been written before it. A
    // caller that looks only at Close still learns that nothing was saved.
    EXPECT_EQ(file->Close(), suitefiles::kErrBadBlock);
    EXPECT_FALSE(Exists(Path("spoiled.wav")));
    // WriteArray takes the address of the array pointer, but the arrays stay with the caller,
    // after a refused block as well.
    SafeArrayDestroy(good);
    SafeArrayDestroy(bad);
}

TEST(FilesCom, WmaIsAvailable)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    // The value goes in as 1 and must be read back as VARIANT_TRUE, which is -1, so the getter may
    // not simply return the stored number.
    EXPECT_EQ(CallSlot(file.p, 46, VARIANT_BOOL(1)), S_OK);
    VARIANT_BOOL on = 0;
    EXPECT_EQ(CallSlot(file.p, 45, &on), S_OK);
    EXPECT_EQ(on, VARIANT_TRUE);
}

// Saves `pcm` (44100 Hz stereo 16-bit) through an object in one-second blocks.
HRESULT SaveThrough(IAudioFile3* file, const std::string& path, LONG type, const std::vector<uint8_t>& pcm,
                    suitefiles::PcmFormat f = {44100, 2, 16, 0})
{
    // Slot 8 opens the output with a path and a save type. If it fails, no block is sent and there
    // is nothing to close.
    HRESULT hr = CallSlot(file, 8, static_cast<BSTR>(Bstr(path)), type);
    if (hr != S_OK) return hr;
    std::vector<uint8_t> block(suitefiles::BlockHeaderSize(f));
    const size_t header = suitefiles::WriteBlockHeader(f, block.data());
    // Bytes of one second: 44100 * 4 = 176400 for the default format, so 30 seconds of it go out
    // as 30 blocks. Empty PCM sends no block and only opens and closes the file.
    const size_t second = static_cast<size_t>(f.rate) * f.FrameBytes();
    for (size_t at = 0; at < pcm.size(); at += second) {
        const size_t n = std::min(second, pcm.size() - at);
        // Resizing keeps the header bytes at the front, so the header is written once and only the
        // PCM behind it changes. The last block shrinks to what is left.
        block.resize(header + n);
        std::copy(pcm.begin() + at, pcm.begin() + at + n, block.begin() + header);
        SAFEARRAY* sa = Array(block);
        hr = CallSlot(file, 10, &sa);
        SafeArrayDestroy(sa);
        // Returns the block's own error with no further call on the object, so that LastError() in
        // the caller's assertion still describes that block.
        if (hr != S_OK) return hr;
    }
    // The result of closing is the result of the save, since an output can still fail at this
    // point.
    return CallSlot(file, 9);
}

// Made on first use and then shared by the tests, because building the fixture runs an external
// tool. It holds 30 * 176400 = 5292000 bytes.
const std::vector<uint8_t>& Pcm30()
{
    static const std::vector<uint8_t> pcm = WavData(Tone("com_src30.wav", 44100, 2, 16, 30.0, 440));
    return pcm;
}

TEST(FilesCom, OutputInfoLeavesUnknownValuesAlone)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    ASSERT_EQ(file->OpenWrite(Bstr(Path("preset.wav")), 1), S_OK);
    CComPtr<IAudioInfo> info;
    ASSERT_EQ(file->get_AudioInfo(&info.p), S_OK);
    // An odd start value makes it visible that the getter writes nothing while the rate is
    // unknown. A zero would look like an answer.
    LONG rate = 12345;
    info->get_SampleRate(&rate);
    EXPECT_EQ(rate, 12345);  // save type 1 follows the blocks, which have not come yet
    file->Close();
    ASSERT_EQ(file->SetFormatPCM(22050, 1, 8, 1), S_OK);
    ASSERT_EQ(file->OpenWrite(Bstr(Path("preset2.wav")), 20), S_OK);
    // This is the info object fetched during the first output. It must report the second one, so
    // it follows the file object and is no snapshot.
    info->get_SampleRate(&rate);
    EXPECT_EQ(rate, 22050);
    LONG bits = 0;
    info->get_BitsPerSample(&bits);
    EXPECT_EQ(bits, 8);
    file->Close();
}

struct Mp3Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table below cannot capture anything.
    void (*setup)(IAudioFormatMP3*);
    int mode;  // MPEG header channel mode: 0 stereo, 1 joint, 3 mono
    // True when the frames carry a checksum. The header bit for it is inverted, see the test.
    bool crc;
    // The two-bit field of the frame header, not the number given to put_Emphasis: the case
    // mono_emph puts 2 and expects 3.
    int emphasis;
    const char* tag;  // "Xing", "Info" or "" (none)
    int kbps;  // 0: not checked
};

// The first MPEG audio frame header after any ID3v2 tag.
uint32_t FirstFrameHeader(const std::vector<uint8_t>& d, size_t* at)
{
    size_t i = 0;
    // An ID3v2 tag has a 10-byte header whose last four bytes hold the size, 7 bits in each. Size
    // bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the search starts at 267. Skipping the tag keeps
    // its contents from being taken for a frame.
    if (d.size() > 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3')
        i = 10 + ((d[6] & 0x7F) << 21 | (d[7] & 0x7F) << 14 | (d[8] & 0x7F) << 7 | (d[9] & 0x7F));
    // A frame starts with eleven set bits: 0xFF and the top three of the next byte. The four bytes
    // are returned in big-endian order. 0 means that none was found, in which case *at is left
    // alone; a real header cannot be 0.
    for (; i + 4 < d.size(); ++i)
        if (d[i] == 0xFF && (d[i + 1] & 0xE0) == 0xE0) {
            *at = i;
            return uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3];
        }
    return 0;
}

class FilesComMp3Settings : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(FilesComMp3Settings, ReachTheEncoder)
{
    const Mp3Case c = GetParam();
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    auto mp3 = Create<IAudioFormatMP3>(CLSID_AudioFormatMP3);
    ASSERT_TRUE(file && mp3);
    c.setup(mp3);
    // The slot takes an IDispatch pointer, so the cast fixes the type that CallSlot deduces. All
    // the settings are made before the object is handed over.
    ASSERT_EQ(CallSlot(file.p, 35, static_cast<IDispatch*>(mp3.p)), S_OK);
    const std::string path = Path(std::string("com_") + c.name + ".mp3");
    ASSERT_EQ(SaveThrough(file, path, 2, Pcm30()), S_OK) << LastError();
    const std::vector<uint8_t> d = ReadAll(path);
    size_t at = 0;
    const uint32_t h = FirstFrameHeader(d, &at);
    ASSERT_NE(h, 0u);
    // Bits 6 and 7 of the header hold the channel mode, bits 0 and 1 the emphasis.
    EXPECT_EQ((h >> 6) & 3, static_cast<uint32_t>(c.mode));
    // The protection bit is 0 when a checksum follows. A header starting FF FB has it set and no
    // checksum; FF FA has one.
    EXPECT_EQ(((h >> 16) & 1) == 0, c.crc);
    EXPECT_EQ(h & 3, static_cast<uint32_t>(c.emphasis));
    // The tag sits in the first frame, a few dozen bytes in, so 200 bytes are enough. "Info" marks
    // a constant bitrate and "Xing" a variable or average one.
    const std::string head(d.begin() + at, d.begin() + std::min(d.size(), at + 200));
    if (std::string(c.tag).empty()) {
        EXPECT_EQ(head.find("Xing"), std::string::npos);
        EXPECT_EQ(head.find("Info"), std::string::npos);
    } else {
        EXPECT_NE(head.find(c.tag), std::string::npos);
    }
    const Probe p = ProbeFile(path);
    // Within 5 percent, for example 192 give or take 9.6. The vbr and abr cases have 0 here, since
    // their rate depends on the sound.
    if (c.kbps > 0) {
        EXPECT_NEAR(p.bitRate / 1000.0, c.kbps, c.kbps * 0.05);
    }
}

// The names become part of the test names and the output files, so they must be unique and made of
// letters, digits and underscores. Values a case does not set show the defaults: stereo_crc and
// no_header expect 128 kbps without setting a bitrate.
INSTANTIATE_TEST_SUITE_P(
    Settings, FilesComMp3Settings,
    ::testing::Values(Mp3Case{"cbr192", [](IAudioFormatMP3* m) { m->put_Bitrate(192); }, 1, false, 0, "Info", 192},
                      Mp3Case{"stereo_crc",
                              [](IAudioFormatMP3* m) {
                                  m->put_TypeStereo(1);
                                  m->put_ErrorProtection(1);
                              },
                              0, true, 0, "Info", 128},
                      Mp3Case{"mono_emph",
                              [](IAudioFormatMP3* m) {
                                  // The blocks sent are stereo, so mode 3 in the result also shows
                                  // that the save mixes them down to mono.
                                  m->put_Channels(1);
                                  m->put_Emphasis(2);
                                  m->put_Bitrate(64);
                              },
                              3, false, 3, "Info", 64},
                      Mp3Case{"no_header", [](IAudioFormatMP3* m) { m->put_WritingVBRHeader(0); }, 1, false, 0, "",
                              128},
                      Mp3Case{"vbr",
                              [](IAudioFormatMP3* m) {
                                  m->put_VbrCodingMethod(2);
                                  m->put_VbrQuality(2);
                              },
                              1, false, 0, "Xing", 0},
                      Mp3Case{"abr",
                              [](IAudioFormatMP3* m) {
                                  m->put_VbrCodingMethod(4);
                                  m->put_AbrBitrate(96);
                                  m->put_Bitrate(32);
                              },
                              1, false, 0, "Xing", 0},
                      Mp3Case{"preset_phone", [](IAudioFormatMP3* m) { m->put_Preset(1); }, 3, false, 0, "Info", 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilesCom, Mp3AbrTargetSetsTheSize)
{
    // Noise: a pure tone needs too few bits for the target to show.
    const std::string noise = Path("abr_noise.wav");
    ASSERT_EQ(RunTool({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", noise, "synth", "20", "pinknoise",
                       "vol", "0.3"}),
              0);
    const std::vector<uint8_t> pcm = WavData(noise);
    std::vector<size_t> sizes;
    for (LONG target : {48, 192}) {
        // New objects for each target, so nothing carries over from the previous round.
        auto file = Create<IAudioFile3>(CLSID_AudioFile3);
        auto mp3 = Create<IAudioFormatMP3>(CLSID_AudioFormatMP3);
        mp3->put_VbrCodingMethod(4);
        mp3->put_AbrBitrate(target);
        // The plain bitrate is the same in both rounds and far from the higher target. Only the
        // ABR value can explain a difference in size.
        mp3->put_Bitrate(32);
        ASSERT_EQ(file->SetFormatMP3(mp3), S_OK);
        const std::string path = Path("abr" + std::to_string(target) + ".mp3");
        ASSERT_EQ(SaveThrough(file, path, 2, pcm), S_OK);
        sizes.push_back(ReadAll(path).size());
    }
    // Bytes to kbps over 20 seconds: 120000 bytes are exactly 48.
    EXPECT_NEAR(sizes[0] * 8.0 / 20 / 1000, 48, 12);
    // The target is four times as high, and the file must be more than 2.5 times as large. The
    // margin is wide because ABR only aims at its average.
    EXPECT_GT(sizes[1], sizes[0] * 5 / 2);
}

TEST(FilesCom, Mp3PresetsFillTheirValues)
{
    auto mp3 = Create<IAudioFormatMP3>(CLSID_AudioFormatMP3);
    LONG v = 0;
    // Choosing a preset overwrites the separate values, which can then be read one by one. The
    // preset's own number stays readable too.
    mp3->put_Preset(1);  // Phone
    mp3->get_SampleRate(&v);
    EXPECT_EQ(v, 8000);
    mp3->get_Channels(&v);
    EXPECT_EQ(v, 1);
    mp3->get_Preset(&v);
    EXPECT_EQ(v, 1);
    mp3->put_AltPreset(5);  // Insane
    mp3->get_Bitrate(&v);
    EXPECT_EQ(v, 320);
    // -1 means that no variable bitrate is used. The next preset must replace it with 2, so values
    // left by an earlier preset do not survive.
    mp3->get_VbrCodingMethod(&v);
    EXPECT_EQ(v, -1);
    mp3->put_AltPreset(2);  // Standard
    mp3->get_VbrCodingMethod(&v);
    EXPECT_EQ(v, 2);
    VARIANT_BOOL b = 0;
    // Both states are set in turn, so the check does not depend on the default. A 1 that goes in
    // is read back as VARIANT_TRUE.
    mp3->put_BitReservoir(0);
    mp3->get_BitReservoir(&b);
    EXPECT_EQ(b, VARIANT_FALSE);
    mp3->put_BitReservoir(1);
    mp3->get_BitReservoir(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
}

TEST(FilesCom, WmaProfilesAnswerTheQueries)
{
    auto wma = Create<IAudioFormatWMA>(CLSID_AudioFormatWMA);
    LONG all = 0, n = 0;
    ASSERT_EQ(CallSlot(wma.p, 8, static_cast<BSTR>(Bstr("Query=All"))), S_OK);
    CallSlot(wma.p, 9, &all);
    EXPECT_GT(all, 40);
    // The filter has fixed columns, with numbers padded by spaces on the left: five characters for
    // the rate after F, one for the channels after C, two after W and three for the bitrate after
    // B. A shorter number without its padding would shift the rest.
    ASSERT_EQ(CallSlot(wma.p, 8, static_cast<BSTR>(Bstr("Query=F44100C2W 0B128"))), S_OK);
    CallSlot(wma.p, 9, &n);
    EXPECT_EQ(n, 1);
    // Profiles count from 1 within the filtered list, not within the full one, so a new filter
    // changes what a number refers to.
    ASSERT_EQ(CallSlot(wma.p, 12, LONG(1)), S_OK);
    BSTR name = nullptr;
    CallSlot(wma.p, 10, &name);
    EXPECT_EQ(BstrToUtf8(name), "WMA2 128 kbps, 44100 Hz, Stereo");
    SysFreeString(name);
    // A 0 for rate or bitrate matches any value. This one selects by channel count alone, so it
    // finds many profiles but not all.
    ASSERT_EQ(wma->put_ProfileFilter(Bstr("Query=F    0C1W 0B  0")), S_OK);
    wma->get_ProfileCount(&n);
    EXPECT_GT(n, 10);
    EXPECT_LT(n, all);
    // A well-formed filter that matches nothing is a success with a count of 0. Only text that
    // cannot be parsed, as below, is an invalid argument.
    ASSERT_EQ(wma->put_ProfileFilter(Bstr("Query=F 8000C2W 0B440")), S_OK);
    wma->get_ProfileCount(&n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(wma->put_ProfileFilter(Bstr("nonsense")), E_INVALIDARG);
    // The last valid filter matched nothing, so there is no profile 1 to select.
    EXPECT_EQ(wma->put_Profile(1), E_INVALIDARG);

    // The program's format call: a profile on the file object, whose format text gives the bitrate
    // from its 6th character up to " kbps".
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    // No profile is chosen by number here. The file object gets what the filter leaves current,
    // and the checks below need that to be 22050 Hz, mono, 48 kbps.
    ASSERT_EQ(wma->put_ProfileFilter(Bstr("Query=F22050C1W 0B 48")), S_OK);
    ASSERT_EQ(CallSlot(file.p, 44, static_cast<IDispatch*>(wma.p)), S_OK);
    CComPtr<IAudioInfo> info;
    file->get_AudioInfo(&info.p);
    BSTR text = nullptr;
    info->get_FormatString(&text);
    const std::string t = BstrToUtf8(text);
    SysFreeString(text);
    // The codec name and a space fill the first five characters: in "WMA2 48 kbps" the number runs
    // from index 5 up to " kbps". Text of another shape makes stoi throw or gives another number,
    // and the test fails.
    EXPECT_EQ(std::stoi(t.substr(5, t.find(" kbps") - 5)), 48);
    // The source is 44100 Hz stereo, so this save also has to convert to the rate and channel
    // count of the profile.
    ASSERT_EQ(SaveThrough(file, Path("com.wma"), 40, Pcm30()), S_OK) << LastError();
    const Probe p = ProbeFile(Path("com.wma"));
    EXPECT_EQ(p.codec, "wmav2");
    EXPECT_EQ(p.rate, 22050);
    EXPECT_EQ(p.channels, 1);
    EXPECT_NEAR(p.bitRate / 1000.0, 48, 1);
}

TEST(FilesCom, AacObjectAndChannelMask)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    auto aac = Create<IAudioFormatAAC>(CLSID_AudioFormatAAC);
    ASSERT_EQ(CallSlot(aac.p, 10, LONG(48000)), S_OK);
    ASSERT_EQ(CallSlot(aac.p, 12, LONG(6)), S_OK);
    ASSERT_EQ(CallSlot(aac.p, 14, LONG(384)), S_OK);
    ASSERT_EQ(CallSlot(aac.p, 24, LONG(2)), S_OK);
    ASSERT_EQ(CallSlot(file.p, 42, static_cast<IDispatch*>(aac.p)), S_OK);
    // The speaker layout goes to the file object as an additional parameter and not to the AAC
    // object. The VARIANT is passed by value, as the slot expects.
    VARIANT mask;
    VariantInit(&mask);
    mask.vt = VT_I4;
    mask.lVal = 0x3F;
    ASSERT_EQ(CallSlot(file.p, 55, static_cast<BSTR>(Bstr("AACChannelsMask")), mask), S_OK);
    const std::vector<uint8_t> six = WavData(Tone("com_six_src.wav", 48000, 6, 16, 3.0, 440));
    // The block headers must describe the same six channels as the mask, so the format is given
    // here in place of the stereo default. A block is 48000 * 12 = 576000 bytes, and three of them
    // are sent.
    ASSERT_EQ(SaveThrough(file, Path("six.m4a"), 22, six, {48000, 6, 16, 0x3F}), S_OK) << LastError();
    const Probe p = ProbeFile(Path("six.m4a"));
    EXPECT_NE(p.container.find("mp4"), std::string::npos);
    EXPECT_EQ(p.channels, 6);
    EXPECT_EQ(p.rate, 48000);
    EXPECT_NEAR(p.bitRate / 1000.0, 384, 40);
}

TEST(FilesCom, SaveAsOpenedKeepsTheFormatOfTheFile)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    const std::string gsm =
        Ffmpeg(Tone("com_gsm_src.wav", 8000, 1, 16, 2.0, 440), "com_gsm.wav", {"-c:a", "libgsm_ms"});
    // The same object has to do the decoding and the save below, because save type 1000 takes its
    // format from the file read last. That format must survive the close at the end of
    // DecodeThrough.
    const ComDecode d = DecodeThrough(file, gsm, 8000);
    ASSERT_EQ(d.hr, S_OK);
    // As the editor's Save: the tag's setter with the document's rate, then save type 1000.
    ASSERT_EQ(CallSlot(file.p, 21, LONG(8000)), S_OK);
    ASSERT_EQ(SaveThrough(file, Path("com_gsm_again.wav"), 1000, d.pcm, {8000, 1, 16, 0}), S_OK) << LastError();
    EXPECT_EQ(ProbeFile(Path("com_gsm_again.wav")).codec, "gsm_ms");
    const std::string mp3 = Ffmpeg(Tone("com_re_src.wav", 22050, 1, 16, 2.0, 440), "com_re.mp3", {"-b:a", "64k"});
    // Opening another file replaces the remembered format, so the next save of type 1000 gives MP3
    // and no longer GSM.
    const ComDecode m = DecodeThrough(file, mp3, 22050);
    ASSERT_EQ(SaveThrough(file, Path("com_re_again.mp3"), 1000, m.pcm, {22050, 1, 16, 0}), S_OK) << LastError();
    const Probe p = ProbeFile(Path("com_re_again.mp3"));
    EXPECT_EQ(p.codec, "mp3");
    EXPECT_EQ(p.rate, 22050);
    EXPECT_EQ(p.channels, 1);
    EXPECT_NEAR(p.bitRate / 1000.0, 64, 3);
}

TEST(FilesCom, TagsAndMarkersAsTheEditorWritesThem)
{
    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    ASSERT_EQ(file->SetFormatPCM(44100, 2, 16, 3), S_OK);
    const std::string wav = Path("com_markers.wav");
    ASSERT_EQ(SaveThrough(file, wav, 20, std::vector<uint8_t>(Pcm30().begin(), Pcm30().begin() + 176400 * 5)), S_OK);
    // The MP3 copy is made while this list is built, before the loop writes markers into the WAV
    // file. It therefore starts without any, and what is read from it later was written by the
    // component.
    for (const std::string& path : {wav, Ffmpeg(wav, "com_markers.mp3", {"-b:a", "128k"})}) {
        auto out = Create<IAudioInformation>(CLSID_AudioInformation);
        EXPECT_EQ(CallSlot(out.p, 13, VARIANT_BOOL(1)), S_OK);
        EXPECT_EQ(CallSlot(out.p, 25, static_cast<BSTR>(Bstr("Ringtone"))), S_OK);  // Title
        EXPECT_EQ(CallSlot(out.p, 27, LONG(2024)), S_OK);  // Year
        for (int i = 0; i < 5; ++i) {
            // Position and length differ from marker to marker and from each other, so swapped
            // fields or mixed-up markers cannot go unnoticed. The first has length 0, a plain
            // point. The label, note and text set below belong to the marker just added.
            ASSERT_EQ(CallSlot(out.p, 40, LONG(1000 * i + 7), LONG(i * 100)), S_OK);
            CallSlot(out.p, 50, static_cast<BSTR>(Bstr("Label " + std::to_string(i))));
            CallSlot(out.p, 52, static_cast<BSTR>(Bstr("Note " + std::to_string(i))));
            VARIANT t;
            VariantInit(&t);
            t.vt = VT_BSTR;
            t.bstrVal = SysAllocStringUtf8("Color:" + std::to_string(i) + "        Play:1       ");
            ASSERT_EQ(CallSlot(out.p, 55, static_cast<BSTR>(Bstr("Marker_Text")), t), S_OK);
            VariantClear(&t);
        }
        LONG result = 0;
        // The same data is written once under each setting of slot 11. The element type SHORT
        // matters, since CallSlot takes the argument type from it.
        for (SHORT version : {1, 2}) {
            CallSlot(out.p, 11, version);
            ASSERT_EQ(CallSlot(out.p, 8, static_cast<BSTR>(Bstr(path)), &result), S_OK) << LastError();
            EXPECT_EQ(result, 1);
        }
        // A new object, so what it reports can only come from the file.
        auto in = Create<IAudioInformation>(CLSID_AudioInformation);
        // Reading twice must not add the markers twice: the count below has to be 5, not 10.
        for (SHORT version : {1, 2}) {
            CallSlot(in.p, 11, version);
            ASSERT_EQ(CallSlot(in.p, 7, static_cast<BSTR>(Bstr(path)), &result), S_OK);
        }
        BSTR title = nullptr;
        CallSlot(in.p, 24, &title);
        EXPECT_EQ(BstrToUtf8(title), "Ringtone");
        SysFreeString(title);
        LONG count = 0;
        CallSlot(in.p, 42, &count);
        ASSERT_EQ(count, 5) << path;
        // Markers are numbered from 1, and slot 44 makes one current for the getters that follow.
        // Marker 3 was written with i = 2, so it has position 2007, length 200 and "Label 2".
        for (LONG i = 1; i <= count; ++i) {
            ASSERT_EQ(CallSlot(in.p, 44, i), S_OK);
            LONG pos = 0, len = 0;
            CallSlot(in.p, 45, &pos);
            CallSlot(in.p, 47, &len);
            EXPECT_EQ(pos, 1000 * (i - 1) + 7);
            EXPECT_EQ(len, (i - 1) * 100);
            BSTR label = nullptr, note = nullptr;
            CallSlot(in.p, 49, &label);
            CallSlot(in.p, 51, &note);
            EXPECT_EQ(BstrToUtf8(label), "Label " + std::to_string(i - 1));
            EXPECT_EQ(BstrToUtf8(note), "Note " + std::to_string(i - 1));
            SysFreeString(label);
            SysFreeString(note);
            VARIANT t;
            VariantInit(&t);
            ASSERT_EQ(CallSlot(in.p, 56, static_cast<BSTR>(Bstr("Marker_Text")), &t), S_OK);
            ASSERT_EQ(t.vt, VT_BSTR);
            // Only the first 7 characters are compared, "Color:" and one digit, because padding
            // and further fields follow.
            EXPECT_EQ(BstrToUtf8(t.bstrVal).substr(0, 7), "Color:" + std::to_string(i - 1));
            VariantClear(&t);
        }
        // Removing until the count is 0, as the editor does before writing.
        for (int guard = 0; guard < 10 && count > 0; ++guard) {
            CallSlot(in.p, 41);
            CallSlot(in.p, 42, &count);
        }
        EXPECT_EQ(count, 0);
    }
}

TEST(FilesCom, DispatchCallsReachTheMembers)
{
    auto info = Create<IAudioInformation>(CLSID_AudioInformation);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(u"Title");
    ASSERT_EQ(info->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocStringUtf8("Via dispatch");
    // Automation passes the new value of a property as a named argument with this reserved id.
    // Without it the call would look like one with an ordinary positional argument.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p{&arg, &put, 1, 1};
    ASSERT_EQ(info->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr), S_OK);
    // Invoke only borrows its arguments, so the string is still the caller's to free.
    VariantClear(&arg);
    BSTR t = nullptr;
    // Reads through the vtable what was written through IDispatch, which shows that both ways
    // reach the same property.
    info->get_Title(&t);
    EXPECT_EQ(BstrToUtf8(t), "Via dispatch");
    SysFreeString(t);

    auto file = Create<IAudioFile3>(CLSID_AudioFile3);
    name = const_cast<LPOLESTR>(u"wmaFormatEnabled");
    ASSERT_EQ(file->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Reading a property takes no arguments, so all the parameter fields are empty. The answer
    // must arrive as a real VT_BOOL and not as a number.
    ASSERT_EQ(file->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
}

TEST(FilesCom, StreamCodecReadsAndWritesPcm)
{
    auto codec = Create<IAudioCompress>(CLSID_AudioCompress);
    ASSERT_EQ(CallSlot(codec.p, 12, LONG(8000), LONG(2), LONG(16), LONG(3)), S_OK);
    ASSERT_EQ(CallSlot(codec.p, 8, LONG(20)), S_OK);
    // 10 bytes in: two whole frames out, the half frame waits for the next block.
    std::vector<uint8_t> host = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Two channels of 16 bits make 4-byte frames, so 10 bytes hold two frames and 2 bytes more.
    // Incoming PCM leaves as a block with an 18-byte header in front.
    SAFEARRAY* in = Array(host);
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(CallSlot(codec.p, 9, &in, &out), S_OK);
    std::vector<uint8_t> d = Bytes(out);
    ASSERT_EQ(d.size(), 18u + 8u);
    EXPECT_EQ(suitefiles::GetU32(d.data() + 4), 8000u);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 18, d.end()), std::vector<uint8_t>(host.begin(), host.begin() + 8));
    SafeArrayDestroy(in);
    SafeArrayDestroy(out);
    in = Array({11, 12});
    // The 2 bytes kept from the first call and the 2 new ones make one frame: 9, 10, 11, 12. The
    // codec carries this state between calls, so the order of the blocks matters.
    ASSERT_EQ(CallSlot(codec.p, 9, &in, &out), S_OK);
    d = Bytes(out);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 18, d.end()), (std::vector<uint8_t>{9, 10, 11, 12}));
    SafeArrayDestroy(in);
    SafeArrayDestroy(out);

    // A write stream: the block's PCM after its 18-byte header, also when the tag says extensible.
    ASSERT_EQ(CallSlot(codec.p, 8, LONG(20)), S_OK);
    std::vector<uint8_t> block(18);
    suitefiles::WriteBlockHeader({8000, 2, 16, 0}, block.data());
    // The header now claims 22 more bytes that are not there; the block has only 18 + 8 = 26.
    // Skipping 40 bytes would run past its end, so the codec has to start at 18 whatever cbSize
    // says.
    suitefiles::PutU16(block.data(), 0xFFFE);
    suitefiles::PutU16(block.data() + 16, 22);
    block.insert(block.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    in = Array(block);
    ASSERT_EQ(CallSlot(codec.p, 9, &in, &out), S_OK);
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    SafeArrayDestroy(in);
    SafeArrayDestroy(out);
    // A type the codec cannot write is refused when the stream is started, and the message must
    // name 20, a type that works.
    EXPECT_EQ(CallSlot(codec.p, 8, LONG(99)), suitefiles::kErrNoEncoder);
    EXPECT_NE(LastError().find("20"), std::string::npos);
}

}  // namespace
