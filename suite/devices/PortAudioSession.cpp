/*
 * Keeps one shared PortAudio initialisation and the ALSA device lists read from it. Acquire
 * returns the living session or builds one, whose constructor checks the ALSA configuration,
 * starts PortAudio and sorts the devices by direction. The destructor shuts PortAudio down when
 * the last holder lets go, so a later Acquire lists the devices afresh.
 */
#include "suite/devices/PortAudioSession.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <cstdlib>

#include "suite/devices/SoundLibraryMessages.h"

namespace suitedevices {
namespace {

// A weak pointer, so this record does not itself keep PortAudio running.
std::weak_ptr<PortAudioSession>& CurrentSession()
{
    static std::weak_ptr<PortAudioSession> session;
    return session;
}

// PortAudio 19.6 aborts the process while listing ALSA devices when the configuration defines
// plugins but no "default" PCM; such a configuration is treated as having no devices.
bool AlsaConfigHasDefaultPcm()
{
    snd_config_t* top = nullptr;
    if (snd_config_update_ref(&top) < 0 || !top) return false;
    snd_config_t* node = nullptr;
    const bool found = snd_config_search(top, "pcm.default", &node) >= 0;
    snd_config_unref(top);
    return found;
}

}  // namespace

std::shared_ptr<PortAudioSession> PortAudioSession::Acquire()
{
    std::shared_ptr<PortAudioSession> session = CurrentSession().lock();
    if (!session) {
        // The constructor is private, which rules out std::make_shared.
        session.reset(new PortAudioSession());
        CurrentSession() = session;
    }
    return session;
}

PortAudioSession::PortAudioSession()
{
    // Probing the JACK host API must never start a JACK server.
    setenv("JACK_NO_START_SERVER", "1", 0);
    TakeOverSoundLibraryMessages();
    // Leaving here or on the next line gives empty lists, defaults of -1 and m_initialised false,
    // so the destructor does not call Pa_Terminate.
    if (!AlsaConfigHasDefaultPcm()) return;
    if (Pa_Initialize() != paNoError) return;
    m_initialised = true;
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    if (alsa < 0) return;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(alsa);
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* d = Pa_GetDeviceInfo(i);
        if (!d || d->hostApi != alsa) continue;
        if (d->maxOutputChannels > 0) {
            // The default is the position in m_outputs, taken before the push, not PortAudio's
            // index: device 5, if third in the list, is stored as 2. A device with both directions
            // enters both lists.
            if (api && i == api->defaultOutputDevice) m_defaultOutput = int(m_outputs.size());
            m_outputs.push_back({i, d->name ? d->name : "", d->maxOutputChannels, d->defaultSampleRate});
        }
        if (d->maxInputChannels > 0) {
            if (api && i == api->defaultInputDevice) m_defaultInput = int(m_inputs.size());
            m_inputs.push_back({i, d->name ? d->name : "", d->maxInputChannels, d->defaultSampleRate});
        }
    }
    if (m_defaultOutput < 0 && !m_outputs.empty()) m_defaultOutput = 0;
    if (m_defaultInput < 0 && !m_inputs.empty()) m_defaultInput = 0;
}

PortAudioSession::~PortAudioSession()
{
    if (m_initialised) Pa_Terminate();
}

std::string MixerNameForDevice(const std::string& deviceName)
{
    // "Card: PCM (hw:1,0)" gives "hw:1". The search runs from the end, so an earlier "(hw:" in the
    // card's name does not mislead it; without digits after the colon the whole name is returned.
    const size_t at = deviceName.rfind("(hw:");
    if (at != std::string::npos) {
        size_t end = at + 4;
        while (end < deviceName.size() && deviceName[end] >= '0' && deviceName[end] <= '9') ++end;
        if (end > at + 4) return deviceName.substr(at + 1, end - at - 1);
    }
    return deviceName;
}

}  // namespace suitedevices
