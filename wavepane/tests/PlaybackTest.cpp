// Playback, live preview and recording of the control through the suite's players and recorders
// over the test ALSA configuration (playback into a file, capture from a file).
#include "EditorFixture.h"
#include "suite/tests/DeviceTestEnv.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3Playback.h"

#include "platform/registry/registry.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <functional>

namespace {

using namespace editortest;
using Clock = std::chrono::seconds;

// Builds little-endian signed 16-bit PCM by calling `value` with the sample index. Results are cut
// to int16_t, so callers keep them within -32768..32767. One call gives one sample, not one stereo
// frame: a stereo document of 8000 frames needs Mono16(2 * 8000, ...).
std::vector<BYTE> Mono16(size_t frames, const std::function<int(size_t)>& value)
{
    std::vector<BYTE> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t(value(i));
        pcm[2 * i] = BYTE(v);
        // The low byte goes first. Going through uint16_t before the shift makes the high byte
        // come from the plain bit pattern: -2 is 0xFFFE and is stored as FE FF.
        pcm[2 * i + 1] = BYTE(uint16_t(v) >> 8);
    }
    return pcm;
}

// Inverse of Mono16. The two bytes join to an unsigned value first and the int16_t cast brings the
// sign back: FE FF gives 65534, then -2. The index counts samples, so in stereo data it steps
// through both channels.
int Sample16(const std::vector<BYTE>& pcm, size_t i) { return int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)); }

// Cuts zero bytes from the end in whole frames only, so the channel alignment survives. It can't
// tell the device's silence from a document's own zero frames at the end; both go.
std::vector<BYTE> WithoutTrailingSilence(std::vector<BYTE> pcm, size_t frameBytes)
{
    // The size test has to come first: it keeps `pcm.end() - frameBytes` inside the vector and
    // ends the loop on empty data.
    while (pcm.size() >= frameBytes &&
           std::all_of(pcm.end() - std::ptrdiff_t(frameBytes), pcm.end(), [](BYTE b) { return b == 0; }))
        pcm.resize(pcm.size() - frameBytes);
    return pcm;
}

// The control's events: counts, and a hook called from inside BlockOperation.
class ControlEvents : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT EndPlay() override
    {
        // Counted before the hook runs, so a hook already sees the event it is called for.
        ++endPlays;
        if (onEndPlay) onEndPlay();
        return S_OK;
    }
    HRESULT EndOperation() override
    {
        ++endOperations;
        return S_OK;
    }
    HRESULT BlockOperation(LONG Percent) override
    {
        // The percentage is stored before the hook runs; the amplify test relies on this when it
        // acts on a list of exactly three entries.
        blocks.push_back(Percent);
        if (onBlock) onBlock();
        return S_OK;
    }
    HRESULT ChangePlayPosition() override
    {
        ++positions;
        if (onPosition) onPosition();
        return S_OK;
    }
    // The counts run on for the life of the fixture; Open doesn't reset them. A test that plays or
    // previews more than once must compare with the running total or zero them itself.
    int endPlays = 0, endOperations = 0, positions = 0;
    std::vector<LONG> blocks;
    // Hooks run synchronously inside the control's event, so what they call, such as Stop or
    // Pause, re-enters the control while it is still raising that event.
    std::function<void()> onBlock, onPosition, onEndPlay;
};

class PlaybackTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        devicetest::UiApartment();
    }
    void TearDown() override
    {
        // The editor is null when a test has already released it or has called TearDown itself, as
        // the first playback test does after each run; the framework's own call then skips this
        // part.
        if (editor) {
            // Stop comes while the sink is still connected, then the connection is cut, and only
            // then is the control released. Pumping afterwards delivers what was still queued
            // before the base fixture is torn down.
            editor->Stop();
            events.DispEventUnadvise();
        }
        editor.Release();
        devicetest::UiApartment().PumpPending();
        EditorTest::TearDown();
    }
    // A control over the test devices (capture: what the input records) holding `pcm`.
    void Open(int rate, int channels, int bits, const std::vector<BYTE>& pcm, const std::vector<uint8_t>& capture = {})
    {
        // The device configuration must be in place before NewEditor, since a control works with
        // the configuration it finds when it is created. The ASSERT lines below return from Open
        // only, not from the test that called it.
        alsa = devicetest::UseTestAlsa(capture);
        // The serial number gives each Open a file name of its own, also when one test opens
        // several documents.
        const std::string name = testsupport::TempDir() + "/doc" + std::to_string(++serial) + ".pcm";
        CAudioTempFile file;
        ASSERT_TRUE(file.Create(name.c_str(), rate, channels, bits, channels == 2 ? 3 : 0));
        // Empty `pcm` leaves a document without any samples, which the peak table test uses.
        if (!pcm.empty()) {
            ASSERT_TRUE(file.Write(pcm.data(), pcm.size()));
        }
        // Closed before the control opens the same file by name.
        file.Close();
        editor = NewEditor();
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->OpenFileFromTmp(CComBSTR(name.c_str()), rate, bits, channels, channels == 2 ? 3 : 0), S_OK);
        ASSERT_EQ(events.DispEventAdvise(editor), S_OK);
    }
    CAudioEditor3TestAccess Control() const { return Impl(editor); }
    // Asks the control for its current record on each call rather than keeping the pointer,
    // because edits, recordings and undo can change which record is current.
    CUndoRecord* Record() const { return Control()->CurrentRecord(); }
    // Takes frames and stores byte offsets, the unit the record works in. With 16-bit stereo a
    // frame is 16 / 8 * 2 = 4 bytes, so Select(44100, 4 * 44100) stores 176400 and 705600. Equal
    // arguments set a cursor with nothing selected. Only the entries of the current zoom level are
    // written.
    void Select(int64_t start, int64_t end)
    {
        CUndoRecord* r = Record();
        const int64_t bpf = Control()->SampleSize() / 8 * Control()->Channels();
        r->m_SelStart[r->m_ZoomLevel] = uint64_t(start * bpf);
        r->m_SelEnd[r->m_ZoomLevel] = uint64_t(end * bpf);
        r->m_Selected = end > start ? 1 : 0;
    }
    CComPtr<IAudioEditor3Playback> Playback()
    {
        CComPtr<IAudioEditor3Playback> p;
        EXPECT_EQ(editor->get_Playback(&p), S_OK);
        return p;
    }
    CComPtr<IAudioEditor3Transform> Transform()
    {
        CComPtr<IAudioEditor3Transform> t;
        EXPECT_EQ(editor->get_Transform(&t), S_OK);
        return t;
    }
    LONG Status()
    {
        // The result of get_Status is not checked; the start value of -1 differs from the states
        // the tests expect, so a call that writes nothing fails the comparison.
        LONG s = -1;
        editor->get_Status(&s);
        return s;
    }
    // Runs the message loop until `done` holds and gives false when the time runs out. With a
    // condition that is never true it only delivers what is still queued, which is how the tests
    // check that no late events follow.
    bool PumpUntil(const std::function<bool()>& done, int seconds = 30)
    {
        return devicetest::UiApartment().PumpUntil(done, Clock(seconds));
    }
    // What the device played, without the priming silence before and the silence after.
    std::vector<BYTE> Played(size_t frameBytes) const
    {
        // Both ends are trimmed, so a length comparison is exact only for sound that starts and
        // ends with a nonzero frame. Tests whose sound may begin at zero read the playback file
        // directly or allow a small difference.
        return WithoutTrailingSilence(
            devicetest::AfterLeadingSilence(devicetest::ReadFile(alsa.playbackFile), frameBytes), frameBytes);
    }
    // Reads the file behind the current record, not the control's view of it. If the file can't be
    // opened the result is empty, which then fails against the expected samples.
    std::vector<BYTE> DocumentBytes()
    {
        std::vector<BYTE> bytes;
        CAudioTempFile file;
        if (!file.Open(Record()->m_FileName, CAudioTempFile::kRead)) return bytes;
        bytes.resize(size_t(file.m_DataSize));
        if (!bytes.empty()) {
            EXPECT_EQ(file.Read(bytes.data(), bytes.size()), int(bytes.size()));
        }
        return bytes;
    }

    static inline int serial = 0;
    devicetest::TestAlsa alsa;
    CComPtr<IAudioEditor3> editor;
    // Declared after `editor` and so destroyed before it, which is why TearDown has to disconnect
    // the events first.
    ControlEvents events;
};

