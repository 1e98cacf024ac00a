// The mixer lines of one sound device: the ALSA simple-mixer elements of the device's control
// interface that have a volume or a switch on the device's side (playback for a player, capture
// for a recorder). An element whose name begins with another line's name and a blank ("Mic
// Boost" after "Mic") is an advanced control of that line rather than a line. A device without
// a mixer shows one line that keeps its settings without acting on the sound.
//
// Volumes are 0..65535 and balances 0 (left) .. 100 (right), 50 the centre; a value set through
// this object reads back unchanged while the hardware keeps the setting it was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace suitedevices {

enum class LineSide { Playback, Capture };

class MixerLines {
public:
    // Opens the mixer of ALSA control device `ctlName`; `keptLineName` names the line of a
    // device without a mixer.
    MixerLines(const std::string& ctlName, LineSide side, const std::string& keptLineName);
    ~MixerLines();
    MixerLines(const MixerLines&) = delete;
    MixerLines& operator=(const MixerLines&) = delete;

    bool HasMixer() const { return m_mixer != nullptr; }
    int Count() const { return int(m_lines.size()); }  // at least 1; lines are 0-based here
    bool Valid(int line) const { return line >= 0 && line < Count(); }
    const std::string& Name(int line) const { return m_lines[size_t(line)].name; }

    bool HasVolume(int line) const;
    bool HasBalance(int line) const;
    int32_t Volume(int line);
    // The setters answer 0, or the mixer's negative error code when it refused the value.
    int SetVolume(int line, int32_t volume);
    int32_t Balance(int line);
    int SetBalance(int line, int32_t balance);
    // Playback: the line sounds (not muted). Capture: the line is switched on for recording.
    bool Switch(int line);
    int SetSwitch(int line, bool on);

    int AdvancedCount(int line) const { return int(m_lines[size_t(line)].advanced.size()); }
    bool ValidAdvanced(int line, int index) const { return index >= 0 && index < AdvancedCount(line); }
    const std::string& AdvancedName(int line, int index) const;
    bool AdvancedIsSwitch(int line, int index) const;
    int32_t AdvancedValue(int line, int index);  // 0/1 for a switch, else 0..65535
    int SetAdvancedValue(int line, int index, int32_t value);

private:
    struct Level {
        long rawLeft = -1, rawRight = -1;  // hardware values the cached pair stands for
        int32_t volume = 65535;
        int32_t balance = 50;
    };
    struct Advanced {
        snd_mixer_elem_t* elem;
        std::string name;
    };
    struct Line {
        std::string name;
        snd_mixer_elem_t* elem = nullptr;
        Level level;
        bool keptSwitch = true;
        std::vector<Advanced> advanced;
    };

    void Refresh();
    bool ElemHasVolume(snd_mixer_elem_t* e) const;
    bool ElemHasSwitch(snd_mixer_elem_t* e) const;
    bool ElemIsStereo(snd_mixer_elem_t* e) const;
    void ReadRaw(snd_mixer_elem_t* e, long* left, long* right) const;
    int WriteLevel(Line& line, int32_t volume, int32_t balance);
    void SyncLevel(Line& line);

    LineSide m_side;
    snd_mixer_t* m_mixer = nullptr;
    std::vector<Line> m_lines;
};

}  // namespace suitedevices
