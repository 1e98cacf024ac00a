// The recorders Tapewell and Quillmere through their COM surface, over the test ALSA
// configuration whose default device records the capture file.
#include <gtest/gtest.h>

#include "DeviceTestEnv.h"
#include "interfaces/suite_devices.h"

namespace {

// Runs one set of recording checks against two COM recorder classes, each passed in as a type that
// names its interface, event handler and class id. The fixture points ALSA at a capture file,
// creates the recorder and advises a sink. A test opens the device and pumps the UI apartment
// until enough timer events have come, while the sink gathers what arrives for the assertions. Two
// plain tests then cover the input lines and the stored settings of one recorder. The ALSA
// configuration has to be in place before a recorder is made.
struct Tapewell {
    using Itf = IAudioRecord3;
    using Handler = _IAudioRecord3EventsHandler;
    static constexpr const CLSID& clsid = CLSID_AudioRecord3;
};
struct Quillmere {
    using Itf = IAudioDXRecord3;
    using Handler = _IAudioDXRecord3EventsHandler;
    static constexpr const CLSID& clsid = CLSID_AudioDXRecord3;
};

// Collects events for later assertions. A call on the wrong thread is only counted in offUiThread,
// so the test decides when to check it.
template <class Handler>
struct RecorderSink : IDispEventImpl<Handler> {
    // Optional; runs inside the block event, which lets a test fetch the block before the next one
    // arrives.
    std::function<void()> onBlock;
    int blocks = 0;
    int offUiThread = 0;
    std::vector<LONGLONG> positions;
    // One entry per Timer event, parallel to positions; the entry is empty when no array came.
    std::vector<std::vector<int16_t>> levels;
    std::vector<LONG> gains;
    void Check()
    {
        if (!devicetest::UiApartment().IsUiThread()) ++offUiThread;
    }
    HRESULT EndArrayRecord(VARIANT frames) override
    {
        Check();
        ++blocks;
        if (onBlock) onBlock();
        return S_OK;
    }
    HRESULT Timer(LONGLONG position, SAFEARRAY** array) override
    {
        Check();
        positions.push_back(position);
        // The sink owns its array.
        std::vector<int16_t> v;
        // A null array is a valid answer and leaves v empty.
        if (array && *array) {
            int16_t* p = nullptr;
            const size_t n = size_t(SafeArrayElementCount(*array));
            SafeArrayAccessData(*array, reinterpret_cast<void**>(&p));
            v.assign(p, p + n);
            SafeArrayUnaccessData(*array);
            // The samples are copied and the access ended first, because SafeArrayDestroy refuses
            // an array that is still locked. The pointer is then nulled so that the caller does
            // not free it again.
            SafeArrayDestroy(*array);
            *array = nullptr;
        }
        levels.push_back(v);
        return S_OK;
    }
    HRESULT GainChange(LONG gain) override
    {
        gains.push_back(gain);
        return S_OK;
    }
};

template <class R>
class DeviceRecorder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK); }
    // Called by each test instead of a SetUp, since the capture bytes differ. UseTestAlsa must
    // come before CoCreateInstance, and the sink is advised before any device is opened so that no
    // event is missed.
    void Make(const std::vector<uint8_t>& capture)
    {
        devicetest::UiApartment();
        files = devicetest::UseTestAlsa(capture);
        ASSERT_EQ(CoCreateInstance(R::clsid, nullptr, CLSCTX_ALL, InterfaceId<typename R::Itf>::value,
                                   reinterpret_cast<void**>(&recorder)),
                  S_OK);
        ASSERT_EQ(sink.DispEventAdvise(recorder), S_OK);
    }
    // Closing comes first so that no new events start. The final pump drains what is still queued,
    // which would otherwise run during the next test. The recorder is null if Make failed early.
    void TearDown() override
    {
        if (recorder) recorder->CloseDevice();
        sink.DispEventUnadvise();
        recorder.Release();
        devicetest::UiApartment().PumpPending();
    }
    // Takes the pending block out of the recorder and frees the array after copying it. S_OK is
    // expected even when nothing is left; the result then has an empty pcm.
    devicetest::Block Fetch()
    {
        SAFEARRAY* sa = nullptr;
        EXPECT_EQ(recorder->GetRecordedArray(&sa), S_OK);
        devicetest::Block b = devicetest::ReadBlock(sa);
        SafeArrayDestroy(sa);
        return b;
    }

    devicetest::TestAlsa files;
    CComPtr<typename R::Itf> recorder;
    RecorderSink<typename R::Handler> sink;
};

using Recorders = ::testing::Types<Tapewell, Quillmere>;
// Each TYPED_TEST below runs once per recorder, with TypeParam naming it.
TYPED_TEST_SUITE(DeviceRecorder, Recorders);

}  // namespace