// ---- Playback ----------------------------------------------------------------------------------

TEST_F(PlaybackTest, BothPlayersWriteExactlyTheSelectionsSamplesForwardAndBackward)
{
    const std::vector<BYTE> pcm = devicetest::KnownStereo16(5 * 44100);
    // Bellcourt (type 1, once enabled) and Brookvane (type 2), each forward and backward.
    for (int run = 0; run < 4; ++run) {
        // Runs 0 to 3 give the pairs (1,1), (1,2), (2,1) and (2,2).
        const LONG player = 1 + run / 2, direction = 1 + run % 2;
        SCOPED_TRACE("player " + std::to_string(player) + " direction " + std::to_string(direction));
        Open(44100, 2, 16, pcm);
        // Type 1 has to be enabled before it can be chosen, and it is read back to prove that the
        // choice was taken. The runs for player 2 rely on the type a new control starts with.
        if (player == 1) {
            ASSERT_EQ(editor->put_PlayerEnabled(VARIANT_TRUE), S_OK);
            ASSERT_EQ(Playback()->put_PlayerType(1), S_OK);
            LONG type = 0;
            Playback()->get_PlayerType(&type);
            ASSERT_EQ(type, 1);
        }
        Select(44100, 4 * 44100);
        ASSERT_EQ(Playback()->put_Direction(direction), S_OK);
        ASSERT_EQ(editor->Play(1, 0), S_OK);
        EXPECT_EQ(Status(), 1);
        ASSERT_TRUE(PumpUntil([&] { return events.endPlays > 0; }));
        // Gives a second EndPlay that might still be queued the chance to arrive; without this the
        // check for exactly one would prove little.
        PumpUntil([] { return false; }, 0);
        EXPECT_EQ(events.endPlays, 1);
        EXPECT_EQ(Status(), 0);
        EXPECT_GT(events.positions, 0);

        // Byte offsets at 4 bytes a frame: frames 44100 up to 176400, the three seconds that were
        // selected.
        std::vector<BYTE> expected(pcm.begin() + 4 * 44100, pcm.begin() + 4 * 4 * 44100);
        // Reverses the order of the frames but not the bytes inside them, so left stays left. `b`
        // is one past the last frame not yet swapped: with three frames, 0 and 2 change places,
        // then a = 1, b = 2 ends the loop and the middle one stays.
        if (direction == 2)
            for (size_t a = 0, b = expected.size() / 4; a + 1 < b; ++a, --b)
                std::swap_ranges(expected.begin() + std::ptrdiff_t(4 * a), expected.begin() + std::ptrdiff_t(4 * a + 4),
                                 expected.begin() + std::ptrdiff_t(4 * (b - 1)));
        const std::vector<BYTE> played = Played(4);
        ASSERT_EQ(played.size(), expected.size());
        EXPECT_TRUE(played == expected);
        // Releases this run's control before the next Open makes another. The counters must go
        // back to zero as well, or the next wait for EndPlay would be satisfied at once by this
        // run's event.
        TearDown();
        events.endPlays = events.positions = 0;
    }
}

