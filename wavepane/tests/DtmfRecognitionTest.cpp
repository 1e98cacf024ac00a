// DTMF recognition through the control and the suite's recogniser: tones of our own generator,
// tones made by sox with noise, and audio without tones.
#include "TransformFixture.h"
#include "platform/testsupport/Tools.h"

#include <cstdio>

namespace {

using editortest::EventRecorder;
using namespace transformtest;

// Both helpers return plain results and report failures through EXPECT, so a test that uses them
// runs on to its own comparison even when a call inside them failed.
class DtmfTest : public TransformTest {
protected:
    // Runs recognition over the current selection, then fetches the symbols in a second call,
    // because the first returns only a status. A null BSTR has length 0, so "nothing recognised"
    // comes back as an empty string. Each wide character is narrowed to char, which is enough for
    // the digits, *, # and letters expected here.
    static std::string Recognize(IAudioEditor3* e, LONG method = 40, LONG quality = 2)
    {
        EXPECT_EQ(e->RecognizeDTMFSignal(method, quality), S_OK);
        CComBSTR symbols;
        EXPECT_EQ(e->GetRecognizedSymbols(&symbols), S_OK);
        std::string out;
        for (UINT i = 0; i < symbols.Length(); ++i) out += char(symbols.m_str[i]);
        return out;
    }
    // Opens a file, switches DTMF on and selects the audio from frame 0 to its end. Recognition
    // does nothing while DTMF is off, so the switch must come before the caller runs it.
    CComPtr<IAudioEditor3> Opened(const std::string& path)
    {
        CComPtr<IAudioEditor3> e = NewEditor();
        EXPECT_EQ(e->OpenFile(CComBSTR(path.c_str())), S_OK);
        EXPECT_EQ(e->put_DTMFEnabled(VARIANT_TRUE), S_OK);
        const CUndoRecord* r = Impl(e)->CurrentRecord();
        // Bytes become frames by dividing by the frame size: 16-bit mono has 16 / 8 * 1 = 2 bytes
        // a frame, so 30720 bytes select 15360 frames.
        if (r) Select(e, 0, int64_t(r->m_DataBytes / uint64_t(Impl(e)->SampleSize() / 8 * Impl(e)->Channels())));
        return e;
    }
};

TEST_F(DtmfTest, GeneratedDialStringIsRecognised)
{
    // 16000 zero bytes of 16-bit mono are 8000 frames, one second of silence for the generator to
    // work on.
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, std::vector<BYTE>(16000, 0));
    Select(e, 0, 8000);
    ASSERT_EQ(e->put_DTMFEnabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(
        Transform(e)->GenerateDTMFSignal(CComBSTR("0123456789*#abcd"), 50, 50, CComBSTR(","), 300, 70, 1, nullptr),
        S_OK);
    // The length is read again from the current record, since the generated signal need not be as
    // long as the silence it was made over. Dividing by 2 is right only for this 16-bit mono
    // document.
    const CUndoRecord* r = Impl(e)->CurrentRecord();
    Select(e, 0, int64_t(r->m_DataBytes / 2));
    EXPECT_EQ(Recognize(e), "0123456789*#abcd");
}

TEST_F(DtmfTest, SoxTonesWithNoiseAreRecognised)
{
    // The standard pairs, 70 ms tones and 50 ms gaps, made by sox, with white noise at -20 dB.
    const char* keys = "0123456789*#abcd";
    // Both arrays run parallel to the key string: index 10 is '*', with 941 and 1209 Hz.
    // Reordering one of the three breaks the pairing.
    const int rows[] = {941, 697, 697, 697, 770, 770, 770, 852, 852, 852, 941, 941, 697, 770, 852, 941};
    const int cols[] = {1336, 1209, 1336, 1477, 1209, 1336, 1477, 1209, 1336, 1477, 1209, 1477, 1633, 1633, 1633, 1633};
    const std::string dir = testsupport::TempDir();
    std::vector<std::string> concat = {"sox"};
    for (int i = 0; i < 16; ++i) {
        const std::string tone = dir + "/key" + std::to_string(i) + ".wav";
        ASSERT_EQ(testsupport::RunTool({"sox",
                                        "-n",
                                        "-r",
                                        "8000",
                                        "-c",
                                        "1",
                                        "-b",
                                        "16",
                                        tone,
                                        "synth",
                                        "0.07",
                                        "sine",
                                        std::to_string(rows[i]),
                                        "sine",
                                        std::to_string(cols[i]),
                                        "vol",
                                        "0.4",
                                        "pad",
                                        "0",
                                        "0.05"}),
                  0);
        // With several inputs sox joins them in the order given, so the order of this list decides
        // the expected string. The output name must come last, hence it is added after the loop.
        concat.push_back(tone);
    }
    const std::string tones = dir + "/tones.wav", noise = dir + "/noise.wav", mixed = dir + "/mixed.wav";
    concat.push_back(tones);
    ASSERT_EQ(testsupport::RunTool(concat), 0);
    // The noise covers the joined tones exactly: 16 keys of 0.07 + 0.05 seconds make 1.92 seconds.
    ASSERT_EQ(testsupport::RunTool({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", noise, "synth", "1.92",
                                    "whitenoise", "vol", "0.1"}),
              0);
    // The explicit volume of 1 on each input stops sox from scaling the inputs down when it mixes,
    // which keeps the tone and noise levels set above.
    ASSERT_EQ(testsupport::RunTool({"sox", "-m", "-v", "1", tones, "-v", "1", noise, mixed}), 0);
    EXPECT_EQ(Recognize(Opened(mixed)), keys);
}

TEST_F(DtmfTest, SpeechAndASingleToneGiveNoSymbols)
{
    const std::string dir = testsupport::TempDir();
    const std::string tone = dir + "/tone1k.wav";
    // 1000 Hz lies between the row and column frequencies and has no partner tone, so it must not
    // pass for half of a key.
    ASSERT_TRUE(testsupport::SoxSynth(tone, 8000, 1, 16, 2.0, {"sine", "1000"}, "0.5"));
    EXPECT_EQ(Recognize(Opened(tone)), "");
    for (const char* speech : {"Front_Center", "Front_Left", "Rear_Right", "Side_Left"}) {
        SCOPED_TRACE(speech);
        const std::string path = std::string("/usr/share/sounds/alsa/") + speech + ".wav";
        // The skip leaves the test at the first missing sample, after the single tone has already
        // been checked.
        if (std::FILE* f = std::fopen(path.c_str(), "rb"))
            std::fclose(f);
        else
            GTEST_SKIP() << "the ALSA sample sounds are needed";
        EXPECT_EQ(Recognize(Opened(path)), "");
    }
}

TEST_F(DtmfTest, StopInTheFirstProgressEventEndsOnce)
{
    // Stereo 16-bit frames take 4 bytes, so this is three seconds of silence at 8000 Hz.
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, std::vector<BYTE>(4 * 8000 * 3, 0));
    Select(e, 0, 3 * 8000);
    ASSERT_EQ(e->put_DTMFEnabled(VARIANT_TRUE), S_OK);
    EventRecorder events;
    events.editor = e;
    events.stopAtBlock = 0;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->RecognizeDTMFSignal(40, 2), S_OK);
    // Detached before the counts are compared, so they are final. A stopped run still returns
    // S_OK, reports one block and one end, and leaves the status at 0.
    events.DispEventUnadvise();
    EXPECT_EQ(events.blocks.size(), 1u);
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(Status(e), 0);
}

TEST_F(DtmfTest, WithoutDtmfEnabledNothingRuns)
{
    // Built like the other documents but without put_DTMFEnabled, so the test also relies on DTMF
    // being off in a new control.
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, std::vector<BYTE>(16000, 0));
    Select(e, 0, 8000);
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    EXPECT_EQ(e->RecognizeDTMFSignal(40, 2), S_OK);
    events.DispEventUnadvise();
    EXPECT_EQ(events.ends, 0);
    CComBSTR symbols;
    EXPECT_EQ(e->GetRecognizedSymbols(&symbols), S_OK);
    // The call succeeds with a null BSTR, not an allocated empty one.
    EXPECT_EQ(symbols.m_str, nullptr);
}

}  // namespace
