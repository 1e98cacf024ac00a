/*
 * Runs audio through the control's stream calls in both directions and checks blocks, states and
 * the resulting document. A write stream is opened, WriteStream is called until it yields a null
 * array, and CloseStream ends it. A read stream is opened, its codec may be given a mode, blocks
 * are passed to ReadStream, and CloseStream finishes the document. In a third way the control
 * names a file, the host fills it, and CloseStream takes it in. Get_Status shows the state
 * throughout, with 0 when no stream is open.
 */
#include "PasteFixture.h"

#include <climits>
#include <fstream>

using namespace pastetest;

namespace {

// Knotwillow with every block handed to Convert kept.
class RecordingCodec : public TestObject<IAudioCompress> {
public:
    // The smart pointer keeps the real codec alive as long as the wrapper, which forwards every
    // call to it.
    explicit RecordingCodec(IAudioCompress* inner) : m_Inner(inner) {}
    virtual ~RecordingCodec() = default;
    STDMETHOD(OpenStream)(LONG Mode) override { return m_Inner->OpenStream(Mode); }
    STDMETHOD(Convert)(SAFEARRAY** in, SAFEARRAY** out) override
    {
        // Copied before the call is passed on, so the record shows exactly what the control handed
        // over. The arrays are one-dimensional byte arrays, so the element count is the size in
        // bytes.
        const BYTE* p = static_cast<const BYTE*>((*in)->pvData);
        blocks.emplace_back(p, p + (*in)->rgsabound[0].cElements);
        return m_Inner->Convert(in, out);
    }
    STDMETHOD(SetPCMFormat)(LONG r, LONG c, LONG b, LONG m) override { return m_Inner->SetPCMFormat(r, c, b, m); }
    STDMETHOD(Finish)(SAFEARRAY** out) override { return m_Inner->Finish(out); }
    STDMETHOD(SetReadMode)(LONG Mode) override { return m_Inner->SetReadMode(Mode); }

    // One entry per Convert call: an 18-byte format header followed by the PCM samples.
    std::vector<std::vector<BYTE>> blocks;

private:
    CComPtr<IAudioCompress> m_Inner;
};

CComPtr<IAudioCompress> Knotwillow()
{
    CComPtr<IAudioCompress> c;
    // The result is not checked here; if creation fails, the returned pointer is null.
    CoCreateInstance(CLSID_AudioCompress, nullptr, CLSCTX_ALL, IID_IAudioCompress, reinterpret_cast<void**>(&c));
    return c;
}

CAudioEditor3TestAccess EditorTest_Impl(IAudioEditor3* e)
{
    CComPtr<IAudioEditor3Internal> i;
    e->QueryInterface(IID_IAudioEditor3Internal, reinterpret_cast<void**>(&i));
    // The internal reference is released on return, so the caller must keep e alive while using
    // the result.
    return i ? i->Editor() : nullptr;
}

// The control's codec replaced by a recording one.
RecordingCodec* Record(IAudioEditor3* e)
{
    auto* r = new RecordingCodec(Knotwillow());
    // Has to happen before the stream is opened if every block is to be recorded. The returned
    // pointer is raw and is only for reading blocks while the editor lives.
    EditorTest_Impl(e).SetAudioCompress(static_cast<IUnknown*>(r));
    return r;
}

std::vector<BYTE> Bytes(SAFEARRAY* a)
{
    // WriteStream marks the end with a null array, which becomes an empty vector here. The array
    // itself is not freed.
    if (!a) return {};
    const BYTE* p = static_cast<const BYTE*>(a->pvData);
    return std::vector<BYTE>(p, p + a->rgsabound[0].cElements);
}

SAFEARRAY* Array(const uint8_t* p, size_t n)
{
    // The caller owns the array and must destroy it; ReadStream is not expected to.
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(n));
    if (n) std::memcpy(a->pvData, p, n);
    return a;
}

LONG Status(IAudioEditor3* e)
{
    LONG s = -1;
    e->get_Status(&s);
    return s;
}

class Streams : public PasteTest {};

}  // namespace

