// The players Bellcourt and Brookvane through their COM surface, over the test ALSA
// configuration: what they play reaches the device's file sample for sample.
#include <gtest/gtest.h>

#include <cmath>

#include "DeviceTestEnv.h"
#include "interfaces/suite_devices.h"

namespace {

constexpr HRESULT kFormatRefused = static_cast<HRESULT>(0x80040501);
constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x80040503);
constexpr HRESULT kBadBlock = static_cast<HRESULT>(0x80040504);

// Describes one player to the typed tests: its interface, its event handler base, its class id and
// the log letter of the event by which it asks for more data.
struct Bellcourt {
    using Itf = IAudioPlayer3;
    using Handler = _IAudioPlayer3EventsHandler;
    static constexpr const CLSID& clsid = CLSID_AudioPlayer3;
    // The letter must match the one the sink logs for that event. The tests count it and also
    // check that the other player's letter does not appear.
    static constexpr char request = 'A';  // EndArrayPlay
};
struct Brookvane {
    using Itf = IAudioDXPlayer3;
    using Handler = _IAudioDXPlayer3EventsHandler;
    static constexpr const CLSID& clsid = CLSID_AudioDXPlayer3;
    static constexpr char request = 'L';  // RequestOnLoadArray
};

// Logs the events: A EndArrayPlay, L RequestOnLoadArray, T Timer, E EndPlay.
template <class Handler>
struct PlayerSink : IDispEventImpl<Handler> {
    // One letter per event in order of arrival, so a test can check order and number by looking at
    // a string.
    std::string log;
    int offUiThread = 0;
    std::vector<LONG> positions;
    std::vector<int16_t> lastLevels;
    // Runs inside the event handler, so a test can call the player again before the event returns.
    std::function<void()> onRequest;
    // Called first in each handler, so the letter is already in the log when onRequest runs.
    // Events are to arrive on the UI thread; others are counted here and checked later.
    void Note(char c)
    {
        if (!devicetest::UiApartment().IsUiThread()) ++offUiThread;
        log += c;
    }
    HRESULT EndArrayPlay() override
    {
        Note('A');
        if (onRequest) onRequest();
        return S_OK;
    }
    HRESULT RequestOnLoadArray() override
    {
        Note('L');
        if (onRequest) onRequest();
        return S_OK;
    }
    HRESULT Timer(LONG position, SAFEARRAY** levels) override
    {
        Note('T');
        positions.push_back(position);
        // Cleared first, so a Timer without levels leaves an empty list and not the values of an
        // earlier one.
        lastLevels.clear();
        if (levels && *levels) {
            int16_t* p = nullptr;
            // The array is only locked, copied from and unlocked. It stays the property of the
            // sender, so it must not be destroyed here.
            SafeArrayAccessData(*levels, reinterpret_cast<void**>(&p));
            lastLevels.assign(p, p + SafeArrayElementCount(*levels));
            SafeArrayUnaccessData(*levels);
        }
        return S_OK;
    }
    HRESULT EndPlay() override
    {
        Note('E');
        return S_OK;
    }
    size_t Count(char c) const { return size_t(std::count(log.begin(), log.end(), c)); }
};

