/*
 * Keeps the chosen device and, per device, its mixer lines and chosen line. Device queries pass
 * through Session(), whose first call also sets the starting device. Lines() builds a device's
 * mixer once and caches it under the device number, so returning to a device finds its earlier
 * line choice.
 */
#include "suite/devices/DeviceSelection.h"

namespace suitedevices {

DeviceSelection::DeviceSelection(Direction direction) : m_direction(direction) {}

const PortAudioSession& DeviceSelection::Session() const
{
    if (!m_session) {
        m_session = PortAudioSession::Acquire();
        // A default of -1 becomes 0 here, which CurrentDevice() answers with nullptr.
        m_current = m_session->DefaultDevice(m_direction) + 1;
    }
    return *m_session;
}

int DeviceSelection::Current() const
{
    Session();
    return m_current;
}

bool DeviceSelection::Select(int number)
{
    // Count() takes the session before m_current is set; taken later, it would overwrite the
    // choice with the default device.
    if (number < 1 || number > Count()) return false;
    m_current = number;
    return true;
}

const DeviceInfo* DeviceSelection::CurrentDevice() const
{
    if (Current() < 1 || m_current > Count()) return nullptr;
    return &Session().Devices(m_direction)[size_t(m_current - 1)];
}

std::string DeviceSelection::CurrentName() const
{
    const DeviceInfo* d = CurrentDevice();
    return d ? d->name : std::string();
}

MixerLines* DeviceSelection::Lines()
{
    const DeviceInfo* d = CurrentDevice();
    if (!d) return nullptr;
    std::unique_ptr<MixerLines>& lines = m_lines[m_current];
    if (!lines) {
        const bool playback = m_direction == Direction::Output;
        lines =
            std::make_unique<MixerLines>(MixerNameForDevice(d->name), playback ? LineSide::Playback : LineSide::Capture,
                                         playback ? "Master" : "Capture");
        // A recorder starts on the first input switched on for recording.
        int first = 0;
        if (!playback) {
            for (int i = 0; i < lines->Count(); ++i) {
                // A line without a capture switch answers its kept value, initially on, so it can
                // be picked too.
                if (lines->Switch(i)) {
                    first = i;
                    break;
                }
            }
        }
        m_currentLine[m_current] = first;
    }
    return lines.get();
}

int DeviceSelection::CurrentLine() const
{
    // No entry exists until Lines() has run for this device; the first line stands in.
    auto it = m_currentLine.find(m_current);
    return it == m_currentLine.end() ? 0 : it->second;
}

bool DeviceSelection::SelectLine(int index)
{
    MixerLines* lines = Lines();
    if (!lines || !lines->Valid(index)) return false;
    m_currentLine[m_current] = index;
    return true;
}

}  // namespace suitedevices