TEST_F(Streams, AWriteStreamDeliversTheSelectionInBlocksAndThenEnds)
{
    auto e = NewEditor();
    // 220500 values are 110250 stereo frames, or 2.5 seconds, and 441000 bytes.
    std::vector<int32_t> v(441000 / 2);
    // The pattern repeats every 30011 samples, which does not divide a block's 88200, so swapped
    // or repeated blocks would not compare equal.
    for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(i % 30011) - 15000;
    Make(e, 44100, 2, 16, 3, v);
    Select(e, 0, 110250);
    RecordingCodec* codec = Record(e);
    ASSERT_EQ(e->OpenWriteStream(20, 1000), S_OK);
    EXPECT_EQ(Status(e), 14);
    // Connected after the stream is opened, so only events from the WriteStream calls are counted.
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    std::vector<BYTE> host;
    SAFEARRAY* a = nullptr;
    // With blocks of 1000 ms, 2.5 seconds take three calls: two full blocks and a half one.
    for (int call = 0; call < 3; ++call) {
        ASSERT_EQ(e->WriteStream(&a), S_OK);
        ASSERT_NE(a, nullptr);
        const std::vector<BYTE> b = Bytes(a);
        host.insert(host.end(), b.begin(), b.end());
    }
    EXPECT_EQ(sink.ends, 0);
    // The end is a successful call with a null array, not an error, and only this call raises the
    // end event.
    ASSERT_EQ(e->WriteStream(&a), S_OK);
    EXPECT_EQ(a, nullptr);
    sink.DispEventUnadvise();
    // Progress in percent after each block: 176400 of 441000 bytes is 40, then 80, then 100.
    EXPECT_EQ(sink.blocks, (std::vector<LONG>{40, 80, 100}));
    EXPECT_EQ(sink.ends, 1);
    ASSERT_EQ(codec->blocks.size(), 3u);
    EXPECT_EQ(codec->blocks[0].size(), 18u + 176400u);
    EXPECT_EQ(codec->blocks[1].size(), 18u + 176400u);
    EXPECT_EQ(codec->blocks[2].size(), 18u + 88200u);
    // In mode 20 the output is the plain sample data, so the 18-byte headers given to the codec
    // must not appear in it.
    EXPECT_EQ(host, DocumentBytes(e));
    ASSERT_EQ(e->CloseStream(), S_OK);
    EXPECT_EQ(Status(e), 0);
}

