// The LV2 plug-ins that are on, instantiated for one channel at one rate, run in order.
#pragma once

#include "suite/plugins/Lv2Catalog.h"

#include <vector>

namespace suiteplugins {

struct ActiveLv2Plugin {
    Lv2Plugin plugin;
    std::vector<float> values;  // one per control
};

class CLv2Chain {
public:
    CLv2Chain() = default;
    CLv2Chain(const CLv2Chain&) = delete;
    CLv2Chain& operator=(const CLv2Chain&) = delete;
    ~CLv2Chain();

    void Configure(std::vector<ActiveLv2Plugin> plugins) { m_Plugins = std::move(plugins); }
    bool Prepare(double rate);
    // As CLadspaChain::Run.
    bool Run(double* x, size_t n, double fullScale);

private:
    void Release();

    struct Instance {
        LilvInstance* instance = nullptr;
        std::vector<float> controls, outControls;
        std::vector<std::vector<float>> outs;
    };
    std::vector<ActiveLv2Plugin> m_Plugins;
    std::vector<Instance> m_Instances;
    std::vector<float> m_In;
};

}  // namespace suiteplugins
