// PortAudio, initialised while some component holds a session. Only the ALSA host API's devices
// are used; the list is the one PortAudio found when it was initialised.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace suitedevices {

enum class Direction { Output, Input };

struct DeviceInfo {
    int paIndex = -1;
    std::string name;
    int maxChannels = 0;
    double defaultRate = 0;
};

class PortAudioSession {
public:
    // UI thread. The shared session, initialising PortAudio when no session exists.
    static std::shared_ptr<PortAudioSession> Acquire();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;

    const std::vector<DeviceInfo>& Devices(Direction d) const { return d == Direction::Output ? m_outputs : m_inputs; }
    // Index into Devices(d) of the host API's default device, or -1.
    int DefaultDevice(Direction d) const { return d == Direction::Output ? m_defaultOutput : m_defaultInput; }

private:
    PortAudioSession();

    bool m_initialised = false;
    std::vector<DeviceInfo> m_outputs, m_inputs;
    int m_defaultOutput = -1, m_defaultInput = -1;
};

// The ALSA control device that holds the mixer of a PortAudio device name: "hw:N" for a card
// device ("... (hw:N,M)"), else the name itself.
std::string MixerNameForDevice(const std::string& deviceName);

}  // namespace suitedevices