template <class P>
class DevicePlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK); }
    void SetUp() override
    {
        devicetest::UiApartment();
        // The test configuration has to be in use before the player is created. The result names
        // the file that collects the sound.
        files = devicetest::UseTestAlsa();
        ASSERT_EQ(CoCreateInstance(P::clsid, nullptr, CLSCTX_ALL, InterfaceId<typename P::Itf>::value,
                                   reinterpret_cast<void**>(&player)),
                  S_OK);
        ASSERT_EQ(sink.DispEventAdvise(player), S_OK);
    }
    // Order matters: the device is closed while the sink still listens, then the sink is detached,
    // then the player is released. The last pump handles messages still queued, so they do not run
    // during the next test. The null check covers a SetUp that failed to create the player.
    void TearDown() override
    {
        if (player) player->CloseDevice();
        sink.DispEventUnadvise();
        player.Release();
        devicetest::UiApartment().PumpPending();
    }
    // Wraps part of `pcm` in a block with its own header. The array is destroyed as soon as
    // PlayArray returns, so the player must have taken what it needs by then.
    HRESULT Play(int rate, int channels, int bits, const std::vector<uint8_t>& pcm, size_t offset, size_t bytes)
    {
        SAFEARRAY* sa = devicetest::MakeBlock(rate, channels, bits, pcm.data() + offset, bytes);
        HRESULT hr = player->PlayArray(&sa);
        SafeArrayDestroy(sa);
        return hr;
    }
    // Plays `pcm` in blocks of `blockBytes`, two queued at first and one more per request.
    void PlayInBlocks(int rate, int channels, int bits, const std::vector<uint8_t>& pcm, size_t blockBytes)
    {
        // Position of the next unsent byte, shared by the two first calls and by those made from
        // the event.
        size_t next = 0;
        auto send = [&] {
            // Requests still come for the last blocks when nothing is left to send. They must pass
            // quietly so that the player can run dry and report its end.
            if (next >= pcm.size()) return;
            const size_t n = std::min(blockBytes, pcm.size() - next);
            EXPECT_EQ(Play(rate, channels, bits, pcm, next, n), S_OK);
            next += n;
        };
        // Two blocks are queued ahead, so one is still playing while the request for another is
        // answered.
        send();
        send();
        sink.onRequest = send;
        // Events are handled while this pumps, and each request sends one more block. The limit of
        // 30 seconds turns a missing EndPlay into a failure instead of a hang.
        ASSERT_TRUE(devicetest::UiApartment().PumpUntil([&] { return sink.Count('E') > 0; }, std::chrono::seconds(30)));
        // `send` refers to local variables of this function, so the sink must not keep it after
        // the return.
        sink.onRequest = nullptr;
    }

    devicetest::TestAlsa files;
    CComPtr<typename P::Itf> player;
    PlayerSink<typename P::Handler> sink;
};

using Players = ::testing::Types<Bellcourt, Brookvane>;
TYPED_TEST_SUITE(DevicePlayer, Players);

}  // namespace

TYPED_TEST(DevicePlayer, PlaysOneSecondSampleExactWithOneRequestPerBlockAndEndPlayLast)
{
    const std::vector<uint8_t> signal = devicetest::KnownStereo16(44100);
    ASSERT_EQ(this->player->OpenDevice(44100, 2, 16, 3), S_OK);
    // 4410 frames of 4 bytes are 100 ms, so one second makes ten blocks.
    this->PlayInBlocks(44100, 2, 16, signal, 4410 * 4);
    ASSERT_EQ(this->player->CloseDevice(), S_OK);

    const std::string& log = this->sink.log;
    // One request for each of the ten blocks. Two blocks are sent up front and eight on request,
    // so the last two requests find nothing to send.
    EXPECT_EQ(this->sink.Count(TypeParam::request), 10u) << log;
    EXPECT_EQ(this->sink.Count(TypeParam::request == 'A' ? 'L' : 'A'), 0u) << log;
    EXPECT_EQ(this->sink.Count('E'), 1u) << log;
    // The log is read after CloseDevice, so this also shows that closing adds no event after the
    // end.
    EXPECT_EQ(log.back(), 'E') << log;
    EXPECT_EQ(this->sink.offUiThread, 0);
    ASSERT_FALSE(this->sink.positions.empty());
    EXPECT_TRUE(std::is_sorted(this->sink.positions.begin(), this->sink.positions.end()));
    // The position counts frames, not bytes or milliseconds.
    EXPECT_EQ(this->sink.positions.back(), 44100) << "the last Timer reports every frame played";

    const std::vector<uint8_t> played =
        devicetest::AfterLeadingSilence(devicetest::ReadFile(this->files.playbackFile), 4);
    // std::equal reads as many bytes from `played` as `signal` has, so the length has to be
    // certain first.
    ASSERT_GE(played.size(), signal.size());
    EXPECT_TRUE(std::equal(signal.begin(), signal.end(), played.begin())) << "sample-exact after the priming silence";
    EXPECT_TRUE(
        std::all_of(played.begin() + std::ptrdiff_t(signal.size()), played.end(), [](uint8_t b) { return b == 0; }));
}

