// The main road without a window, as a host of the control goes it: open an MP3, select 1 s to
// 3 s, apply Amplify, Fade and Normalize, save the selection as WAV, MP3, M4A and AMR.
#include "DocumentFixture.h"

using namespace editortest;
using namespace doctest;

namespace {

// Helpers for the one test below. They report failure through their return value (an empty vector
// or string, a null pointer, -1), so the test's own assertions do the failing.
class MainRoad : public EditorTest {
protected:
    // Reads the PCM behind the editor's current record straight from its temporary file, not
    // through a save, so document edits can be compared byte for byte. An unopenable file gives an
    // empty vector.
    static std::vector<uint8_t> DocumentBytes(IAudioEditor3* e)
    {
        CAudioTempFile t;
        if (!t.Open(Impl(e)->CurrentRecord()->m_FileName, CAudioTempFile::kRead)) return {};
        std::vector<uint8_t> pcm(size_t(t.m_DataSize));
        if (!pcm.empty()) t.Read(pcm.data(), pcm.size());
        return pcm;
    }
    // The editor hands out a plain IUnknown, so the typed interface has to be queried for. The
    // result stays null if either step fails.
    static CComPtr<IAudioFile3> AudioFile(IAudioEditor3* e)
    {
        CComPtr<IUnknown> unk;
        CComPtr<IAudioFile3> file;
        if (SUCCEEDED(e->GetIAudioFile(&unk)) && unk)
            unk->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(&file));
        return file;
    }
    // Frames a decoder gets out of a file at its own rate and channel count.
    static int64_t DecodedFrames(const std::string& path, int channels)
    {
        // No -ar or -ac is passed, so the decoder's own rate and channel count survive. The raw
        // output has no header, and its size alone gives the frame count: 88200 bytes of mono are
        // 44100 frames.
        const std::string raw = Ffmpeg(path, "decoded.raw", {"-f", "s16le", "-acodec", "pcm_s16le"});
        if (raw.empty()) return -1;
        return int64_t(ReadAll(raw).size()) / (2 * channels);
    }
    // A missing key gives an empty string, which shows up as a failed comparison in the test.
    static std::string At(const std::map<std::string, std::string>& m, const char* key)
    {
        auto it = m.find(key);
        return it == m.end() ? std::string() : it->second;
    }
};

