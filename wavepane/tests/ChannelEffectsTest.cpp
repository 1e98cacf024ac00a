#include "wavepane/transform/ChannelEffects.h"

#include "platform/registry/registry.h"
#include "platform/testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace wavepane;

class ChannelEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
    void TearDown() override
    {
        ReleaseChannelEffects(m_Slots);
        testsupport::RegisterServer("libsonoforge.so");
    }

    static void Unregister(const CLSID& clsid)
    {
        const std::string key = "Software\\Classes\\CLSID\\" + GuidToString(clsid);
        ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
    }

    ChannelEffectSlots m_Slots;
};

TEST_F(ChannelEffectsTest, MakesEveryClassOfEachChannelBehindItsOwnInterface)
{
    ASSERT_EQ(CreateChannelEffects(m_Slots, 0, 2), S_OK);
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < kEffectKindCount; ++k) {
            ASSERT_TRUE(m_Slots[k][c]) << kEffectClasses[k].name << " channel " << c;
            CComPtr<IUnknown> same;
            ASSERT_EQ(m_Slots[k][c]->QueryInterface(*kEffectClasses[k].iid, reinterpret_cast<void**>(&same)), S_OK);
            EXPECT_EQ(same.p, m_Slots[k][c].p) << kEffectClasses[k].name;
        }
    }
    EXPECT_FALSE(m_Slots[kEffectAmplify][2]);
    // Objects of one class for different channels are independent.
    EXPECT_NE(m_Slots[kEffectAmplify][0].p, m_Slots[kEffectAmplify][1].p);
    ASSERT_EQ(ChannelEffect<IAudioAmplify3>(m_Slots, 1)->put_pcAmplify(250.0f), S_OK);
    float a0 = 0, a1 = 0;
    ChannelEffect<IAudioAmplify3>(m_Slots, 0)->get_pcAmplify(&a0);
    ChannelEffect<IAudioAmplify3>(m_Slots, 1)->get_pcAmplify(&a1);
    EXPECT_FLOAT_EQ(a0, 100.0f);
    EXPECT_FLOAT_EQ(a1, 250.0f);
    EXPECT_EQ(ChannelEffect<IAudioEnvelope3>(m_Slots, 18), nullptr);
}

TEST_F(ChannelEffectsTest, ClassOrderFollowsTheCreationTable)
{
    const char* expected[kEffectKindCount] = {
        "AudioFlanger3", "AudioDelay3", "AudioBandFilters3", "AudioFIRFilter3", "AudioFFTFilter3", "AudioReverb3",
        "AudioVibrato3", "AudioInvert3", "AudioReverse3", "AudioSilence3", "AudioAmplify3", "AudioFade3",
        "AudioNormalize3", "AudioCompressor3", "AudioResample3", "AudioPitchShift3", "AudioTimeStretch3",
        "AudioEqualizer3", "AudioGenerator3", "AudioNoiseRemover3", "AudioWahWah3", "AudioEnvelope3"};
    for (int k = 0; k < kEffectKindCount; ++k) EXPECT_STREQ(kEffectClasses[k].name, expected[k]);
    EXPECT_EQ(*kEffectClasses[kEffectCompressor].clsid, CLSID_AudioCompressor3);
    EXPECT_EQ(*kEffectClasses[kEffectEnvelope].iid, IID_IAudioEnvelope3);
}

TEST_F(ChannelEffectsTest, FailureReleasesWhatTheCallMadeAndKeepsEarlierChannels)
{
    ASSERT_EQ(CreateChannelEffects(m_Slots, 0, 1), S_OK);
    CComPtr<IUnknown> keep = m_Slots[kEffectFlanger][0];
    Unregister(CLSID_AudioReverb3);
    int failed = -1;
    EXPECT_EQ(CreateChannelEffects(m_Slots, 1, 3, &failed), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(failed, kEffectReverb);
    for (int k = 0; k < kEffectKindCount; ++k) {
        EXPECT_TRUE(m_Slots[k][0]) << kEffectClasses[k].name;
        EXPECT_FALSE(m_Slots[k][1]) << kEffectClasses[k].name;
        EXPECT_FALSE(m_Slots[k][2]) << kEffectClasses[k].name;
    }
    EXPECT_EQ(m_Slots[kEffectFlanger][0].p, keep.p);

    // A retry after the class is back fills the channels.
    ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
    EXPECT_EQ(CreateChannelEffects(m_Slots, 1, 3, &failed), S_OK);
    EXPECT_EQ(failed, -1);
    EXPECT_TRUE(m_Slots[kEffectEnvelope][2]);
}

TEST_F(ChannelEffectsTest, ReleaseDropsEverySlotOfAllChannels)
{
    ASSERT_EQ(CreateChannelEffects(m_Slots, 0, 18), S_OK);
    IUnknown* last = m_Slots[kEffectEnvelope][17].p;
    last->AddRef();
    ReleaseChannelEffects(m_Slots);
    for (auto& kind : m_Slots)
        for (auto& slot : kind) EXPECT_FALSE(slot);
    EXPECT_EQ(last->Release(), 0u);  // ours was the only reference left
}

}  // namespace
