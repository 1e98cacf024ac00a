// Mixer lines over alsa-lib's simple mixer, against the test mixer plugin of the test ALSA
// configuration, and the kept line of a device without a mixer.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include "DeviceTestEnv.h"
#include "suite/devices/MixerLines.h"

using namespace suitedevices;

namespace {

// Raw values of a simple-mixer element as another client of the mixer sees them.
struct RawElement {
    // -1 stands for a value that was not read. It remains when the mixer cannot be opened, the
    // element is not found or it has no switch, so a comparison with a real level or switch state
    // then fails.
    long left = -1, right = -1;
    int switchOn = -1;
};

// Opens a mixer handle of its own on each call, so the values come from the card and not from
// anything a MixerLines object remembers.
RawElement ReadRaw(const char* name, bool capture)
{
    RawElement raw;
    snd_mixer_t* m = nullptr;
    if (snd_mixer_open(&m, 0) < 0) return raw;
    // The order matters: elements can be found only after the handle is attached to a card, the
    // simple-element class is registered and the elements are loaded.
    if (snd_mixer_attach(m, "default") >= 0 && snd_mixer_selem_register(m, nullptr, nullptr) >= 0 &&
        snd_mixer_load(m) >= 0) {
        // The id lives on the stack and needs no free. It starts zeroed, so the search is for the
        // element of this name with index 0.
        snd_mixer_selem_id_t* id;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, name);
        if (snd_mixer_elem_t* e = snd_mixer_find_selem(m, id)) {
            if (capture) {
                snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &raw.left);
                snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &raw.right);
                if (snd_mixer_selem_has_capture_switch(e))
                    snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &raw.switchOn);
            } else {
                snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &raw.left);
                snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &raw.right);
                if (snd_mixer_selem_has_playback_switch(e))
                    snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &raw.switchOn);
            }
        }
    }
    // Reached after a failed attach or load too, since the handle is open by then. Closing it also
    // frees the elements.
    snd_mixer_close(m);
    return raw;
}

// Looks a line up by name so that the tests do not depend on the order in which lines are listed.
// Returns -1 when there is none; callers that go on to use the index assert on it first where it
// matters.
int Find(MixerLines& lines, const std::string& name)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Name(i) == name) return i;
    return -1;
}

class DeviceMixer : public ::testing::Test {
protected:
    // Must run before a MixerLines is made, because "default" and "nullsink" are names from the
    // test configuration.
    void SetUp() override { devicetest::UseTestAlsa(); }
};

}  // namespace

TEST_F(DeviceMixer, PlaybackLinesAndTheirAdvancedControls)
{
    MixerLines lines("default", LineSide::Playback, "Master");
    ASSERT_TRUE(lines.HasMixer());
    ASSERT_EQ(lines.Count(), 2) << "Master and PCM; the capture elements and Master Loudness are no lines";
    const int master = Find(lines, "Master");
    ASSERT_GE(master, 0);
    ASSERT_GE(Find(lines, "PCM"), 0);
    // Master Loudness is not a line of its own; it has to turn up as an advanced control under
    // Master.
    ASSERT_EQ(lines.AdvancedCount(master), 1);
    EXPECT_EQ(lines.AdvancedName(master, 0), "Master Loudness");
    EXPECT_TRUE(lines.AdvancedIsSwitch(master, 0));
    EXPECT_TRUE(lines.HasVolume(master));
    EXPECT_TRUE(lines.HasBalance(master));
}

TEST_F(DeviceMixer, VolumeAndBalanceRoundTripAndReachTheHardware)
{
    MixerLines lines("default", LineSide::Playback, "Master");
    const int master = Find(lines, "Master");
    ASSERT_GE(master, 0);
    struct Case {
        int32_t volume, balance;
        long left, right;  // raw on a 0..87 control
    };
    // Balance 50 is the centre; moving away from it lowers one side only. For 32768 and 25, full
    // level is 32768 / 65535 * 87 = 43.5, so left is 44 and right is half of that, 22. For 12345
    // and 80, right is 16.4, so 16, and left is 16.4 * 20 / 50 = 6.6, so 7.
    const Case cases[] = {
        {65535, 50, 87, 87}, {65535, 0, 87, 0}, {65535, 100, 0, 87}, {32768, 25, 44, 22},
        {1000, 50, 1, 1},    {0, 50, 0, 0},     {12345, 80, 7, 16},
    };
    for (const Case& c : cases) {
        lines.SetVolume(master, c.volume);
        lines.SetBalance(master, c.balance);
        // Must be exact although the control has only 88 steps. 1000 is stored as step 1, which
        // alone would read back as about 753, so the value set has to be remembered while the card
        // still agrees with it.
        EXPECT_EQ(lines.Volume(master), c.volume) << c.volume << "/" << c.balance;
        EXPECT_EQ(lines.Balance(master), c.balance) << c.volume << "/" << c.balance;
        const RawElement raw = ReadRaw("Master", false);
        EXPECT_EQ(raw.left, c.left) << c.volume << "/" << c.balance;
        EXPECT_EQ(raw.right, c.right) << c.volume << "/" << c.balance;
    }
    lines.SetSwitch(master, false);
    EXPECT_FALSE(lines.Switch(master));
    // Switch state 1 means sound passes and 0 means muted.
    EXPECT_EQ(ReadRaw("Master", false).switchOn, 0);
    lines.SetSwitch(master, true);
    EXPECT_EQ(ReadRaw("Master", false).switchOn, 1);
}

