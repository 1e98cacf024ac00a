// The plug-ins that are on, made and activated for one channel at one rate, run in order over
// blocks of samples.
#pragma once

#include "suite/plugins/LadspaCatalog.h"

#include <vector>

namespace suiteplugins {

// A plug-in that is on: its own copy of the description (which keeps the library loaded) and its
// settings, one per control in the plug-in's order.
struct ActivePlugin {
    LadspaPlugin plugin;
    std::vector<float> values;
};

class CLadspaChain {
public:
    CLadspaChain() = default;
    CLadspaChain(const CLadspaChain&) = delete;
    CLadspaChain& operator=(const CLadspaChain&) = delete;
    ~CLadspaChain();

    void Configure(std::vector<ActivePlugin> plugins) { m_Plugins = std::move(plugins); }
    // Instantiates and activates every plug-in for `rate`; false when one cannot be made.
    bool Prepare(unsigned long rate);
    // x (PCM levels of `fullScale`) through the chain in place; false when a plug-in gives
    // samples that are not finite.
    bool Run(double* x, size_t n, double fullScale);

private:
    void Release();

    struct Instance {
        const LADSPA_Descriptor* d = nullptr;
        LADSPA_Handle handle = nullptr;
        std::vector<float> controls;  // the plugin's input controls
        std::vector<float> outControls;  // its output controls (latency and the like)
        std::vector<std::vector<float>> outs;
    };
    std::vector<ActivePlugin> m_Plugins;
    std::vector<Instance> m_Instances;
    std::vector<float> m_In;
};

}  // namespace suiteplugins