// Registers a fake player under the real player's class id for the current user, so the control
// creates it without knowing. The test loads the same library itself and reads the log and blocks
// from the copy the control uses, then plays the device's part by raising events by hand.
TEST_F(PlaybackTest, APlayerRefusingTheDocumentsFormatIsReopenedAtTheFallbackAndGetsTheDocumentsBlocks)
{
    const std::string path = testsupport::LibraryPath("libwavepane_test_player.so");
    const std::string key = "Software\\Classes\\CLSID\\" + GuidToString(CLSID_AudioDXPlayer3) + "\\InprocServer32";
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, key, "", path));
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(lib) << dlerror();
    using LogFn = const std::vector<std::string>* (*)();
    using BlocksFn = const std::vector<std::vector<BYTE>>* (*)();
    // References into the library's own vectors, so they show later calls without being fetched
    // again. They are valid only until dlclose.
    const std::vector<std::string>& log = *reinterpret_cast<LogFn>(dlsym(lib, "FakePlayerLog"))();
    const std::vector<std::vector<BYTE>>& blocks = *reinterpret_cast<BlocksFn>(dlsym(lib, "FakePlayerBlocks"))();
    auto raise = reinterpret_cast<void (*)(int, LONG)>(dlsym(lib, "FakePlayerRaise"));
    reinterpret_cast<void (*)()>(dlsym(lib, "FakePlayerReset"))();

    // One second of unsigned 8-bit sound, where 128 is the zero line; the values lie between 28
    // and 228.
    std::vector<BYTE> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = BYTE(std::lround(128 + 100 * std::sin(2 * M_PI * 441 * double(i) / 22050)));
    Open(22050, 1, 8, tone);
    ASSERT_EQ(editor->Play(1, 0), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"Open 22050 1 8 0 refused", "Open 44100 1 16 0"}));
    EXPECT_EQ(Status(), 1);
    ASSERT_EQ(blocks.size(), 2u) << "BufferCount blocks at the start";
    // A block is 2205 bytes, so the 22050 bytes make ten. Two went out at the start, the next
    // eight requests fetch the others, and the last four must add nothing.
    for (int i = 0; i < 12; ++i) raise(4, 0);  // block requests: ten blocks in all, then nothing
    ASSERT_EQ(blocks.size(), 10u);
    std::vector<BYTE> pcm;
    for (const std::vector<BYTE>& b : blocks) {
        // An 18-byte WAVEFORMATEX header followed by 2205 one-byte frames, which is 100 ms at
        // 22050 Hz.
        ASSERT_EQ(b.size(), 18u + 2205u);
        WAVEFORMATEX wf{};
        ASSERT_TRUE(ReadWaveFormatEx(b.data(), b.size(), &wf));
        EXPECT_EQ(wf.wFormatTag, 1);
        EXPECT_EQ(wf.nChannels, 1);
        EXPECT_EQ(wf.nSamplesPerSec, 22050u) << "each block keeps the document's format";
        EXPECT_EQ(wf.wBitsPerSample, 8);
        pcm.insert(pcm.end(), b.begin() + 18, b.end());
    }
    EXPECT_EQ(pcm, tone);
    // The device counts its own frames: half of them stand for the document's.
    raise(3, 22050);
    // The device runs at 44100 Hz, the document at 22050 Hz: 22050 * 22050 / 44100 = 11025. With
    // one byte a frame this is the byte position as well.
    EXPECT_EQ(Record()->m_CurrentPos, 11025u);
    EXPECT_EQ(events.positions, 1);
    raise(3, 44100);
    // Device position 44100 maps to frame 22050, the document's end, so this position report alone
    // finishes playback and closes the player.
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(events.endPlays, 1);
    EXPECT_EQ(log.back(), "Close");

    // A block refused also after the reopen ends playback instead of leaving it without an end.
    reinterpret_cast<void (*)()>(dlsym(lib, "FakePlayerReset"))();
    ASSERT_EQ(editor->Play(1, 0), S_OK);
    ASSERT_EQ(blocks.size(), 2u);
    // Makes the fake refuse two blocks. The first refusal leads to a close and a reopen straight
    // at the fallback format, without trying 22050 Hz again; the second comes after that reopen
    // and ends playback.
    reinterpret_cast<void (*)(int)>(dlsym(lib, "FakePlayerRefuse"))(2);
    raise(4, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Open 22050 1 8 0 refused", "Open 44100 1 16 0", "Refused block", "Close",
                                             "Open 44100 1 16 0", "Refused block", "Close"}));
    EXPECT_EQ(Status(), 0);
    // One from the first playback and one from this one.
    EXPECT_EQ(events.endPlays, 2);

    // The control, and with it the player whose code lives in `lib`, must be gone before dlclose.
    // Registering libsuite.so again gives later tests the real player back.
    editor->Stop();
    events.DispEventUnadvise();
    editor.Release();
    ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    dlclose(lib);
}

TEST_F(PlaybackTest, PlayWithNothingLeftToPlayEndsAtOnce)
{
    Open(8000, 1, 16, Mono16(8000, [](size_t) { return 100; }));
    // Frame 8000 is byte 16000, exactly the length of the document.
    Select(8000, 8000);  // the cursor at the end, nothing selected
    ASSERT_EQ(editor->Play(1, 0), S_OK);
    EXPECT_EQ(Status(), 0);
    // Checked without pumping: the event has to come from inside Play itself.
    EXPECT_EQ(events.endPlays, 1);
}