TYPED_TEST(DevicePlayer, ABlockOfAnotherRateAndSizeIsConvertedNotPlayedAsNoise)
{
    // A 22050 Hz 8-bit tone on a device opened at 44100 Hz 16-bit (the fallback of a refused format).
    std::vector<uint8_t> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = uint8_t(std::lround(128 + 100 * std::sin(2 * M_PI * 441 * double(i) / 22050)));
    // The device is opened at 44100 Hz 16-bit, while the blocks below carry headers of 22050 Hz
    // 8-bit. The player must go by each block's header.
    ASSERT_EQ(this->player->OpenDevice(44100, 1, 16, 0), S_OK);
    // 2205 one-byte frames at 22050 Hz are 100 ms, which gives the ten requests checked below.
    this->PlayInBlocks(22050, 1, 8, tone, 2205);
    this->player->CloseDevice();
    EXPECT_EQ(this->sink.Count(TypeParam::request), 10u);

    const std::vector<uint8_t> played =
        devicetest::AfterLeadingSilence(devicetest::ReadFile(this->files.playbackFile), 2);
    const size_t frames = played.size() / 2;
    // Twice the 22050 input frames, give or take what the resampler holds back and the silence
    // that is cut off.
    EXPECT_NEAR(double(frames), 44100.0, 100.0);
    // Least-squares fit of the 441 Hz tone: the right amplitude and hardly any residue.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    std::vector<double> y(frames);
    for (size_t i = 0; i < frames; ++i) y[i] = int16_t(played[2 * i] | (played[2 * i + 1] << 8));
    auto s = [](size_t i) { return std::sin(2 * M_PI * 441 * double(i) / 44100); };
    auto c = [](size_t i) { return std::cos(2 * M_PI * 441 * double(i) / 44100); };
    for (size_t i = 0; i < frames; ++i)
        ss += s(i) * s(i), sc += s(i) * c(i), cc += c(i) * c(i), ys += y[i] * s(i), yc += y[i] * c(i);
    // Solves for the sine part a and the cosine part b. With both, the tone may start at any
    // phase, which matters because the leading silence was cut off.
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double err = 0;
    // Leaves out 200 frames at each end, where the resampled tone starts and stops. The 400 in the
    // division below must match these two margins.
    for (size_t i = 200; i < frames - 200; ++i) err += std::pow(y[i] - a * s(i) - b * c(i), 2);
    const double amplitude = std::hypot(a, b);
    // An amplitude of 100 at 8 bits is 100 * 256 = 25600 at 16 bits; 512 is 2 percent of that.
    EXPECT_NEAR(amplitude, 25600, 512);
    EXPECT_LT(std::sqrt(err / double(frames - 400)), amplitude * 0.01);
}

