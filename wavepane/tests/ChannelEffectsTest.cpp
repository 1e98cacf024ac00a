/*
 * Checks that ChannelEffect finds the object in the slot for an interface's effect kind and a
 * channel, and gives it back as that interface. The slots are filled with real objects for the
 * first and last channel only, so the others serve as the empty cases.
 */
#include "wavepane/transform/ChannelEffects.h"

#include "platform/testsupport/testsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace wavepane;

TEST(ChannelEffects, TypedAccessAnswersTheSlotsOwnClass)
{
    ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
    ChannelEffectSlots slots;
    const CLSID* classes[] = {&CLSID_AudioAmplify3, &CLSID_AudioFade3, &CLSID_AudioEnvelope3, &CLSID_AudioCompressor3};
    const EffectKind kinds[] = {kEffectAmplify, kEffectFade, kEffectEnvelope, kEffectCompressor};
    for (int i = 0; i < 4; ++i)
        for (int c : {0, 17})
            ASSERT_EQ(CoCreateInstance(*classes[i], nullptr, CLSCTX_ALL, IID_IUnknown,
                                       reinterpret_cast<void**>(&slots[kinds[i]][c])),
                      S_OK);

    CComPtr<IAudioAmplify3> a0 = ChannelEffect<IAudioAmplify3>(slots, 0);
    CComPtr<IAudioAmplify3> a17 = ChannelEffect<IAudioAmplify3>(slots, 17);
    ASSERT_TRUE(a0 && a17);
    // Different pointers alone do not prove separate state, so one gain is changed and the other
    // must still read 100.
    EXPECT_NE(a0.p, a17.p);
    ASSERT_EQ(a17->put_pcAmplify(250.0f), S_OK);
    float g0 = 0, g17 = 0;
    a0->get_pcAmplify(&g0);
    a17->get_pcAmplify(&g17);
    EXPECT_FLOAT_EQ(g0, 100.0f);
    EXPECT_FLOAT_EQ(g17, 250.0f);
    EXPECT_TRUE(ChannelEffect<IAudioFade3>(slots, 17));
    EXPECT_TRUE(ChannelEffect<IAudioEnvelope3>(slots, 0));
    EXPECT_TRUE(ChannelEffect<IAudioCompressor3>(slots, 0));

    // Empty slots, channels out of range.
    EXPECT_FALSE(ChannelEffect<IAudioAmplify3>(slots, 1));
    EXPECT_FALSE(ChannelEffect<IAudioNormalize3>(slots, 0));
    // Channel 17 is the last one, so 18 and -1 lie just outside either end.
    EXPECT_FALSE(ChannelEffect<IAudioAmplify3>(slots, 18));
    EXPECT_FALSE(ChannelEffect<IAudioAmplify3>(slots, -1));
}

}  // namespace