TEST_F(Streams, BlockLengthsAndTheOperationChannels)
{
    auto e = NewEditor();
    std::vector<int32_t> v(4 * 44100);
    // The thousands tell the channel and the rest the frame, so a sample taken from the wrong
    // place is visible in its value.
    for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(i % 4) * 1000 + int32_t(i / 4 % 100);
    Make(e, 44100, 4, 16, 0x33, v);
    Select(e, 0, 44100);
    CComPtr<IAudioEditor3Channel> ch;
    ASSERT_EQ(e->get_Channels(&ch), S_OK);
    // Num counts from 1, so switching off 2 and 4 leaves the first and third channels.
    for (LONG n : {2, 4}) {
        ch->put_Num(n);
        ch->put_Operation(VARIANT_FALSE);
    }
    RecordingCodec* codec = Record(e);
    ASSERT_EQ(e->OpenWriteStream(20, 100), S_OK);
    SAFEARRAY* a = nullptr;
    ASSERT_EQ(e->WriteStream(&a), S_OK);
    ASSERT_EQ(codec->blocks.size(), 1u);
    const std::vector<BYTE>& block = codec->blocks[0];
    WAVEFORMATEX wf{};
    ASSERT_TRUE(ReadWaveFormatEx(block.data(), block.size(), &wf));
    EXPECT_EQ(wf.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wf.nChannels, 2);
    EXPECT_EQ(wf.nBlockAlign, 4);
    // 44100 frames of 4 bytes: the header describes the two channels sent, not the document's
    // four.
    EXPECT_EQ(wf.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(wf.cbSize, 0);
    // 100 ms of the two channels: channels 1 and 3 of every frame.
    ASSERT_EQ(block.size(), 18u + 4410u * 4u);
    const std::vector<int32_t> got = Samples(std::vector<uint8_t>(block.begin() + 18, block.end()), 16);
    for (size_t f = 0; f < 4410; ++f) {
        // The first and third of four interleaved samples: for frame 1 these are v[4] and v[6].
        ASSERT_EQ(got[f * 2], v[f * 4]) << f;
        ASSERT_EQ(got[f * 2 + 1], v[f * 4 + 2]) << f;
    }
    SafeArrayDestroy(a);
    e->CloseStream();
    // A block length of 0 is one second; absurd lengths are capped, never negative.
    for (LONG ms : {0, -5}) {
        ASSERT_EQ(e->OpenWriteStream(20, ms), S_OK);
        // The block is measured in document frames of 8 bytes, all four channels, even though the
        // codec receives only two.
        EXPECT_EQ(Impl(e).StreamBlockBytes(), 44100u * 8u) << ms;
        e->CloseStream();
    }
    ASSERT_EQ(e->OpenWriteStream(20, INT_MAX), S_OK);
    // INT_MAX milliseconds would be roughly 7.6e11 bytes. The capped size must still be a whole
    // number of 8-byte frames, or blocks would begin in the middle of one.
    EXPECT_GT(Impl(e).StreamBlockBytes(), 0u);
    EXPECT_LE(Impl(e).StreamBlockBytes(), 1u << 28);
    EXPECT_EQ(Impl(e).StreamBlockBytes() % 8u, 0u);
    e->CloseStream();
}

TEST_F(Streams, AWriteStreamNeedsADocumentWithData)
{
    auto e = NewEditor();
    // Without a document, and below with an empty one, the call succeeds but opens nothing; only
    // the status tells.
    EXPECT_EQ(e->OpenWriteStream(20, 0), S_OK);
    EXPECT_EQ(Status(e), 0);
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    EXPECT_EQ(e->OpenWriteStream(20, 0), S_OK);
    EXPECT_EQ(Status(e), 0);
    // A mode the component does not know is an error, not a stream of nothing.
    Put(e, Repeat(200, 5), 16);
    EXPECT_EQ(e->OpenWriteStream(99, 0), HRESULT(0x80040603));
    EXPECT_EQ(Status(e), 0);
}

TEST_F(Streams, AReadStreamOfMuLawDecodesAsFfmpegDoes)
{
    const std::string wav = Path("ulaw-src.wav");
    ASSERT_TRUE(testsupport::SoxSynth(wav, 8000, 1, 16, 2, {"sine", "440"}, "0.7"));
    const std::string ulaw = Path("src.ul");
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-i", wav, "-f", "mulaw", "-ar", "8000", "-ac", "1", ulaw}), 0);
    const std::string ref = Path("ulaw-ref.raw");
    // The reference is decoded from the same coded bytes the control will get, so the encoder's
    // loss plays no part and the results can be compared exactly.
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-f", "mulaw", "-ar", "8000", "-ac", "1", "-i", ulaw, "-f",
                       "s16le", ref}),
              0);
    const std::vector<uint8_t> coded = ReadAll(ulaw), expected = ReadAll(ref);
    // Two seconds at 8000 Hz, one byte per sample.
    ASSERT_EQ(coded.size(), 16000u);

    auto e = NewEditor();
    ASSERT_EQ(e->OpenReadStream(8000, 1, 16, 0), S_OK);
    EXPECT_EQ(Status(e), 13);
    CComPtr<IUnknown> unknown;
    // The mode must be set on the codec the control itself uses, so it is fetched from the control
    // and not created anew.
    ASSERT_EQ(e->GetIAudioCompress(&unknown), S_OK);
    CComPtr<IAudioCompress> codec;
    ASSERT_EQ(unknown->QueryInterface(IID_IAudioCompress, reinterpret_cast<void**>(&codec)), S_OK);
    ASSERT_EQ(codec->SetReadMode(7), S_OK);
    // 777 does not divide 16000: after twenty full blocks a last one of 460 bytes remains.
    for (size_t at = 0; at < coded.size(); at += 777) {
        SAFEARRAY* a = Array(coded.data() + at, std::min<size_t>(777, coded.size() - at));
        ASSERT_EQ(e->ReadStream(&a), S_OK);
        SafeArrayDestroy(a);
    }
    // The document's size follows the blocks.
    EXPECT_EQ(Frames(e), 16000);
    ASSERT_EQ(e->CloseStream(), S_OK);
    EXPECT_EQ(Status(e), 0);
    EXPECT_EQ(DocumentBytes(e), expected);
}

