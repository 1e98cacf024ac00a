// The devices of one side as a component numbers them (from 1), the current device and its
// mixer lines with the current line. Each device's lines are made on first use and kept, so a
// device without a mixer keeps its line's settings while the component lives.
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

    int Count() const { return int(m_session->Devices(m_direction).size()); }
    int Current() const { return m_current; }  // 0 when there is no device
    bool Select(int number);  // false when out of range
    const DeviceInfo* CurrentDevice() const;
    std::string CurrentName() const;

    // The lines of the current device (nullptr without a device) and the current line (0-based).
    MixerLines* Lines();
    int CurrentLine() const;
    bool SelectLine(int index);

private:
    std::shared_ptr<PortAudioSession> m_session;
    Direction m_direction;
    int m_current = 0;
    std::map<int, std::unique_ptr<MixerLines>> m_lines;
    std::map<int, int> m_currentLine;
};

}  // namespace suitedevices
