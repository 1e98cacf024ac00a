// Probing the sound devices prints nothing: ALSA's complaints about missing cards and PCMs and
// JACK's about a missing server stay off the terminal, and a failing device still answers with
// its error text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DeviceTestEnv.h"
#include "interfaces/suite_devices.h"
#include "suite/devices/SoundLibraryMessages.h"

#include <alsa/asoundlib.h>

namespace {

constexpr HRESULT kNoDevice = static_cast<HRESULT>(0x80040500);

// In a fresh process (the child of a death test): makes a player and a recorder under the ALSA
// configuration, lists their devices and opens the first output; exits with the number of the
// first check that failed.
int ProbeUnder(const std::string& alsaConfig, bool expectOpenFailure)
{
    if (testsupport::RegisterServer("libsuite.so") != S_OK) return 2;
    devicetest::UiApartment();
    devicetest::UseAlsaConfigText("quiet", alsaConfig);
    CComPtr<IAudioPlayer3> player;
    CComPtr<IAudioRecord3> recorder;
    if (player.CoCreateInstance(CLSID_AudioPlayer3) != S_OK || recorder.CoCreateInstance(CLSID_AudioRecord3) != S_OK)
        return 3;
    LONG outputs = -1, inputs = -1, lines = -1;
    player->get_devOutputCount(&outputs);
    recorder->get_devInputCount(&inputs);
    player->get_lineCount(&lines);
    if (outputs < 0 || inputs < 0 || lines < 0) return 4;
    if (!expectOpenFailure) return 0;
    const HRESULT hr = player->OpenDevice(44100, 2, 16, 3);
    const std::string text = devicetest::LastErrorText();
    if (SUCCEEDED(hr)) return 5;
    if (text.empty()) return 6;
    // What the caller sees goes to stdout, where the matcher of the parent does not look.
    std::fprintf(stdout, "%s\n", text.c_str());
    return outputs == 0 && hr != kNoDevice ? 7 : 0;
}

const ::testing::Matcher<const std::string&> kNoLibraryLines =
    ::testing::Not(::testing::ContainsRegex("ALSA lib|[Jj]ack|JACK|Cannot connect"));

TEST(DeviceQuiet, TheSystemConfigurationWithoutCardsPrintsNothing)
{
    if (devicetest::MachineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The system's own ALSA configuration names PCMs of card 0 everywhere; JACK has no server.
    EXPECT_EXIT(std::_Exit(ProbeUnder("</usr/share/alsa/alsa.conf>\n", false)), ::testing::ExitedWithCode(0),
                kNoLibraryLines);
}

TEST(DeviceQuiet, AMissingCardAnswersWithItsTextAndPrintsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (devicetest::MachineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards";
    EXPECT_EXIT(std::_Exit(ProbeUnder("pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n", true)),
                ::testing::ExitedWithCode(0), kNoLibraryLines);
}

TEST(DeviceQuiet, AlsaMessagesAreKeptForTheNextErrorText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            suitedevices::TakeOverSoundLibraryMessages();
            devicetest::UseAlsaConfigText("quiet-pcm", "pcm.nullsink { type null }\n");
            snd_pcm_t* pcm = nullptr;
            const bool refused = snd_pcm_open(&pcm, "nosuchpcm", SND_PCM_STREAM_PLAYBACK, 0) < 0;
            const std::string kept = suitedevices::TakeLastAlsaMessage();
            const bool cleared = suitedevices::TakeLastAlsaMessage().empty();
            std::_Exit(refused && kept == "Unknown PCM nosuchpcm" && cleared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), kNoLibraryLines);
}

}  // namespace