TEST_F(PlaybackTest, HalfSpeedPlaysTwiceAsManyFramesAtHalfTheFrequency)
{
    Open(44100, 1, 16, Mono16(44100, [](size_t i) {
             return int(std::lround(20000 * std::sin(2 * M_PI * 441 * double(i) / 44100)));
         }));
    Select(0, 44100);
    ASSERT_EQ(Playback()->put_SpeedEnabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(Playback()->put_SpeedPercent(50.0), S_OK);
    ASSERT_EQ(editor->Play(1, 0), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return events.endPlays > 0; }));
    const std::vector<BYTE> played = Played(2);
    const size_t frames = played.size() / 2;
    // 44100 frames at half speed make 88200; the tolerance of 200 frames leaves room for the
    // stretching at the edges.
    EXPECT_NEAR(double(frames), 88200.0, 200.0);
    // Counts periods with two thresholds: a rise above 10000 counts only after the signal was
    // below -10000. Small ripples around zero therefore can't count one period twice.
    int rising = 0;
    bool low = false;
    for (size_t i = 0; i < frames; ++i) {
        const int v = Sample16(played, i);
        if (v < -10000) low = true;
        if (low && v > 10000) ++rising, low = false;
    }
    // The 441 periods of the second now last two seconds: 220.5 Hz.
    EXPECT_NEAR(rising, 441, 2);
    // The cursor went through the document, not the device's frames: the end stopped it.
    EXPECT_EQ(Status(), 0);
}

TEST_F(PlaybackTest, LoopPlaysUntilStopAndNothingComesAfterStop)
{
    const std::vector<BYTE> pcm = devicetest::KnownStereo16(44100);
    Open(44100, 2, 16, pcm);
    // A tenth of a second, so the loop comes round quickly.
    Select(0, 4410);
    // Stop from inside the event once the selection started again three times.
    int restarts = 0;
    uint64_t last = 0;
    events.onPosition = [&] {
        // Playback is forward, so a position lower than the one before can only mean that the
        // selection has started again.
        if (Record()->m_CurrentPos < last) ++restarts;
        last = Record()->m_CurrentPos;
        if (restarts == 3) editor->Stop();
    };
    ASSERT_EQ(editor->Play(3, 0), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Status() == 0; }, 120));
    // Taken once the control is idle; the second of pumping that follows must leave both counts as
    // they are.
    const int positions = events.positions, ends = events.endPlays;
    EXPECT_GE(ends, 1);
    PumpUntil([] { return false; }, 1);
    EXPECT_EQ(events.positions, positions) << "nothing after Stop";
    EXPECT_EQ(events.endPlays, ends);
    EXPECT_EQ(restarts, 3);
}

TEST_F(PlaybackTest, PauseAndContinueResumeAtTheFrameWhereTheyStopped)
{
    const std::vector<BYTE> pcm = devicetest::KnownStereo16(2 * 44100);
    Open(44100, 2, 16, pcm);
    Select(0, 2 * 44100);
    uint64_t pausedAt = 0;
    events.onPosition = [&] {
        // The position is in bytes: 44100 * 4 / 2 is 88200, frame 22050, half a second in. The
        // test on `pausedAt` keeps the events after the resume from pausing again.
        if (pausedAt == 0 && Record()->m_CurrentPos > 44100 * 4 / 2) {
            EXPECT_EQ(editor->Pause(), S_OK);
            // Read after Pause has returned, so it is the place where the control actually stopped
            // and from which it has to go on.
            pausedAt = Record()->m_CurrentPos;
        }
    };
    ASSERT_EQ(editor->Play(1, 0), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Status() == 5; }));
    // Events already queued at the pause must not move the control out of state 5.
    PumpUntil([] { return false; }, 0);
    EXPECT_EQ(Status(), 5);
    // A pause inside a frame would swap or split the channels on resume.
    EXPECT_EQ(pausedAt % 4, 0u);
    ASSERT_EQ(editor->Play(1, 0), S_OK) << "Play while paused continues";
    EXPECT_EQ(Status(), 1);
    ASSERT_TRUE(PumpUntil([&] { return events.endPlays > 0; }));
    // The last part played is the document from the pause on.
    const std::vector<BYTE> played = Played(4);
    const std::vector<BYTE> rest(pcm.begin() + std::ptrdiff_t(pausedAt), pcm.end());
    // Only the tail of the output is compared, so the test doesn't depend on how much of the first
    // part reached the file before the pause.
    ASSERT_GE(played.size(), rest.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), played.end() - std::ptrdiff_t(rest.size())));
}

TEST_F(PlaybackTest, GetAudioArrayWhilePlayingReturnsWhatThePlayerPlayedLast)
{
    const std::vector<BYTE> pcm = devicetest::KnownStereo16(44100);
    Open(44100, 2, 16, pcm);
    Select(0, 44100);
    SAFEARRAY* recent = nullptr;
    events.onPosition = [&] {
        // Waits until frame 20000, well beyond the 1000 frames asked for, so the request can be
        // filled with sound already played. The array is fetched once and belongs to the test,
        // which destroys it.
        if (!recent && Record()->m_CurrentPos > 20000 * 4) {
            EXPECT_EQ(editor->GetAudioArray(1000, &recent), S_OK);
        }
    };
    ASSERT_EQ(editor->Play(1, 0), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return events.endPlays > 0; }));
    ASSERT_TRUE(recent);
    const devicetest::Block b = devicetest::ReadBlock(recent);
    SafeArrayDestroy(recent);
    EXPECT_EQ(b.format.nChannels, 2);
    // 1000 stereo frames of 16 bits.
    ASSERT_EQ(b.pcm.size(), 4000u);
    EXPECT_NE(std::search(pcm.begin(), pcm.end(), b.pcm.begin(), b.pcm.end()), pcm.end()) << "frames of the document";
}

// ---- Live preview ------------------------------------------------------------------------------