TEST_F(Streams, APcmReadStreamAppendsTheHostsBlocks)
{
    auto e = NewEditor();
    // No read mode is set in this test, so the blocks are taken as PCM.
    ASSERT_EQ(e->OpenReadStream(44100, 2, 16, 3), S_OK);
    std::vector<int32_t> v(2 * 3000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(i * 3) - 9000;
    const std::vector<uint8_t> pcm = Pcm(v, 16);
    // Blocks that end inside a frame: the codec carries the rest.
    for (size_t at = 0; at < pcm.size(); at += 1001) {
        SAFEARRAY* a = Array(pcm.data() + at, std::min<size_t>(1001, pcm.size() - at));
        ASSERT_EQ(e->ReadStream(&a), S_OK);
        SafeArrayDestroy(a);
    }
    ASSERT_EQ(e->CloseStream(), S_OK);
    EXPECT_EQ(DocumentBytes(e), pcm);
    EXPECT_EQ(Frames(e), 3000);
    LONG undo = 1;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    e->get_UndoEnabled(&enabled);
    (void)undo;
    // Filling the document from a stream must not leave an undo step.
    EXPECT_EQ(enabled, VARIANT_FALSE);
    // Outside its state ReadStream stores nothing.
    SAFEARRAY* a = Array(pcm.data(), 400);
    EXPECT_EQ(e->ReadStream(&a), S_OK);
    SafeArrayDestroy(a);
    EXPECT_EQ(Frames(e), 3000);
}

TEST_F(Streams, AHostWrittenFileIsAdoptedByCloseStream)
{
    auto e = NewEditor();
    BSTR name = nullptr;
    // The control chooses the path, and state 16 means it waits for the host to write the file
    // there.
    ASSERT_EQ(e->GetReadStreamName(22050, 1, 16, 0, &name), S_OK);
    const std::string path = Str(name);
    EXPECT_EQ(Status(e), 16);
    // Less than a header: the state stays, so the host can finish and close again.
    {
        std::ofstream(path, std::ios::binary) << "RIFF";
    }
    ASSERT_EQ(e->CloseStream(), S_OK);
    EXPECT_EQ(Status(e), 16);
    std::vector<int32_t> v(1234);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(i) * 5;
    const std::vector<uint8_t> pcm = Pcm(v, 16);
    {
        // Truncation removes the four bytes written before. The enclosing block closes the stream,
        // so the data is on file before CloseStream reads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const uint8_t header[18] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(header), 18);
        out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
        out.put(0x7F);  // half a frame at the end is not taken
    }
    ASSERT_EQ(e->CloseStream(), S_OK);
    EXPECT_EQ(Status(e), 0);
    EXPECT_EQ(Frames(e), 1234);
    // 1234 mono frames are 2468 bytes; the header and the odd last byte are not counted.
    EXPECT_EQ(Impl(e)->DataBytes(), pcm.size());
    const std::vector<uint8_t> doc = DocumentBytes(e);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), doc.begin()));
}