TYPED_TEST(DeviceRecorder, RecordsTheCaptureFileExactlyAndKeepsTheLastBlockAfterClose)
{
    // Two seconds at 44100. Left repeats after 30000 frames and right after 29000, so a pair
    // recurs only after 870000 frames: every frame here is distinct, and a lost, doubled or
    // shifted one shows in the comparison.
    const std::vector<uint8_t> capture = devicetest::KnownStereo16(88200);
    this->Make(capture);
    ASSERT_EQ(this->recorder->SetRecordLength(300), S_OK);  // 13230 frames a block
    ASSERT_EQ(this->recorder->SetTimerInterval(50), S_OK);
    ASSERT_EQ(this->recorder->OpenDevice(44100, 2, 16, 3), S_OK);
    std::vector<uint8_t> recorded;
    std::vector<size_t> blockFrames;
    this->sink.onBlock = [&] {
        const devicetest::Block b = this->Fetch();
        EXPECT_EQ(b.format.nSamplesPerSec, 44100u);
        EXPECT_EQ(b.format.nChannels, 2);
        EXPECT_EQ(b.format.wBitsPerSample, 16);
        // A frame is 4 bytes: two channels of 16 bits.
        blockFrames.push_back(b.pcm.size() / 4);
        recorded.insert(recorded.end(), b.pcm.begin(), b.pcm.end());
    };
    // Positions are compared as frames. At 88200 frames, six full blocks make 79380, so the last
    // 8820 or more can only come from the fetch after the close.
    ASSERT_TRUE(devicetest::UiApartment().PumpUntil(
        [&] { return !this->sink.positions.empty() && this->sink.positions.back() >= 88200; },
        std::chrono::seconds(30)));
    ASSERT_EQ(this->recorder->CloseDevice(), S_OK);
    // Counts only bytes delivered through block events, so it must be taken before the remainder
    // is appended. Six blocks give 317520 bytes, and 317520 / 4 / 13230 is 6 again.
    const size_t beforeClose = recorded.size();
    const devicetest::Block last = this->Fetch();
    EXPECT_FALSE(last.pcm.empty()) << "the frames recorded before the close";
    recorded.insert(recorded.end(), last.pcm.begin(), last.pcm.end());
    EXPECT_TRUE(this->Fetch().pcm.empty()) << "fetched once";

    // Must hold before std::equal, which reads capture.size() bytes from recorded without a bound.
    // More bytes are fine, as recording runs on past the end of the file.
    ASSERT_GE(recorded.size(), capture.size());
    EXPECT_TRUE(std::equal(capture.begin(), capture.end(), recorded.begin())) << "exactly the file's samples";
    // The shorter remainder never enters blockFrames, so each entry must be a full block.
    EXPECT_TRUE(std::all_of(blockFrames.begin(), blockFrames.end(), [](size_t f) { return f == 13230; }));
    EXPECT_EQ(size_t(this->sink.blocks), beforeClose / 4 / 13230) << "one EndArrayRecord per block";
    EXPECT_EQ(this->sink.offUiThread, 0);
    EXPECT_TRUE(std::is_sorted(this->sink.positions.begin(), this->sink.positions.end()));

    // Nothing of the closed device arrives later.
    const int blocks = this->sink.blocks;
    const size_t timers = this->sink.positions.size();
    devicetest::UiApartment().PumpPending();
    EXPECT_EQ(this->sink.blocks, blocks);
    EXPECT_EQ(this->sink.positions.size(), timers);
}

TYPED_TEST(DeviceRecorder, EverySinkGetsItsOwnLevelsArray)
{
    // Left at a quarter of full scale, right at half.
    std::vector<uint8_t> capture(44100 * 4);
    // Only the signs vary, the magnitudes are constant, so the level is the same whichever frames
    // a timer event covers.
    for (size_t i = 0; i < 44100; ++i) {
        const int16_t l = (i % 2) ? 8192 : -8192, r = (i % 3) ? 16384 : -16384;
        // Low byte first. The shift works on the unsigned value: -8192 is 0xE000 and is stored as
        // 00, E0.
        capture[4 * i] = uint8_t(l), capture[4 * i + 1] = uint8_t(uint16_t(l) >> 8);
        capture[4 * i + 2] = uint8_t(r), capture[4 * i + 3] = uint8_t(uint16_t(r) >> 8);
    }
    this->Make(capture);
    // The branch is discarded for Quillmere, whose expected levels are therefore empty.
    if constexpr (std::is_same_v<TypeParam, Tapewell>) {
        CComVariant on(true);
        ASSERT_EQ(this->recorder->SetAdditionalParam(CComBSTR("LevelEnabled"), on), S_OK);
    }
    // Both sinks destroy the array they receive, so a shared one would already be gone for the
    // second.
    RecorderSink<typename TypeParam::Handler> second;
    ASSERT_EQ(second.DispEventAdvise(this->recorder), S_OK);
    ASSERT_EQ(this->recorder->OpenDevice(44100, 2, 16, 0), S_OK);
    ASSERT_TRUE(
        devicetest::UiApartment().PumpUntil([&] { return second.positions.size() >= 3; }, std::chrono::seconds(30)));
    this->recorder->CloseDevice();
    // TearDown unadvises only the fixture's sink; this local one has to go before it leaves scope.
    second.DispEventUnadvise();
    ASSERT_EQ(this->sink.levels.size(), second.levels.size());
    const std::vector<int16_t> expected =
        std::is_same_v<TypeParam, Tapewell> ? std::vector<int16_t>{8192, 16384} : std::vector<int16_t>{};
    EXPECT_EQ(this->sink.levels.front(), expected) << "levels only while \"LevelEnabled\" is on";
    EXPECT_EQ(second.levels.front(), expected);
}