TYPED_TEST(DevicePlayer, CloseAndReopenFromInsideTheBlockRequestStartsAFreshPlayback)
{
    const std::vector<uint8_t> first = devicetest::KnownStereo16(8820);
    const std::vector<uint8_t> second = devicetest::KnownStereo16(4410, 20000);
    ASSERT_EQ(this->player->OpenDevice(44100, 2, 16, 3), S_OK);
    // Both halves of `first` are queued, so one block is still outstanding when the first request
    // closes the device.
    ASSERT_EQ(this->Play(44100, 2, 16, first, 0, 4410 * 4), S_OK);
    ASSERT_EQ(this->Play(44100, 2, 16, first, 4410 * 4, 4410 * 4), S_OK);
    bool reopened = false;
    this->sink.onRequest = [&] {
        // The new block raises a request of its own, which ends up here again. Without the flag it
        // would close and reopen a second time.
        if (reopened) return;
        reopened = true;
        EXPECT_EQ(this->player->CloseDevice(), S_OK);
        EXPECT_EQ(this->player->OpenDevice(44100, 2, 16, 3), S_OK);
        EXPECT_EQ(this->Play(44100, 2, 16, second, 0, second.size()), S_OK);
        // Marks the place in the log after the close, reopen and new block, so what was logged
        // before can be told from what belongs to the new playback.
        this->sink.log += '|';
    };
    ASSERT_TRUE(
        devicetest::UiApartment().PumpUntil([&] { return this->sink.Count('E') > 0; }, std::chrono::seconds(30)));
    this->player->CloseDevice();

    // After the reopen: one request for the one new block, then the end; nothing of the first
    // device comes late.
    const std::string& log = this->sink.log;
    // Takes what follows the mark. If there is no mark, find gives npos, npos + 1 is 0, and the
    // whole log is compared and fails.
    const std::string after = log.substr(log.find('|') + 1);
    std::string withoutTimers;
    // How many Timers come is not what this test is about, so they are taken out before the
    // comparison.
    for (char ch : after)
        if (ch != 'T') withoutTimers += ch;
    EXPECT_EQ(withoutTimers, std::string(1, TypeParam::request) + "E") << log;
    const std::vector<uint8_t> played =
        devicetest::AfterLeadingSilence(devicetest::ReadFile(this->files.playbackFile), 4);
    // Sound of the first device ahead of the new block would shift the data and make the
    // comparison below fail.
    ASSERT_GE(played.size(), second.size());
    EXPECT_TRUE(std::equal(second.begin(), second.end(), played.begin())) << "the new device plays the new block";
}

TYPED_TEST(DevicePlayer, RefusesWhatItCannotPlay)
{
    // A correct header without samples on a device that was never opened: the answer must be about
    // the device, not about the block.
    SAFEARRAY* sa = devicetest::MakeBlock(44100, 2, 16, nullptr, 0);
    EXPECT_EQ(this->player->PlayArray(&sa), kNotOpen);
    EXPECT_EQ(devicetest::LastErrorText(), "The sound device is not open.");
    SafeArrayDestroy(sa);

    EXPECT_EQ(this->player->OpenDevice(44100, 2, 12, 0), kFormatRefused);
    EXPECT_FALSE(devicetest::LastErrorText().empty());
    // A rate of 0 gets the same error code as a sample size that is not supported.
    EXPECT_EQ(this->player->OpenDevice(0, 2, 16, 0), kFormatRefused);

    // "stereoonly" takes two channels at most.
    LONG count = 0;
    ASSERT_EQ(this->player->get_devOutputCount(&count), S_OK);
    LONG stereoOnly = 0;
    // The name getter speaks of the current device, so each one is selected in turn, counting from
    // 1.
    for (LONG i = 1; i <= count; ++i) {
        ASSERT_EQ(this->player->put_devOutputNum(i), S_OK);
        CComBSTR name;
        this->player->get_devOutputName(&name);
        if (name.Utf8() == "stereoonly") stereoOnly = i;
    }
    ASSERT_GT(stereoOnly, 0);
    // The loop leaves the last device current, so the one that was found has to be selected again.
    ASSERT_EQ(this->player->put_devOutputNum(stereoOnly), S_OK);
    EXPECT_EQ(this->player->OpenDevice(44100, 4, 16, 0), kFormatRefused);
    // Stereo opens on the device that has just refused four channels, so a refusal leaves the
    // player usable. The block checks below also need an open device, or they would get kNotOpen.
    ASSERT_EQ(this->player->OpenDevice(44100, 2, 16, 3), S_OK);

    // Arrays that are no audio block.
    const uint8_t junk[10] = {};
    // Ten bytes cannot hold the 18-byte header.
    SAFEARRAY* shortArray = SafeArrayCreateVector(VT_UI1, 0, 10);
    EXPECT_EQ(this->player->PlayArray(&shortArray), kBadBlock);
    SafeArrayDestroy(shortArray);
    // Forty elements are enough for a header, so it is the element type, floats in place of bytes,
    // that has to be refused.
    SAFEARRAY* floats = SafeArrayCreateVector(VT_R4, 0, 40);
    EXPECT_EQ(this->player->PlayArray(&floats), kBadBlock);
    SafeArrayDestroy(floats);
    SAFEARRAY* twelveBit = devicetest::MakeBlock(44100, 2, 12, junk, 6);
    EXPECT_EQ(this->player->PlayArray(&twelveBit), kBadBlock);
    SafeArrayDestroy(twelveBit);
    // A null argument has its own error and is not reported as a bad block.
    EXPECT_EQ(this->player->PlayArray(nullptr), E_POINTER);
    EXPECT_EQ(this->player->put_devOutputNum(count + 1), E_INVALIDARG);
}