TEST_F(PlaybackTest, AmplifyPreviewDoublesFromTheStartAndHalvesFromTheBlockAfterALiveChange)
{
    Open(44100, 1, 16, Mono16(44100, [](size_t) { return 1000; }));
    Select(0, 44100);
    CComPtr<IAudioEditor3Transform> t = Transform();
    // With smoothing off the gain changes at once, so each sample is exactly 2000 or 500 with no
    // ramp between.
    ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
    ASSERT_EQ(Playback()->put_Direction(2), S_OK);  // a preview plays forward, and gives it back
    ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
    events.onBlock = [&] {
        // Called from inside the third block's event. While a preview runs, Amplify changes the
        // gain of that preview instead of starting another operation, so 3 * 4410 frames keep the
        // old gain and the fourth block gets the new one.
        if (events.blocks.size() == 3) {
            EXPECT_EQ(t->Amplify(50.0f), S_OK);
        }
    };
    ASSERT_EQ(t->Amplify(200.0f), S_OK);
    EXPECT_EQ(Status(), 43);
    ASSERT_TRUE(PumpUntil([&] { return events.endOperations > 0; }));
    EXPECT_EQ(Status(), 0);
    // Starts at -1 so that a result of 0 shows that the call really wrote it.
    LONG mode = -1;
    editor->get_PreviewMode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(editor->put_PreviewMode(0), S_OK);
    LONG direction = 0;
    Playback()->get_Direction(&direction);
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(events.blocks.back(), 100);

    // Three blocks of 100 ms went out at 200 %, the rest at 50 %; the document is unchanged.
    const std::vector<BYTE> played = Played(2);
    ASSERT_EQ(played.size(), 44100u * 2);
    // Stops at the first wrong frame, so one fault doesn't fill the log with thousands of
    // messages.
    for (size_t i = 0; i < 44100; ++i)
        if (Sample16(played, i) != (i < 3 * 4410 ? 2000 : 500)) {
            ADD_FAILURE() << "frame " << i << ": " << Sample16(played, i);
            break;
        }
    EXPECT_EQ(DocumentBytes(), Mono16(44100, [](size_t) { return 1000; }));
    // A preview must not leave an undo step behind.
    VARIANT_BOOL undo = -1;
    editor->get_UndoEnabled(&undo);
    EXPECT_EQ(undo, 0);
}

TEST_F(PlaybackTest, FadePreviewRisesInStraightStepsToItsEndGain)
{
    Open(8000, 1, 16, Mono16(8000, [](size_t) { return 10000; }));
    Select(0, 8000);
    ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
    ASSERT_EQ(Transform()->Fade(0.0f, 100.0f), S_OK);
    EXPECT_EQ(Status(), 44);
    ASSERT_TRUE(PumpUntil([&] { return events.endOperations > 0; }));
    // Read raw, because the ramp itself starts at zero and trimming the leading silence would take
    // its first frames too.
    const std::vector<BYTE> played = devicetest::ReadFile(alsa.playbackFile);
    // The priming silence first, then the ramp from 0 at the start to 100 % at the last frame.
    const size_t lead = played.size() / 2 - 8000;
    // `lead` wraps round when the file holds fewer than 8000 frames; this check stops the test
    // before `at` uses it. Counting back from the end takes the last 8000 frames as the ramp.
    ASSERT_GE(played.size(), 8000u * 2);
    const auto at = [&](size_t i) { return Sample16(played, lead + i); };
    EXPECT_NEAR(at(0), 0, 15);
    // Half way: 10000 * 4000 / 8000 = 5000.
    EXPECT_NEAR(at(4000), 5000, 15);
    EXPECT_NEAR(at(7999), 10000, 15);
    for (size_t i = 1; i < 8000; ++i) ASSERT_GE(at(i), at(i - 1)) << i;
}