TEST_F(MainRoad, OpenSelectApplyAndSaveRingtones)
{
    // Four seconds leave audio on both sides of the 1 s to 3 s selection, so changes outside it
    // can be detected.
    const std::string wav = Tone("road-source.wav", 44100, 2, 16, 4.0);
    ASSERT_FALSE(wav.empty());
    const std::string mp3 = Ffmpeg(wav, "road.mp3", {"-c:a", "libmp3lame", "-b:a", "160k"});
    ASSERT_FALSE(mp3.empty());

    CComPtr<IAudioEditor3> e = NewEditor();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->OpenFile(B(mp3)), S_OK);
    CComPtr<IAudioEditor3FileInfo> info;
    ASSERT_EQ(e->get_FileInfo(&info), S_OK);
    LONG rate = 0, channels = 0;
    info->get_SampleRate(&rate);
    info->get_Channels(&channels);
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(channels, 2);

    CComPtr<IAudioEditor3Position> position;
    ASSERT_EQ(e->get_Position(&position), S_OK);
    LONGLONG from = 0, to = 0;
    // The argument is in milliseconds: 1000 gives frame 44100 at this rate.
    ASSERT_EQ(position->SecToSamples(1000, &from), S_OK);
    ASSERT_EQ(position->SecToSamples(3000, &to), S_OK);
    ASSERT_EQ(from, 44100);
    ASSERT_EQ(to, 132300);
    // The transform calls below take no range, so the selection must be in place before them.
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(from);
    position->put_EndSelect(to);

    const std::vector<uint8_t> before = DocumentBytes(e);
    CComPtr<IAudioEditor3Transform> transform;
    ASSERT_EQ(e->get_Transform(&transform), S_OK);
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    // Normalize comes last because the peak check further down relies on its level being the final
    // one.
    ASSERT_EQ(transform->Amplify(150.0f), S_OK);
    ASSERT_EQ(transform->Fade(100.0f, 20.0f), S_OK);
    ASSERT_EQ(transform->Normalize(90.0f, VARIANT_FALSE), S_OK);
    events.DispEventUnadvise();
    EXPECT_EQ(events.ends, 3);
    // Starting at -1 keeps a getter that writes nothing from passing as status 0.
    LONG status = -1;
    e->get_Status(&status);
    EXPECT_EQ(status, 0);

    // The selection is still 1 s to 3 s; only it has changed.
    LONGLONG start = 0, end = 0;
    position->get_StartSelect(&start);
    position->get_EndSelect(&end);
    EXPECT_EQ(start, from);
    EXPECT_EQ(end, to);
    const std::vector<uint8_t> after = DocumentBytes(e);
    // The effects must keep the length. The three-iterator std::equal calls below also need this,
    // since they take their length from the first range only.
    ASSERT_EQ(after.size(), before.size());
    // A frame is 4 bytes (2 channels of 16 bits), so the selection spans bytes 176400 to 529200.
    const size_t a = size_t(from) * 4, b = size_t(to) * 4;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + long(a), before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + long(b), after.end(), before.begin() + long(b)));
    EXPECT_FALSE(std::equal(after.begin() + long(a), after.begin() + long(b), before.begin() + long(a)));
    const std::vector<uint8_t> processed(after.begin() + long(a), after.begin() + long(b));
    // Normalize 90 %: the loudest sample reaches 90 % of 16-bit full scale, truncated (29490), and no
    // sample passes it. The 10 ms (441-frame) edge cross-fades with the dry signal are left out; the
    // first 1-s block's peak can lie in its head fade, so the loudest sample outside is within 2 %.
    const size_t edge = 441 * 4;
    int peak = 0;
    // Steps through single samples, so both channels count. The low byte comes first, and the
    // int16_t cast restores the sign before widening to int, where abs(-32768) is representable.
    for (size_t i = edge; i + 1 < processed.size() - edge; i += 2)
        peak = std::max(peak, std::abs(int(int16_t(processed[i] | processed[i + 1] << 8))));
    EXPECT_LE(peak, int(0.9 * 32767));
    // The lower bound works out at 28900.
    EXPECT_GE(peak, int(0.98 * 0.9 * 32767));

    CComPtr<IAudioFile3> file = AudioFile(e);
    ASSERT_TRUE(file);
    const int64_t frames = to - from;

    // WAV in the document's format: exactly the processed samples.
    const std::string outWav = Path("ringtone.wav");
    // Same rate, channels and depth as the document, so no conversion can alter the samples and an
    // exact comparison is possible.
    ASSERT_EQ(file->SetFormatPCM(44100, 2, 16, 3), S_OK);
    ASSERT_EQ(e->SaveFile(B(outWav), VARIANT_TRUE, 0, 20), S_OK);
    EXPECT_EQ(WavData(outWav), processed);
    EXPECT_EQ(At(Probe(outWav), "codec_name"), "pcm_s16le");

    // Each row both configures the encoder and states what the probe must find. The type picks the
    // branch below and is also passed to SaveFile.
    struct Encoded {
        const char* name;
        LONG type;
        const char* codec;
        const char* container;
        int rate, channels;
        int64_t frame;  // the codec's frame length
    };
    const Encoded encoded[] = {
        {"ringtone.mp3", 2, "mp3", "mp3", 22050, 1, 1152},
        {"ringtone.m4a", 22, "aac", "mp4", 44100, 2, 1024},
        {"ringtone.amr", 23, "amr_nb", "amr", 8000, 1, 160},
    };
    for (const Encoded& c : encoded) {
        // Names the row in failure messages. A failed ASSERT leaves the whole test, so later rows
        // are then not tried.
        SCOPED_TRACE(c.name);
        if (c.type == 2) {
            CComPtr<IAudioFormatMP3> fmt;
            ASSERT_EQ(CoCreateInstance(CLSID_AudioFormatMP3, nullptr, CLSCTX_ALL, IID_IAudioFormatMP3,
                                       reinterpret_cast<void**>(&fmt)),
                      S_OK);
            fmt->put_VbrCodingMethod(-1);
            fmt->put_SampleRate(c.rate);
            fmt->put_Channels(c.channels);
            fmt->put_Bitrate(64);
            ASSERT_EQ(file->SetFormatMP3(fmt), S_OK);
        } else if (c.type == 22) {
            CComPtr<IAudioFormatAAC> fmt;
            ASSERT_EQ(CoCreateInstance(CLSID_AudioFormatAAC, nullptr, CLSCTX_ALL, IID_IAudioFormatAAC,
                                       reinterpret_cast<void**>(&fmt)),
                      S_OK);
            fmt->put_SampleRate(c.rate);
            fmt->put_Channels(c.channels);
            fmt->put_Bitrate(128);
            fmt->put_ObjectType(2);
            ASSERT_EQ(file->SetFormatAAC(fmt), S_OK);
        } else {
            ASSERT_EQ(file->SetFormatAMR(c.rate, 7), S_OK);
        }
        const std::string out = Path(c.name);
        ASSERT_EQ(e->SaveFile(B(out), VARIANT_TRUE, 0, c.type), S_OK);
        const auto probe = Probe(out);
        EXPECT_EQ(At(probe, "codec_name"), c.codec);
        // A substring search, because ffprobe can report a comma-separated list of names for one
        // container.
        EXPECT_NE(At(probe, "format_name").find(c.container), std::string::npos) << At(probe, "format_name");
        EXPECT_EQ(At(probe, "sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(At(probe, "channels"), std::to_string(c.channels));
        // Multiplies first, since c.rate / 44100 alone would truncate to 0 for the lower rates.
        // The 88200 selected frames become 44100 for MP3, 88200 for AAC and 16000 for AMR.
        const int64_t expected = frames * c.rate / 44100;
        const int64_t got = DecodedFrames(out, c.channels);
        // Encoders work in whole frames, so the length may differ by up to one codec frame, 160
        // samples for AMR. A failed decode returns -1 and falls far outside this.
        EXPECT_LE(std::llabs(got - expected), c.frame) << "decoded " << got << " frames, expected " << expected;
    }
    // The document is unchanged by saving.
    EXPECT_EQ(DocumentBytes(e), after);
}

}  // namespace
