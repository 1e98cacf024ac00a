/*
 * Turns the configured LV2 plug-ins into live lilv instances and runs them over one channel.
 * Prepare wires control and output ports to buffers each Instance owns, and Run gives RunChain a
 * callback that runs one instance. Instances and plug-ins pair by index, so a new Configure needs
 * a new Prepare before Run.
 */
#include "suite/plugins/Lv2Chain.h"

#include "suite/plugins/ChainRun.h"

namespace suiteplugins {

CLv2Chain::~CLv2Chain() { Release(); }

void CLv2Chain::Release()
{
    for (Instance& i : m_Instances) {
        lilv_instance_deactivate(i.instance);
        lilv_instance_free(i.instance);
    }
    m_Instances.clear();
}

bool CLv2Chain::Prepare(double rate)
{
    Release();
    m_In.assign(kChainChunk, 0.0f);
    for (const ActiveLv2Plugin& a : m_Plugins) {
        LilvInstance* inst = lilv_plugin_instantiate(a.plugin.plugin, rate, nullptr);
        // One failure empties the whole chain, so no partial chain is left to run.
        if (!inst) {
            Release();
            return false;
        }
        m_Instances.push_back(
            {inst, a.values, std::vector<float>(a.plugin.controlOut.size(), 0.0f),
             std::vector<std::vector<float>>(a.plugin.audioOut.size(), std::vector<float>(kChainChunk, 0.0f))});
        // Ports keep raw pointers into these vectors. They stay valid when m_Instances grows, as
        // moving a vector keeps its heap block.
        Instance& i = m_Instances.back();
        for (size_t k = 0; k < a.plugin.controls.size(); ++k)
            lilv_instance_connect_port(inst, a.plugin.controls[k].port, &i.controls[k]);
        for (size_t k = 0; k < a.plugin.controlOut.size(); ++k)
            lilv_instance_connect_port(inst, a.plugin.controlOut[k], &i.outControls[k]);
        for (size_t k = 0; k < a.plugin.audioOut.size(); ++k)
            lilv_instance_connect_port(inst, a.plugin.audioOut[k], i.outs[k].data());
        lilv_instance_activate(inst);
    }
    return true;
}

bool CLv2Chain::Run(double* x, size_t n, double fullScale)
{
    return RunChain(x, n, fullScale, m_In, m_Instances.size(), [&](size_t p, size_t m) {
        Instance& i = m_Instances[p];
        // Every audio input reads the same buffer: a plug-in with two inputs gets this channel on
        // both.
        for (uint32_t port : m_Plugins[p].plugin.audioIn) lilv_instance_connect_port(i.instance, port, m_In.data());
        lilv_instance_run(i.instance, uint32_t(m));
        return i.outs[0].data();
    });
}

}  // namespace suiteplugins