TYPED_TEST(DevicePlayer, RecentArrayAndLevelsFollowTheLastFramesPlayed)
{
    const std::vector<uint8_t> signal = devicetest::KnownStereo16(8820);
    // Level reports are asked for, and the interval is set, before the device is opened.
    ASSERT_EQ(this->player->put_LevelEnabled(1), S_OK);
    // 100 ms at 44100 Hz are 4410 frames, the size of one block, so the last of the two reports
    // covers just the second block.
    ASSERT_EQ(this->player->SetTimerInterval(100), S_OK);
    ASSERT_EQ(this->player->OpenDevice(44100, 2, 16, 3), S_OK);
    this->PlayInBlocks(44100, 2, 16, signal, 4410 * 4);
    // The last Timer covers frames 4410..8819: left peaks at 8820, right at -8820.
    EXPECT_EQ(this->sink.lastLevels, (std::vector<int16_t>{8820, 8820}));
    SAFEARRAY* recent = nullptr;
    // The count is in frames: 100 frames of 4 bytes give the 400 bytes checked below. The call
    // comes after playback has ended, while the device is still open.
    ASSERT_EQ(this->player->GetRecentArray(100, &recent), S_OK);
    const devicetest::Block b = devicetest::ReadBlock(recent);
    // The caller owns the array it was given; its contents are already copied into `b`.
    SafeArrayDestroy(recent);
    EXPECT_EQ(b.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(b.format.nChannels, 2);
    EXPECT_EQ(b.format.wBitsPerSample, 16);
    ASSERT_EQ(b.pcm.size(), 400u);
    EXPECT_TRUE(std::equal(b.pcm.begin(), b.pcm.end(), signal.end() - 400));
}

TEST(DevicePlayerSurface, MembersSitInTheirSlotsAndAnswerThroughIDispatch)
{
    ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    devicetest::UiApartment();
    devicetest::UseTestAlsa();
    struct Case {
        const CLSID* clsid;
        const IID* iid;
        // Index into the interface's function table, counted from 0 with the inherited methods
        // included. Clients that call by slot break if a member is added or moved ahead of it.
        int countSlot;  // the device count getter
    };
    const Case cases[] = {
        {&CLSID_AudioPlayer3, &IID_IAudioPlayer3, 23},
        {&CLSID_AudioDXPlayer3, &IID_IAudioDXPlayer3, 26},
        {&CLSID_AudioRecord3, &IID_IAudioRecord3, 36},
        {&CLSID_AudioDXRecord3, &IID_IAudioDXRecord3, 25},
    };
    for (const Case& c : cases) {
        // A plain pointer is enough, since the interfaces derive from IDispatch. It holds the
        // table of the interface asked for, so the slots past those of IDispatch are reachable
        // through it.
        IDispatch* obj = nullptr;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_ALL, *c.iid, reinterpret_cast<void**>(&obj)), S_OK);
        using Getter = HRESULT (*)(void*, LONG*);
        // The first word of the object points to its function table. The entry is called as a
        // plain function with the object as first argument, which goes round the header's
        // declaration and tests the real position.
        void** vtable = *reinterpret_cast<void***>(obj);
        LONG bySlot = -1;
        EXPECT_EQ(reinterpret_cast<Getter>(vtable[c.countSlot])(obj, &bySlot), S_OK);
        EXPECT_EQ(bySlot, 3) << "nullsink, stereoonly and default";

        LPOLESTR names[1];
        // Slots 23 and 26 belong to the two players; the recorders count input devices under
        // another name.
        const bool player = c.countSlot == 23 || c.countSlot == 26;
        CComBSTR name(player ? "devOutputCount" : "devInputCount");
        names[0] = name;
        DISPID id = 0;
        ASSERT_EQ(obj->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        CComVariant result;
        // The same getter by name. The result has to be a 32-bit integer equal to the one read
        // through the slot.
        ASSERT_EQ(obj->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, bySlot);
        // There is no smart pointer here, so the reference from CoCreateInstance is given back by
        // hand.
        obj->Release();
    }
}