TEST_F(PlaybackTest, EveryEffectPreviewsThroughThePlayerAndLeavesTheDocumentAsItWas)
{
    Open(8000, 2, 16, devicetest::KnownStereo16(8000));
    Select(0, 4000);
    CComPtr<IAudioEditor3Transform> t = Transform();
    SAFEARRAY* times = SafeArrayCreateVector(VT_R4, 0, 2);
    SAFEARRAY* gains = SafeArrayCreateVector(VT_R4, 0, 2);
    static_cast<float*>(times->pvData)[1] = 500;
    static_cast<float*>(gains->pvData)[0] = 100;
    static_cast<float*>(gains->pvData)[1] = 50;
    struct Case {
        const char* name;
        // The state the control reports while this preview runs.
        LONG code;
        std::function<HRESULT()> call;
    };
    // The lambdas capture the transform and the two arrays by reference, so the arrays may only be
    // destroyed after the loop.
    const std::vector<Case> cases = {
        {"Amplify", 43, [&] { return t->Amplify(150); }},
        {"Fade", 44, [&] { return t->Fade(100, 0); }},
        {"Normalize", 45, [&] { return t->Normalize(90, VARIANT_FALSE); }},
        {"Envelope", 47, [&] { return t->Envelope(&times, &gains, 1, 0); }},
        {"Compressor", 48, [&] { return t->Compressor(-20, 50, 10); }},
        {"Expander", 49, [&] { return t->Expander(-20, 50, 10); }},
        {"Flanger", 51, [&] { return t->Flanger(5, 50, 30, 60, 20, 0); }},
        {"Chorus", 52, [&] { return t->Chorus(20, 50, 10, 40, 30, 90); }},
        {"Delay", 50, [&] { return t->Delay(120, 40, 30); }},
        {"Phaser", 53, [&] { return t->Phaser(3, 50, 40); }},
        {"Vibrato", 46, [&] { return t->Vibrato(30, 5, 90); }},
        {"Reverb", 54, [&] { return t->Reverb(60, 40, 50, 60, 6000, 4); }},
        {"TimeStretch", 32, [&] { return t->TimeStretch(80); }},
        {"PitchShift", 31, [&] { return t->PitchShift(120); }},
        {"Reverse", 41, [&] { return t->Reverse(); }},
        {"Invert", 42, [&] { return t->Invert(); }},
        {"Silence", 40, [&] { return t->Silence(); }},
        {"LowPassFilter", 55, [&] { return t->LowPassFilter(2000, 70); }},
        {"HighPassFilter", 56, [&] { return t->HighPassFilter(500, 100); }},
        {"BandPassFilter", 57, [&] { return t->BandPassFilter(1000, 200); }},
        {"NotchFilter", 58, [&] { return t->NotchFilter(1000, 200); }},
        {"PeakEQFilter", 59, [&] { return t->PeakEQFilter(6, 1000, 100); }},
        {"LowShelfFilter", 61, [&] { return t->LowShelfFilter(-6, 300, 100); }},
        {"HighShelfFilter", 62, [&] { return t->HighShelfFilter(4, 3000, 100); }},
        {"NoiseRemove", 66, [&] { return t->NoiseRemove(50, 2048); }},
        {"WahWah", 67, [&] { return t->WahWah(VARIANT_TRUE, 80, 1.5f, 0, 2.5f, 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each effect, since a finished preview switches the mode back to 0; without
        // it the next call would edit the document.
        ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
        // Taken before the call, because the end event count runs on from effect to effect.
        const int ends = events.endOperations;
        const HRESULT hr = c.call();
        if (hr == E_NOTIMPL) {
            // An operation still to come leaves the control idle.
            EXPECT_EQ(Status(), 0);
            continue;
        }
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(Status(), c.code);
        ASSERT_TRUE(PumpUntil([&] { return events.endOperations > ends; }));
        EXPECT_EQ(Status(), 0);
        const size_t played = devicetest::ReadFile(alsa.playbackFile).size();
        // A lower bound, as the file also holds the priming silence. One frame is 4 bytes.
        EXPECT_GE(played, c.code == 32 ? 3000u * 4 : 4000u * 4) << "the selection's length (stretch: its new length)";
        EXPECT_EQ(DocumentBytes(), devicetest::KnownStereo16(8000));
    }
    SafeArrayDestroy(times);
    SafeArrayDestroy(gains);
}

TEST_F(PlaybackTest, DtmfPreviewPlaysWhatTheEditWouldWrite)
{
    const CComBSTR dial("159#"), pause(",");
    Open(8000, 1, 16, Mono16(8000, [](size_t) { return 0; }));
    // The edit on a control of its own gives the reference.
    const std::string empty = testsupport::TempDir() + "/dtmf-reference.pcm";
    {
        CAudioTempFile file;
        ASSERT_TRUE(file.Create(empty.c_str(), 8000, 1, 16, 0));
    }
    CComPtr<IAudioEditor3> reference = NewEditor();
    ASSERT_EQ(reference->OpenFileFromTmp(CComBSTR(empty.c_str()), 8000, 16, 1, 0), S_OK);
    ASSERT_EQ(reference->put_DTMFEnabled(VARIANT_TRUE), S_OK);
    CComPtr<IAudioEditor3Transform> rt;
    ASSERT_EQ(reference->get_Transform(&rt), S_OK);
    // The control is not in preview mode here, so this call writes the tones into its empty
    // document.
    ASSERT_EQ(rt->GenerateDTMFSignal(dial, 50, 40, pause, 300, 70, 1, nullptr), S_OK);
    std::vector<BYTE> expected;
    {
        CAudioTempFile file;
        ASSERT_TRUE(file.Open(Impl(reference)->CurrentRecord()->m_FileName, CAudioTempFile::kRead));
        expected.resize(size_t(file.m_DataSize));
        ASSERT_EQ(file.Read(expected.data(), expected.size()), int(expected.size()));
    }
    // Four tones of 70 ms and three gaps of 40 ms are 400 ms: 3200 frames, 6400 bytes. The dial
    // string has no comma, so the pause setting adds nothing.
    ASSERT_EQ(expected.size(), size_t(8000 * (4 * 70 + 3 * 40) / 1000 * 2));

    Select(0, 8000);
    ASSERT_EQ(editor->put_DTMFEnabled(VARIANT_TRUE), S_OK);
    ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
    ASSERT_EQ(Transform()->GenerateDTMFSignal(dial, 50, 40, pause, 300, 70, 1, nullptr), S_OK);
    EXPECT_EQ(Status(), 72);
    ASSERT_TRUE(PumpUntil([&] { return events.endOperations > 0; }));
    EXPECT_EQ(Status(), 0);
    // Both from the first sound on: the tones start at a zero sample, like the priming silence.
    const std::vector<BYTE> played = devicetest::AfterLeadingSilence(devicetest::ReadFile(alsa.playbackFile), 2);
    expected = devicetest::AfterLeadingSilence(expected, 2);
    // Only the beginning is compared; the device may have played silence after the tones.
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    EXPECT_EQ(DocumentBytes(), Mono16(8000, [](size_t) { return 0; }));
}

TEST_F(PlaybackTest, DeleteSilencePreviewPlaysTheSoundWithoutTheSilence)
{
    // One second of tone, one of silence, one of tone.
    const auto value = [](size_t i) {
        // Integer division picks the middle second: frames 8000 to 15999 give 1 and become zero.
        return i / 8000 == 1 ? 0 : int(8000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
    };
    Open(8000, 1, 16, Mono16(3 * 8000, value));
    Select(0, 3 * 8000);
    ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
    ASSERT_EQ(Transform()->DeleteSilence(-40.0f, 50.0f), S_OK);
    EXPECT_EQ(Status(), 36);
    ASSERT_TRUE(PumpUntil([&] { return events.endOperations > 0; }));
    // The tone's first sample is sin(0) = 0, so trimming takes it along with the priming silence;
    // the tolerance of two frames below covers this.
    const std::vector<BYTE> played = Played(2);
    // The silent second is gone (the tone's zero crossings at the block edges may shave a frame).
    EXPECT_NEAR(double(played.size()) / 2, 2 * 8000, 2);
    EXPECT_EQ(DocumentBytes(), Mono16(3 * 8000, value));
}

TEST_F(PlaybackTest, BatchPreviewPlaysTheChainsOutput)
{
    Open(8000, 1, 16, Mono16(8000, [](size_t i) { return int(i % 200) * 10 - 1000; }));
    Select(0, 8000);
    ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
    // The chain is given as XML, with effects and parameters addressed by name. Smoothing is off
    // here too, so the doubling is exact from the first frame.
    const CComBSTR list(
        "<effects><effect name=\"Amplify\"><param name=\"SmoothEnabled\" value=\"false\"/>"
        "<param name=\"pcAmplify\" value=\"200\"/></effect></effects>");
    ASSERT_EQ(Transform()->BatchProcess(list), S_OK);
    EXPECT_EQ(Status(), 82);
    ASSERT_TRUE(PumpUntil([&] { return events.endOperations > 0; }));
    EXPECT_EQ(Status(), 0);
    const std::vector<BYTE> played = devicetest::ReadFile(alsa.playbackFile);
    ASSERT_GE(played.size(), 8000u * 2);
    // After the priming silence, every frame doubled.
    const size_t lead = played.size() / 2 - 8000;
    // The document runs from -1000 to 990, so the doubled values stay far from the 16-bit limits
    // and nothing is clipped.
    for (size_t i = 0; i < 8000; ++i)
        if (Sample16(played, lead + i) != 2 * (int(i % 200) * 10 - 1000)) {
            ADD_FAILURE() << "frame " << i << ": " << Sample16(played, lead + i);
            break;
        }
    EXPECT_EQ(DocumentBytes(), Mono16(8000, [](size_t i) { return int(i % 200) * 10 - 1000; }));
}

TEST_F(PlaybackTest, APreviewWithoutADeviceEndsIdleWithTheChannelSelectionRestored)
{
    Open(8000, 2, 16, Mono16(2 * 8000, [](size_t) { return 1000; }));
    devicetest::UseAlsaConfigText("no-device", "");
    // A new control sees the configuration without a device.
    events.DispEventUnadvise();
    // Saved before the release, because the record goes away with the control; the new control
    // opens the same file.
    const std::string name = Record()->m_FileName;
    editor.Release();
    editor = NewEditor();
    ASSERT_EQ(editor->OpenFileFromTmp(CComBSTR(name.c_str()), 8000, 16, 2, 3), S_OK);
    ASSERT_EQ(events.DispEventAdvise(editor), S_OK);
    Select(0, 8000);
    CComPtr<IAudioEditor3Channel> ch;
    ASSERT_EQ(editor->get_Channels(&ch), S_OK);
    // Channel numbers start at 1 here, while the flags checked below start at index 0: switching
    // off channel 2 clears m_OperationFlags[1].
    ASSERT_EQ(ch->put_Num(2), S_OK);
    ASSERT_EQ(ch->put_Operation(VARIANT_FALSE), S_OK);

    // Emptied so that the count below covers only the message box of this preview.
    boxes.clear();
    ASSERT_EQ(editor->put_PreviewMode(1), S_OK);
    Transform()->Compressor(-10.0f, 50.0f, 10.0f);  // forces every channel while it runs
    EXPECT_EQ(Status(), 0);
    // The end event comes even though nothing was played, and without pumping, so whoever waits
    // for it isn't left hanging.
    EXPECT_EQ(events.endOperations, 1);
    EXPECT_EQ(Control()->ChannelsObject()->m_OperationFlags[0], 1);
    EXPECT_EQ(Control()->ChannelsObject()->m_OperationFlags[1], 0);
    // The count has to be restored together with the flags, as it tells how many of them are set.
    EXPECT_EQ(Control()->ChannelsObject()->m_OperationCount, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No sound device is available.");

    // Playing and recording fail the same way and leave the control idle.
    boxes.clear();
    // The constant doesn't fit a signed 32-bit value, hence the cast to HRESULT.
    EXPECT_EQ(editor->Play(1, 0), HRESULT(0x80040500));
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(editor->Record(2), HRESULT(0x80040500));
    EXPECT_EQ(Status(), 0);
    VARIANT_BOOL undo = -1;
    editor->get_UndoEnabled(&undo);
    EXPECT_EQ(undo, 0) << "the failed recording left no step";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "No sound device is available.");
    EXPECT_EQ(boxes[1].caption, "Wavepane");
}

// ---- Recording ---------------------------------------------------------------------------------

TEST_F(PlaybackTest, RecordingMixesSaturatingIntoTheDocumentAndOneUndoRemovesIt)
{
    const std::vector<BYTE> document = Mono16(8000, [](size_t) { return 30000; });
    // The input: half a second of 10000, then silence.
    Open(8000, 1, 16, document, Mono16(16000, [](size_t i) { return i < 4000 ? 10000 : 0; }));
    // A cursor at frame 2000, so recording mixes in from there.
    Select(2000, 2000);
    ASSERT_EQ(editor->Record(2), S_OK);
    EXPECT_EQ(Status(), 2);
    // Two recorded blocks of one second: the capture and the silence after it.
    ASSERT_TRUE(PumpUntil([&] { return Record()->m_StreamPos >= (2000 + 16000) * 2; }));
    // The position waited for is in bytes: 18000 frames of 2 bytes. More may have been recorded by
    // now, so the length below is only a lower bound.
    ASSERT_EQ(editor->Stop(), S_OK);
    EXPECT_EQ(Status(), 0);
    const std::vector<BYTE> bytes = DocumentBytes();
    ASSERT_GE(bytes.size(), 18000u * 2);
    // Frames 2000 to 5999 would be 30000 + 10000 = 40000 and are held at 32767 instead of wrapping
    // to a negative value. Elsewhere nothing or silence was added and 30000 stays.
    for (size_t i = 0; i < 8000; ++i)
        if (Sample16(bytes, i) != (i >= 2000 && i < 6000 ? 32767 : 30000)) {
            ADD_FAILURE() << "frame " << i << ": " << Sample16(bytes, i);
            break;
        }
    EXPECT_EQ(Sample16(bytes, 9000), 0) << "appended after the end";
    // One step takes back the whole recording, both the mixed part and the appended part, however
    // many blocks it came in.
    ASSERT_EQ(editor->Undo(), S_OK);
    EXPECT_EQ(DocumentBytes(), document);
}

TEST_F(PlaybackTest, ANewDocumentRecordsTheInputAndGetAudioArrayGivesTheLatestFrames)
{
    // Three seconds in which frame i has the value i + 1. No value repeats and none is zero, so a
    // sample shows its own position and can't be mistaken for silence.
    const std::vector<BYTE> capture = Mono16(24000, [](size_t i) { return int(i % 30000 + 1); });
    alsa = devicetest::UseTestAlsa(capture);
    editor = NewEditor();
    ASSERT_EQ(events.DispEventAdvise(editor), S_OK);
    ASSERT_EQ(editor->New(8000, 1, 16, 0), S_OK);
    SAFEARRAY* recent = nullptr;
    ASSERT_EQ(editor->Record(1), S_OK);
    ASSERT_TRUE(PumpUntil([&] {
        // Asks for the latest 100 frames once, after at least one second has been stored.
        if (!recent && Record()->m_DataBytes >= 8000 * 2) {
            EXPECT_EQ(editor->GetAudioArray(100, &recent), S_OK);
        }
        return Record()->m_DataBytes >= 24000 * 2;
    }));
    editor->Stop();
    const std::vector<BYTE> bytes = DocumentBytes();
    ASSERT_GE(bytes.size(), capture.size());
    EXPECT_TRUE(std::equal(capture.begin(), capture.end(), bytes.begin()));
    ASSERT_TRUE(recent);
    const devicetest::Block b = devicetest::ReadBlock(recent);
    SafeArrayDestroy(recent);
    ASSERT_EQ(b.pcm.size(), 200u);
    // Frames the input gave, at least as new as those recorded into the document by then.
    int newest = 0;
    for (size_t i = 0; i < 100; ++i) {
        const int v = Sample16(b.pcm, i);
        // Zero would be silence from after the input's end, and anything above 24000 was never in
        // it.
        EXPECT_TRUE(v >= 1 && v <= 24000) << v;
        newest = std::max(newest, v);
    }
    // At least 8000 frames were stored at the time of the request, and frame 7999 has the value
    // 8000.
    EXPECT_GE(newest, 8000);
}

TEST_F(PlaybackTest, RecentRecordedAudioFillsThePeakTablesAcrossTheWaveform)
{
    Open(8000, 2, 16, {});
    CAudioEditor3TestAccess c = Control();
    // Four pixels for eight frames, which gives the two frames a column.
    c.SetWaveWidth(4);
    // Eight stereo frames: left 1..8, right -1..-8; two frames a column.
    std::vector<uint8_t> pcm;
    for (int f = 1; f <= 8; ++f)
        for (int v : {f, -f}) {
            pcm.push_back(uint8_t(v));
            pcm.push_back(uint8_t(uint16_t(v) >> 8));
        }
    SAFEARRAY* block = devicetest::MakeBlock(8000, 2, 16, pcm.data(), pcm.size());
    EXPECT_EQ(c->BuildRecordPeaks(block), 1);
    SafeArrayDestroy(block);
    // One column more than the width; the last one gets no data and must stay unfilled.
    ASSERT_EQ(c->PeakTable().Columns(), 5);
    for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE(col);
        EXPECT_TRUE(c->PeakTable().Filled(col));
        // Column 1 holds frames 3 and 4: left 3 and 4, right -3 and -4. On the right channel the
        // larger value is the one nearer to zero, so the two formulas change places.
        EXPECT_EQ(c->PeakTable().Max(0, col), 2 * col + 2);
        EXPECT_EQ(c->PeakTable().Min(0, col), 2 * col + 1);
        EXPECT_EQ(c->PeakTable().Max(1, col), -(2 * col + 1));
        EXPECT_EQ(c->PeakTable().Min(1, col), -(2 * col + 2));
    }
    EXPECT_FALSE(c->PeakTable().Filled(4));
}

// ---- Many cycles -------------------------------------------------------------------------------

TEST_F(PlaybackTest, ManyCyclesOfPlayPauseAndRecordEndCleanly)
{
    Open(8000, 1, 16, Mono16(8000, [](size_t i) { return int(i % 1000); }), Mono16(8000, [](size_t) { return 5; }));
    Select(0, 8000);
    // The remainder by 3 picks playing, pausing or recording in turn.
    for (int i = 0; i < 500; ++i) {
        const int cycle = i % 3;
        if (cycle == 0) {
            ASSERT_EQ(editor->Play(1, 0), S_OK);
            // Every other time the stop comes from inside the control's own event.
            if (i % 2) events.onPosition = [&] { editor->Stop(); };
            // The result is not checked: the Stop that follows has to work whether playback is
            // still running, has ended by itself or was stopped from the event.
            PumpUntil([&] { return Status() == 0 || events.positions > 0; }, 5);
            editor->Stop();
            // Removed so that the hook doesn't stop the cycles that follow.
            events.onPosition = nullptr;
        } else if (cycle == 1) {
            ASSERT_EQ(editor->Play(1, 0), S_OK);
            // Nothing is pumped between these calls, so they also meet events of the earlier steps
            // that are still queued.
            ASSERT_EQ(editor->Pause(), S_OK);
            ASSERT_EQ(editor->Continue(), S_OK);
            editor->Stop();
        } else {
            ASSERT_EQ(editor->Record(2), S_OK);
            devicetest::UiApartment().PumpPending();
            editor->Stop();
            // True for i = 2, 32, 62 and so on, one recording in ten; the other recordings stay in
            // the document and its undo history.
            if (i % 30 == 2) editor->Undo();
        }
        ASSERT_EQ(Status(), 0) << i;
    }
    // Compared after a further second of pumping: none of the 500 cycles may leave an event that
    // arrives late.
    const int positions = events.positions;
    const int ends = events.endPlays;
    PumpUntil([] { return false; }, 1);
    EXPECT_EQ(events.positions, positions);
    EXPECT_EQ(events.endPlays, ends);
}

}  // namespace