TEST(DeviceRecorderInputs, LinesSelectVolumeBalanceAdvancedAndGain)
{
    ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    devicetest::UiApartment();
    devicetest::UseTestAlsa(devicetest::KnownStereo16(100));
    CComPtr<IAudioRecord3> rec;
    ASSERT_EQ(
        CoCreateInstance(CLSID_AudioRecord3, nullptr, CLSCTX_ALL, IID_IAudioRecord3, reinterpret_cast<void**>(&rec)),
        S_OK);
    RecorderSink<_IAudioRecord3EventsHandler> sink;
    ASSERT_EQ(sink.DispEventAdvise(rec), S_OK);

    CComBSTR device;
    rec->get_devInputName(&device);
    EXPECT_EQ(device.Utf8(), "default");
    VARIANT_BOOL enabled = 0;
    rec->get_devSrcEnabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    LONG inputs = 0;
    ASSERT_EQ(rec->get_srcInputCount(&inputs), S_OK);
    ASSERT_EQ(inputs, 2);
    // Inputs are numbered from 1, so 0 means not found. Searching by name avoids relying on their
    // order.
    LONG mic = 0;
    for (LONG i = 1; i <= inputs; ++i) {
        ASSERT_EQ(rec->put_srcInputNum(i), S_OK);
        CComBSTR name;
        rec->get_srcInputName(&name);
        if (name.Utf8() == "Mic") mic = i;
    }
    ASSERT_GT(mic, 0);
    // The search left the last input current, and the src calls act on the current one.
    ASSERT_EQ(rec->put_srcInputNum(mic), S_OK);

    // Select for recording, then the gain of the selected input is announced.
    ASSERT_EQ(rec->put_srcSelect(1), S_OK);
    VARIANT_BOOL selected = 0;
    rec->get_srcSelect(&selected);
    EXPECT_EQ(selected, VARIANT_TRUE);
    ASSERT_EQ(rec->put_srcVolume(30000), S_OK);
    LONG volume = 0;
    rec->get_srcVolume(&volume);
    EXPECT_EQ(volume, 30000);
    // Nothing is pumped in between, so the event must arrive during the calls above. Selecting the
    // input adds no entry of its own.
    EXPECT_EQ(sink.gains, (std::vector<LONG>{30000}));
    ASSERT_EQ(rec->put_srcSelect(0), S_OK);
    rec->put_srcVolume(20000);
    EXPECT_EQ(sink.gains.size(), 1u) << "an input that does not record changes no gain";
    EXPECT_EQ(rec->put_srcVolume(70000), E_INVALIDARG);

    // Each starts at the opposite of its expected value (VARIANT_TRUE is -1), so a getter that
    // writes nothing fails.
    VARIANT_BOOL hasVolume = 0, hasBalance = -1;
    rec->get_srcVolumeEnabled(&hasVolume);
    rec->get_srcVolumeBalanceEnabled(&hasBalance);
    EXPECT_EQ(hasVolume, VARIANT_TRUE);
    EXPECT_EQ(hasBalance, VARIANT_FALSE) << "a mono input";

    // Advanced controls: indexes 0 up to and including the reported value.
    LONG highest = -2;
    ASSERT_EQ(rec->get_srcAdvancedCount(&highest), S_OK);
    // This is the highest index, not a count: 1 means controls 0 and 1, and -1 means none.
    ASSERT_EQ(highest, 1);
    int switches = 0, levels = 0;
    for (LONG i = 0; i <= highest; ++i) {
        CComBSTR name;
        ASSERT_EQ(rec->get_srcAdvancedName(i, &name), S_OK);
        CComVariant value;
        ASSERT_EQ(rec->get_srcAdvancedValue(i, &value), S_OK);
        // The variant type tells the kind of control: VT_BOOL for a switch, VT_I4 for a level.
        if (value.vt == VT_BOOL) {
            ++switches;
            EXPECT_EQ(name.Utf8(), "Mic Auto Gain");
            CComVariant on(true);
            ASSERT_EQ(rec->put_srcAdvancedValue(i, on), S_OK);
        } else {
            ++levels;
            EXPECT_EQ(value.vt, VT_I4);
            EXPECT_EQ(name.Utf8(), "Mic Boost");
            CComVariant full(LONG(65535));
            ASSERT_EQ(rec->put_srcAdvancedValue(i, full), S_OK);
        }
        CComVariant back;
        rec->get_srcAdvancedValue(i, &back);
        if (back.vt == VT_BOOL)
            EXPECT_EQ(back.boolVal, VARIANT_TRUE);
        else
            EXPECT_EQ(back.lVal, 65535);
    }
    // One of each kind, so a control listed under both indexes is caught.
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(levels, 1);
    CComBSTR none;
    EXPECT_EQ(rec->get_srcAdvancedName(highest + 1, &none), E_INVALIDARG);

    // The stereo input's balance.
    for (LONG i = 1; i <= inputs; ++i) {
        if (i == mic) continue;
        ASSERT_EQ(rec->put_srcInputNum(i), S_OK);
        rec->get_srcVolumeBalanceEnabled(&hasBalance);
        EXPECT_EQ(hasBalance, VARIANT_TRUE);
        // Both ends, the middle and an uneven value, each of which must come back without
        // rounding.
        for (LONG b : {0, 35, 50, 100}) {
            ASSERT_EQ(rec->put_srcVolumeBalance(b), S_OK);
            LONG back = -1;
            rec->get_srcVolumeBalance(&back);
            EXPECT_EQ(back, b);
        }
        LONG none2 = 0;
        rec->get_srcAdvancedCount(&none2);
        EXPECT_EQ(none2, -1);
    }
    EXPECT_EQ(rec->put_srcInputNum(inputs + 1), E_INVALIDARG);
    sink.DispEventUnadvise();
}

