// The LADSPA plug-ins of the configured folders: their descriptors (the libraries stay loaded
// while anything uses them), names, makers, audio ports and controls.
#pragma once

#include <ladspa.h>

#include <memory>
#include <string>
#include <vector>

namespace suiteplugins {

struct ControlPort {
    unsigned long port = 0;
    std::string name;
    std::string label;  // the unit in the name's last parentheses ("dB"), else empty
    double minimum = 0, maximum = 1, fallback = 0;
    bool sampleRate = false;  // the plug-in's bounds are fractions of the rate (kept in Hz at 44.1 kHz)
    bool integer = false, toggled = false;
    double Clamp(double v) const;
};

struct LadspaPlugin {
    std::shared_ptr<void> library;  // dlclose when the last user goes
    const LADSPA_Descriptor* descriptor = nullptr;
    std::string path, name, maker;
    std::vector<unsigned long> audioIn, audioOut, controlOut;
    std::vector<ControlPort> controls;
};

// The folders searched: LADSPA_PATH, else the system's folders.
std::vector<std::string> LadspaFolders();

// Every usable plug-in of the folders, in order (folders in order, files by name, then index).
std::vector<LadspaPlugin> LoadLadspaPlugins(const std::vector<std::string>& folders);

}  // namespace suiteplugins
