// The devices of one side as a component numbers them (from 1), the current device and its
// mixer lines with the current line. Each device's lines are made on first use and kept, so a
// device without a mixer keeps its line's settings while the component lives. The PortAudio
// session (and its device scan) is taken on the first question about the devices, not when the
// component is made.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "suite/devices/MixerLines.h"
#include "suite/devices/PortAudioSession.h"

namespace suitedevices {

class DeviceSelection {
public:
    explicit DeviceSelection(Direction direction);

    int Count() const { return int(Session().Devices(m_direction).size()); }
    int Current() const;  // 0 when there is no device
    bool Select(int number);  // false when out of range
    const DeviceInfo* CurrentDevice() const;
    std::string CurrentName() const;

    // The lines of the current device (nullptr without a device) and the current line (0-based).
    MixerLines* Lines();
    int CurrentLine() const;
    bool SelectLine(int index);

private:
    // The session, taken on first use with the default device as the current one.
    const PortAudioSession& Session() const;

    mutable std::shared_ptr<PortAudioSession> m_session;
    Direction m_direction;
    mutable int m_current = 0;
    std::map<int, std::unique_ptr<MixerLines>> m_lines;
    std::map<int, int> m_currentLine;
};

}  // namespace suitedevices
