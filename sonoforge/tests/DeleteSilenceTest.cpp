/*
 * Checks that silence removal judges fixed windows across all channels together: a window that is
 * loud in one channel stays in every channel, and one that is loud in none is dropped. The fixture
 * sets the threshold and the window time, calls Init and runs with 1, 2 and 6 channels, with the
 * loud samples in the last one. The separate checks use fresh objects for property limits, refused
 * blocks and blocks without samples.
 */
#include "AllChannelsTestUtil.h"
#include "StreamTestUtil.h"

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

class DeleteSilence : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx = streamtest::Create<IAudioDeleteSilence3>(u"Sonoforge.DeleteSilence"));
        fx->put_dbThreshold(-20);
        fx->put_RMSTime(20);  // W = 882 at 44100 Hz
        fx->Init();
    }
    CComPtr<IAudioDeleteSilence3> fx;
    const int C = GetParam();
    const int loudChannel = GetParam() - 1;
};

TEST_P(DeleteSilence, KeepsWindowsLoudInAnyChannel)
{
    // Windows 0-49 of 882 samples; loud samples in window 3 and in windows 10 .. 12 (one
    // channel only): those four windows stay, in every channel.
    auto data = allch::Channels(C, 44100, 10, loudChannel, 3 * 882 + 5, 3 * 882 + 50, 30000);
    for (size_t i = 10 * 882; i < 13 * 882; ++i) data[size_t(loudChannel)][i] = 20000;
    // The threshold is 0.1 * 32767 = 3276.7. The 45 loud samples give window 3 an RMS of about
    // 30000 * sqrt(45 / 882) = 6776, well above it, while the background of 10 stays far below.
    auto y = allch::Run(fx.p, data);
    ASSERT_EQ(y.size(), size_t(C));
    for (int c = 0; c < C; ++c) {
        ASSERT_EQ(y[c].size(), 4u * 882u) << c;
        for (size_t k = 0; k < 882; ++k) ASSERT_EQ(y[c][k], data[c][3 * 882 + k]);
        for (size_t k = 0; k < 3 * 882; ++k) ASSERT_EQ(y[c][882 + k], data[c][10 * 882 + k]);
    }
}

TEST_P(DeleteSilence, LastWindowIsShorter)
{
    // 44101 = 50 * 882 + 1. The RMS must be taken over the one sample present: spread over 882 it
    // would be 30000 / sqrt(882) = 1010, below the threshold, and the window would be dropped.
    auto data = allch::Channels(C, 44101, 0, loudChannel, 44100, 44101, 30000);
    auto y = allch::Run(fx.p, data);
    ASSERT_EQ(y[0].size(), 1u) << "the 51st window holds one sample";
}

TEST_P(DeleteSilence, RmsEqualToTheThresholdIsDropped)
{
    // Rounding through float lets the RMS of a constant signal equal the threshold exactly;
    // nextafter then adds the smallest possible step, which shows that the comparison is strict.
    const double T = double(float(0.1 * 32767));
    auto y = allch::Run(fx.p, allch::Channels(C, 1764, T, 0, 0, 0, 0));
    EXPECT_TRUE(y[0].empty());
    y = allch::Run(fx.p, allch::Channels(C, 1764, std::nextafter(T, 1e9), 0, 0, 0, 0));
    EXPECT_EQ(y[0].size(), 1764u);
}

INSTANTIATE_TEST_SUITE_P(Channels, DeleteSilence, ::testing::Values(1, 2, 6));

TEST(DeleteSilenceChecks, LimitsAndCounts)
{
    auto fx = streamtest::Create<IAudioDeleteSilence3>(u"Sonoforge.DeleteSilence");
    ASSERT_TRUE(fx);
    float f = 0;
    fx->get_RMSTime(&f);
    EXPECT_EQ(f, 1.0f) << "RMSTime has a default";
    fx->put_RMSTime(0);
    fx->get_RMSTime(&f);
    EXPECT_EQ(f, 1.0f);
    fx->put_dbThreshold(3);
    fx->get_dbThreshold(&f);
    EXPECT_EQ(f, 0.0f);

    // At 500 Hz 1 ms is no sample: the window becomes 1 sample and the loop ends.
    fx->put_dbThreshold(-20);
    HRESULT hr = E_FAIL;
    std::vector<double> x(100, 0.0);
    x[10] = x[20] = 30000;
    auto y = allch::Run(fx.p, {x}, &hr, 500);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(y[0], (std::vector<double>{30000, 30000}));

    // All 19 channels are loud and equally long, so the refusal comes from their number. The block
    // after it has channels of 10 and 3 samples and is refused for the unequal lengths.
    auto in = allch::MakeBlock(allch::Channels(19, 10, 30000, 0, 0, 0, 0));
    std::vector<SAFEARRAY*> out(19, nullptr);
    EXPECT_EQ(fx->Process(in.data(), out.data()), kInvalid);
    allch::Destroy(in);
    in = allch::MakeBlock({std::vector<double>(10, 1.0), std::vector<double>(3, 1.0)});
    out.assign(2, nullptr);
    EXPECT_EQ(fx->Process(in.data(), out.data()), kInvalid);
    allch::Destroy(in);
}

TEST(DeleteSilenceChecks, HeaderOnlyBlockFillsEverySlot)
{
    auto fx = streamtest::Create<IAudioDeleteSilence3>(u"Sonoforge.DeleteSilence");
    ASSERT_TRUE(fx);
    auto in = allch::MakeBlock({{}, {}, {}});
    std::vector<SAFEARRAY*> out(3, nullptr);
    ASSERT_EQ(fx->Process(in.data(), out.data()), S_OK);
    for (SAFEARRAY* o : out) {
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(EffectArray::Size(o), 18u);
        SafeArrayDestroy(o);
    }
    allch::Destroy(in);
}

}  // namespace