TEST_F(Streams, AbsurdArgumentsAreRefusedBeforeAnythingChanges)
{
    auto e = NewEditor();
    Make(e, 44100, 1, 16, 0, Repeat(100, 9));
    const std::vector<uint8_t> before = DocumentBytes(e);
    // Each row breaks the format in one place: channel count, sample rate or sample size.
    const LONG bad[][4] = {{44100, 0, 16, 0},  {0, 2, 16, 3},     {-44100, 2, 16, 3},
                           {44100, 19, 16, 0}, {44100, 2, 12, 3}, {44100, -1, 16, 0}};
    for (const auto& f : bad) {
        EXPECT_EQ(e->OpenReadStream(f[0], f[1], f[2], f[3]), wavepane::kHrInvalidArgument);
        BSTR name = nullptr;
        EXPECT_EQ(e->GetReadStreamName(f[0], f[1], f[2], f[3], &name), wavepane::kHrInvalidArgument);
        EXPECT_EQ(name, nullptr);
    }
    // The refusals must come before the old document is discarded.
    EXPECT_EQ(DocumentBytes(e), before);
    EXPECT_EQ(Status(e), 0);
    SAFEARRAY* none = nullptr;
    // With no stream open, all three calls succeed, even with a null array, and change nothing.
    EXPECT_EQ(e->WriteStream(&none), S_OK);
    EXPECT_EQ(e->ReadStream(&none), S_OK);
    EXPECT_EQ(e->CloseStream(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
}

TEST_F(Streams, EveryModeRoundTripsThroughTheControl)
{
    // A document out through a write stream in each mode and back in through a read stream.
    const int rate = 22050;
    std::vector<int32_t> v;
    // The channels carry different tones, 440 and 700 Hz, so exchanged channels would ruin the
    // measured ratio.
    for (int i = 0; i < rate * 2; ++i)
        for (int c = 0; c < 2; ++c)
            v.push_back(int32_t(std::lrint(12000 * std::sin(2 * M_PI * (c ? 700 : 440) * i / rate))));
    struct Mode {
        LONG mode;
        double snr;  // dB at least, after the codec's delay
    };
    // The ratio given for mode 20 is never used, because that mode is compared exactly.
    for (const Mode m : {Mode{20, 1e9}, Mode{6, 30}, Mode{7, 30}, Mode{16, 20}, Mode{2, 15}}) {
        SCOPED_TRACE(m.mode);
        auto out = NewEditor();
        Make(out, rate, 2, 16, 3, v);
        Select(out, 0, rate * 2);
        ASSERT_EQ(out->OpenWriteStream(m.mode, 250), S_OK);
        std::vector<BYTE> host;
        SAFEARRAY* a = nullptr;
        // The limit turns a stream that never ends into a failed check on the null array instead
        // of a hang.
        for (int call = 0; call < 100; ++call) {
            ASSERT_EQ(out->WriteStream(&a), S_OK);
            if (!a) break;
            const std::vector<BYTE> b = Bytes(a);
            host.insert(host.end(), b.begin(), b.end());
        }
        EXPECT_EQ(a, nullptr);
        ASSERT_EQ(out->CloseStream(), S_OK);

        auto in = NewEditor();
        ASSERT_EQ(in->OpenReadStream(rate, 2, 16, 3), S_OK);
        CComPtr<IUnknown> unknown;
        ASSERT_EQ(in->GetIAudioCompress(&unknown), S_OK);
        CComPtr<IAudioCompress> codec;
        ASSERT_EQ(unknown->QueryInterface(IID_IAudioCompress, reinterpret_cast<void**>(&codec)), S_OK);
        ASSERT_EQ(codec->SetReadMode(m.mode), S_OK);
        // The size is unrelated to the blocks the writer produced, so the decoder has to join
        // coded data across calls.
        for (size_t at = 0; at < host.size(); at += 1500) {
            SAFEARRAY* b = Array(host.data() + at, std::min<size_t>(1500, host.size() - at));
            ASSERT_EQ(in->ReadStream(&b), S_OK);
            SafeArrayDestroy(b);
        }
        ASSERT_EQ(in->CloseStream(), S_OK);
        const std::vector<int32_t> back = Samples(DocumentBytes(in), 16);
        // A codec may add samples through delay and padding but must not lose any.
        ASSERT_GE(back.size(), v.size());
        if (m.mode == 20) {
            EXPECT_EQ(back, v);
            continue;
        }
        // The shift that lines the result up (MP3 adds the encoder's and decoder's delay).
        size_t shift = 0;
        double best = 1e300;
        // Steps of 2 keep left on left. Up to 3000 frames of delay are tried on a 4000-sample
        // window, and the first condition keeps back[i + s] within the vector.
        for (size_t s = 0; s + v.size() <= back.size() && s <= 2 * 3000; s += 2) {
            double e = 0;
            for (size_t i = 20000; i < 24000; ++i) e += std::pow(double(back[i + s]) - v[i], 2);
            if (e < best) best = e, shift = s;
        }
        double error = 0, power = 0;
        // Leaves out 4000 samples at each end, where a codec starting or stopping would distort
        // the figure.
        for (size_t i = 4000; i + 4000 < v.size(); ++i) {
            error += std::pow(double(back[i + shift]) - v[i], 2);
            power += double(v[i]) * v[i];
        }
        // 30 dB means an error energy below a thousandth of the signal's. The floor of 1.0 avoids
        // dividing by zero when the match is perfect.
        EXPECT_GT(10 * std::log10(power / std::max(error, 1.0)), m.snr) << "shift " << shift / 2;
    }
}