TEST(DeviceRecorderSettings, StoredSettingsReadBack)
{
    ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    devicetest::UiApartment();
    devicetest::UseTestAlsa();
    CComPtr<IAudioRecord3> rec;
    ASSERT_EQ(
        CoCreateInstance(CLSID_AudioRecord3, nullptr, CLSCTX_ALL, IID_IAudioRecord3, reinterpret_cast<void**>(&rec)),
        S_OK);
    using Put = HRESULT (IAudioRecord3::*)(LONG);
    using Get = HRESULT (IAudioRecord3::*)(LONG*);
    struct Case {
        Put put;
        Get get;
        LONG value;
    };
    const Case cases[] = {
        {&IAudioRecord3::put_AccuAttackTime, &IAudioRecord3::get_AccuAttackTime, 15},
        {&IAudioRecord3::put_AccuAttackLevel, &IAudioRecord3::get_AccuAttackLevel, -30},
        {&IAudioRecord3::put_AccuReleaseTime, &IAudioRecord3::get_AccuReleaseTime, 900},
        {&IAudioRecord3::put_AccuReleaseLevel, &IAudioRecord3::get_AccuReleaseLevel, -45},
        {&IAudioRecord3::put_AccuEnabled, &IAudioRecord3::get_AccuEnabled, 1},
        {&IAudioRecord3::put_AGCLowLevel, &IAudioRecord3::get_AGCLowLevel, 2000},
        {&IAudioRecord3::put_AGCHighLevel, &IAudioRecord3::get_AGCHighLevel, 30000},
        {&IAudioRecord3::put_AGCAttackTime, &IAudioRecord3::get_AGCAttackTime, 250},
        {&IAudioRecord3::put_AGCEnabled, &IAudioRecord3::get_AGCEnabled, 1},
        {&IAudioRecord3::put_LevelDynamicRange, &IAudioRecord3::get_LevelDynamicRange, 60},
        {&IAudioRecord3::put_LevelTimeRange, &IAudioRecord3::get_LevelTimeRange, 1500},
    };
    // No value in the table is 0, the start value of back, so a getter that leaves it untouched
    // fails.
    for (const Case& c : cases) {
        ASSERT_EQ(((*rec).*c.put)(c.value), S_OK);
        LONG back = 0;
        ASSERT_EQ(((*rec).*c.get)(&back), S_OK);
        EXPECT_EQ(back, c.value);
    }
    EXPECT_EQ(rec->SetRecordLength(0), E_INVALIDARG);
    EXPECT_EQ(rec->SetTimerInterval(0), E_INVALIDARG);
    SAFEARRAY* sa = nullptr;
    EXPECT_EQ(rec->GetRecordedArray(&sa), static_cast<HRESULT>(0x80040503)) << "never opened";
}
