// On a machine without any ALSA device every component is made, lists nothing and refuses to
// open with an HRESULT and its error text.
#include <gtest/gtest.h>

#include "DeviceTestEnv.h"
#include "interfaces/suite_devices.h"

namespace {

// The literal is above the largest signed 32-bit value, hence the cast. The top bit makes the
// HRESULT a failure.
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0x80040500);
const char* const kNoDeviceText = "No sound device is available.";

// The interface type selects the IID through InterfaceId. EXPECT is used because ASSERT cannot
// leave a function that returns a value; on failure the pointer comes back null and the caller has
// to check it.
template <class Itf>
CComPtr<Itf> Make(const CLSID& clsid)
{
    CComPtr<Itf> p;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, InterfaceId<Itf>::value, reinterpret_cast<void**>(&p)),
              S_OK);
    return p;
}

}  // namespace

TEST(DeviceNoCard, ComponentsListNothingAndRefuseToOpen)
{
    ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    devicetest::UiApartment();
    struct Config {
        const char* what;
        const char* text;
        // Set where the case only holds on a machine that has no sound card of its own.
        bool needsNoCards;
    };
    const Config configs[] = {
        {"a configuration without a default device", "", false},
        {"a default device on a card that does not exist",
         "pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n", true},
    };
    for (const Config& config : configs) {
        SCOPED_TRACE(config.what);
        // With real cards present the list of devices need not be empty, so the case is left out
        // there and not failed.
        if (config.needsNoCards && devicetest::MachineHasSoundCards()) continue;
        // The configuration must be in place before the components are made, so that they look for
        // devices under it.
        devicetest::UseAlsaConfigText("no-card", config.text);

        CComPtr<IAudioPlayer3> player = Make<IAudioPlayer3>(CLSID_AudioPlayer3);
        CComPtr<IAudioDXPlayer3> dxPlayer = Make<IAudioDXPlayer3>(CLSID_AudioDXPlayer3);
        CComPtr<IAudioRecord3> recorder = Make<IAudioRecord3>(CLSID_AudioRecord3);
        CComPtr<IAudioDXRecord3> dxRecorder = Make<IAudioDXRecord3>(CLSID_AudioDXRecord3);
        // Every later line uses these pointers, so the test stops here if one is missing.
        ASSERT_TRUE(player && dxPlayer && recorder && dxRecorder);

        // Starts at a value no count can have, so the first 0 must have been written by the
        // getter.
        LONG n = -1;
        EXPECT_EQ(player->get_devOutputCount(&n), S_OK);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(dxPlayer->get_devOutputCount(&n), S_OK);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(recorder->get_devInputCount(&n), S_OK);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(dxRecorder->get_devInputCount(&n), S_OK);
        EXPECT_EQ(n, 0);
        // Device numbers start at 1, so 0 means that no device is current.
        EXPECT_EQ(player->get_devOutputNum(&n), S_OK);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(player->get_lineCount(&n), S_OK);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(recorder->get_srcInputCount(&n), S_OK);
        EXPECT_EQ(n, 0);
        // -1 is VARIANT_TRUE, so the getter has to write its answer for the check to pass.
        VARIANT_BOOL listed = -1;
        EXPECT_EQ(recorder->get_devSrcEnabled(&listed), S_OK);
        EXPECT_EQ(listed, VARIANT_FALSE);
        CComBSTR name;
        EXPECT_EQ(player->get_devOutputName(&name), S_OK);
        // A null BSTR also has length 0, so the pointer is checked by itself: callers get an empty
        // string, not null.
        EXPECT_NE(name.m_str, nullptr);
        EXPECT_EQ(name.Length(), 0u);

        EXPECT_EQ(player->OpenDevice(44100, 2, 16, 3), kNoDevice);
        // The text is read straight after the call it belongs to, before another call can replace
        // it.
        EXPECT_EQ(devicetest::LastErrorText(), kNoDeviceText);
        EXPECT_EQ(dxPlayer->OpenDevice(44100, 2, 16, 3), kNoDevice);
        EXPECT_EQ(devicetest::LastErrorText(), kNoDeviceText);
        EXPECT_EQ(recorder->OpenDevice(44100, 2, 16, 3), kNoDevice);
        EXPECT_EQ(devicetest::LastErrorText(), kNoDeviceText);
        EXPECT_EQ(dxRecorder->OpenDevice(44100, 2, 16, 3), kNoDevice);
        EXPECT_EQ(devicetest::LastErrorText(), kNoDeviceText);

        // With no devices at all, number 1 gives the no-device error and not the E_INVALIDARG of a
        // number out of range.
        EXPECT_EQ(player->put_devOutputNum(1), kNoDevice);
        EXPECT_EQ(dxPlayer->put_Volume(100), kNoDevice);
        EXPECT_EQ(recorder->put_srcVolume(100), kNoDevice);
        // Closing what was never opened succeeds, so callers may close without keeping track.
        EXPECT_EQ(player->CloseDevice(), S_OK);
        EXPECT_EQ(recorder->CloseDevice(), S_OK);
    }
}
