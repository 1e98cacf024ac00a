// The LV2 plug-ins of a search path, through lilv: names, makers, audio ports, controls and
// presets. The world stays alive while anything uses its plug-ins.
#pragma once

#include "suite/plugins/LadspaCatalog.h"

#include <lilv/lilv.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace suiteplugins {

struct Lv2Preset {
    std::string label;
    std::vector<std::pair<std::string, float>> values;  // port symbol, value
};

struct Lv2Plugin {
    std::shared_ptr<LilvWorld> world;
    const LilvPlugin* plugin = nullptr;
    std::string name, maker;
    std::vector<uint32_t> audioIn, audioOut, controlOut;
    std::vector<ControlPort> controls;  // port = the LV2 port index
    std::vector<std::string> symbols;  // of the controls
    std::vector<Lv2Preset> presets;
};

// `folders` (':' separated, absolute folders only), else LV2_PATH, else lilv's default.
std::vector<Lv2Plugin> LoadLv2Plugins(const std::string& folders);

}  // namespace suiteplugins