TEST(DevicePlayerLines, LinesOfTheDefaultDeviceAndTheKeptLineOfADeviceWithoutMixer)
{
    ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    devicetest::UiApartment();
    devicetest::UseTestAlsa();
    CComPtr<IAudioPlayer3> player;
    ASSERT_EQ(
        CoCreateInstance(CLSID_AudioPlayer3, nullptr, CLSCTX_ALL, IID_IAudioPlayer3, reinterpret_cast<void**>(&player)),
        S_OK);
    CComPtr<IAudioDXPlayer3> dx;
    ASSERT_EQ(
        CoCreateInstance(CLSID_AudioDXPlayer3, nullptr, CLSCTX_ALL, IID_IAudioDXPlayer3, reinterpret_cast<void**>(&dx)),
        S_OK);

    CComBSTR device;
    player->get_devOutputName(&device);
    EXPECT_EQ(device.Utf8(), "default") << "the system's default device is current";
    LONG lines = 0;
    ASSERT_EQ(player->get_lineCount(&lines), S_OK);
    ASSERT_EQ(lines, 2);
    SHORT master = 0;
    // Lines count from 1, and the name getter speaks of the current line, so each is selected to
    // read its name.
    for (SHORT i = 1; i <= lines; ++i) {
        ASSERT_EQ(player->put_lineNum(i), S_OK);
        CComBSTR name;
        player->get_lineName(&name);
        if (name.Utf8() == "Master") master = i;
    }
    ASSERT_GT(master, 0);
    // The loop ends on the last line, so Master has to be selected again before its settings are
    // tested.
    ASSERT_EQ(player->put_lineNum(master), S_OK);
    SHORT num = 0;
    player->get_lineNum(&num);
    EXPECT_EQ(num, master);

    struct Case {
        LONG volume;
        SHORT balance;
    };
    // Values between the card's steps, such as 20000 with balance 10, must still read back exactly
    // through the player that set them.
    for (const Case& c : {Case{65535, 50}, Case{20000, 10}, Case{47000, 90}, Case{0, 50}}) {
        ASSERT_EQ(player->put_lineVolume(c.volume), S_OK);
        ASSERT_EQ(player->put_lineVolumeBalance(c.balance), S_OK);
        LONG v = -1;
        SHORT b = -1;
        player->get_lineVolume(&v);
        player->get_lineVolumeBalance(&b);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(b, c.balance);
    }
    ASSERT_EQ(player->put_lineMute(1), S_OK);
    LONG muted = 0;
    player->get_lineMute(&muted);
    EXPECT_EQ(muted, 1);
    player->put_lineMute(0);
    // Starts at -2, a value that cannot pass for an answer. The getter gives the highest index,
    // not a number of controls, so 0 means one control.
    LONG highest = -2;
    player->get_lineAdvancedCount(&highest);
    EXPECT_EQ(highest, 0) << "one advanced control, index 0";
    CComVariant loud;
    // Advanced controls count from 0, unlike lines and devices. A switch comes back as a boolean
    // variant.
    ASSERT_EQ(player->get_lineAdvancedValue(0, &loud), S_OK);
    EXPECT_EQ(loud.vt, VT_BOOL);
    // One value just outside each range: volume below 0, balance above 100, and a line number past
    // the last.
    EXPECT_EQ(player->put_lineVolume(-1), E_INVALIDARG);
    EXPECT_EQ(player->put_lineVolumeBalance(101), E_INVALIDARG);
    EXPECT_EQ(player->put_lineNum(SHORT(lines + 1)), E_INVALIDARG);

    // The DirectX player's volume is the first line's: the other player reads it back from the
    // hardware, to the control's resolution (88 steps).
    player->put_lineNum(1);
    ASSERT_EQ(dx->put_Volume(30000), S_OK);
    ASSERT_EQ(dx->put_VolumeBalance(40), S_OK);
    LONG v = 0;
    SHORT b = 0;
    dx->get_Volume(&v);
    dx->get_VolumeBalance(&b);
    // Exact, because this is the object that set the value; the other player below has only the
    // card to go by.
    EXPECT_EQ(v, 30000);
    EXPECT_EQ(b, 40);
    player->get_lineVolume(&v);
    player->get_lineVolumeBalance(&b);
    // One step of the control is 65535 / 87 = 753, and the extra 1 covers the division's
    // remainder. 30000 is stored as step 40, which reads back as about 30131.
    EXPECT_NEAR(v, 30000, 65535 / 87 + 1);
    EXPECT_NEAR(b, 40, 3);
    CComVariant two(LONG(2));
    EXPECT_EQ(dx->SetAdditionalParam(CComBSTR("VolumeVersion"), two), S_OK);

    // A mixer that refuses the change: the caller hears of it, with the mixer's reason.
    setenv("CHIMETEST_MIXER_REFUSES", "1", 1);
    EXPECT_EQ(player->put_lineVolume(1000), HRESULT(0x80040506));
    IErrorInfo* refused = nullptr;
    // GetErrorInfo hands over the error object and clears it for the thread, so it can be fetched
    // once and must be released here.
    ASSERT_EQ(GetErrorInfo(0, &refused), S_OK);
    BSTR why = nullptr;
    refused->GetDescription(&why);
    // rfind with position 0 tests only the beginning. What follows is the mixer's own reason,
    // which this test leaves open.
    EXPECT_EQ(BstrToUtf8(why).rfind("The sound card's mixer refused the setting.", 0), 0u) << BstrToUtf8(why);
    SysFreeString(why);
    refused->Release();
    EXPECT_EQ(player->put_lineVolumeBalance(10), HRESULT(0x80040506));
    // The variable holds for the whole process, so it must be cleared before the checks that
    // follow and before other tests.
    unsetenv("CHIMETEST_MIXER_REFUSES");
    player->get_lineVolume(&v);
    // The refused 1000 must not be remembered; the getter still reports what was set before.
    EXPECT_NEAR(v, 30000, 65535 / 87 + 1) << "the level the card kept";

    // nullsink has no mixer: one line that keeps what it is given.
    LONG count = 0;
    player->get_devOutputCount(&count);
    // Stops on the match, which leaves nullsink selected for the checks that follow.
    for (LONG i = 1; i <= count; ++i) {
        player->put_devOutputNum(i);
        CComBSTR name;
        player->get_devOutputName(&name);
        if (name.Utf8() == "nullsink") break;
    }
    player->get_lineCount(&lines);
    EXPECT_EQ(lines, 1);
    ASSERT_EQ(player->put_lineVolume(1234), S_OK);
    ASSERT_EQ(player->put_lineVolumeBalance(77), S_OK);
    ASSERT_EQ(player->put_lineMute(1), S_OK);
    // At most one of devices 1 and 2 can be nullsink, so selecting both makes sure that another
    // device was current in between.
    player->put_devOutputNum(1);
    player->put_devOutputNum(2);
    for (LONG i = 1; i <= count; ++i) {
        player->put_devOutputNum(i);
        CComBSTR name;
        player->get_devOutputName(&name);
        if (name.Utf8() == "nullsink") break;
    }
    // The values survive the change of device, although nullsink has no mixer that could hold
    // them, so the player has to keep them for that device.
    player->get_lineVolume(&v);
    player->get_lineVolumeBalance(&b);
    player->get_lineMute(&muted);
    EXPECT_EQ(v, 1234);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(muted, 1);
}