TEST_F(DeviceMixer, ChangesMadeElsewhereAreRead)
{
    MixerLines lines("default", LineSide::Playback, "Master");
    const int master = Find(lines, "Master");
    lines.SetVolume(master, 40000);
    lines.SetBalance(master, 50);
    {
        // A second object changes the same control. What `lines` remembers, 40000 and 50, no
        // longer matches the card's 87 and 0, so it has to work out new values from the card.
        MixerLines other("default", LineSide::Playback, "Master");
        other.SetVolume(Find(other, "Master"), 65535);
        other.SetBalance(Find(other, "Master"), 0);
    }
    EXPECT_EQ(lines.Volume(master), 65535);
    EXPECT_EQ(lines.Balance(master), 0);
}

TEST_F(DeviceMixer, CaptureInputsSelectAndAdvancedControls)
{
    MixerLines lines("default", LineSide::Capture, "Capture");
    ASSERT_EQ(lines.Count(), 2) << "Capture and Mic";
    const int mic = Find(lines, "Mic");
    ASSERT_GE(mic, 0);
    EXPECT_TRUE(lines.HasVolume(mic));
    EXPECT_FALSE(lines.HasBalance(mic)) << "a mono input";
    ASSERT_EQ(lines.AdvancedCount(mic), 2);
    // The order of the two advanced controls is left open. `boost` is the index of Mic Boost, and
    // 1 - boost is the other one.
    int boost = lines.AdvancedName(mic, 0) == "Mic Boost" ? 0 : 1;
    EXPECT_EQ(lines.AdvancedName(mic, 1 - boost), "Mic Auto Gain");
    EXPECT_FALSE(lines.AdvancedIsSwitch(mic, boost));
    EXPECT_TRUE(lines.AdvancedIsSwitch(mic, 1 - boost));
    lines.SetAdvancedValue(mic, boost, 65535);
    EXPECT_EQ(lines.AdvancedValue(mic, boost), 65535);
    // The 0..65535 scale is stretched over the control's own range, so full scale lands on raw
    // step 3.
    EXPECT_EQ(ReadRaw("Mic Boost", true).left, 3);
    lines.SetAdvancedValue(mic, 1 - boost, 1);
    EXPECT_EQ(lines.AdvancedValue(mic, 1 - boost), 1);
    EXPECT_EQ(ReadRaw("Mic Auto Gain", true).switchOn, 1);

    lines.SetSwitch(mic, true);
    EXPECT_TRUE(lines.Switch(mic));
    EXPECT_EQ(ReadRaw("Mic", true).switchOn, 1);
    lines.SetSwitch(mic, false);
    EXPECT_EQ(ReadRaw("Mic", true).switchOn, 0);
    // HasBalance is false, yet the value must be kept and read back, since there is no second
    // channel from which it could be worked out.
    lines.SetBalance(mic, 20);
    EXPECT_EQ(lines.Balance(mic), 20) << "kept for a mono input";
}

TEST_F(DeviceMixer, ADeviceWithoutAMixerShowsOneLineThatKeepsItsSettings)
{
    // The third argument becomes the name of the single line when the device has no mixer.
    MixerLines lines("nullsink", LineSide::Capture, "Capture");
    EXPECT_FALSE(lines.HasMixer());
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Name(0), "Capture");
    // No hardware volume exists, yet the getters and setters still work on kept values, which
    // start at full volume, centred and switched on.
    EXPECT_FALSE(lines.HasVolume(0));
    EXPECT_EQ(lines.Volume(0), 65535);
    EXPECT_EQ(lines.Balance(0), 50);
    EXPECT_TRUE(lines.Switch(0));
    EXPECT_EQ(lines.AdvancedCount(0), 0);
    lines.SetVolume(0, 1234);
    lines.SetBalance(0, 70);
    lines.SetSwitch(0, false);
    EXPECT_EQ(lines.Volume(0), 1234);
    EXPECT_EQ(lines.Balance(0), 70);
    EXPECT_FALSE(lines.Switch(0));
}
