/*
 * Makes an instance of each plug-in that is on, binds its ports to buffers held here and passes
 * samples through them in order. Prepare must succeed before Run, because it sizes m_In and fills
 * m_Instances in step with m_Plugins. Release clears up after a full or a partial Prepare.
 */
#include "suite/plugins/LadspaChain.h"

#include "suite/plugins/ChainRun.h"

namespace suiteplugins {

// Runs before the members are destroyed, while m_Plugins still keeps loaded the libraries that
// cleanup calls into.
CLadspaChain::~CLadspaChain() { Release(); }

void CLadspaChain::Release()
{
    for (Instance& i : m_Instances) {
        if (!i.handle) continue;
        if (i.d->deactivate) i.d->deactivate(i.handle);
        i.d->cleanup(i.handle);
    }
    m_Instances.clear();
}

bool CLadspaChain::Prepare(unsigned long rate)
{
    Release();
    m_In.assign(kChainChunk, 0.0f);
    for (const ActivePlugin& a : m_Plugins) {
        Instance inst;
        inst.d = a.plugin.descriptor;
        inst.handle = inst.d->instantiate(inst.d, rate);
        if (!inst.handle) {
            Release();
            return false;
        }
        m_Instances.push_back(std::move(inst));
        Instance& i = m_Instances.back();
        // The vectors get their full size before their addresses are connected and must not be
        // resized afterwards. Growth of m_Instances moves them, which leaves their buffers in
        // place.
        i.controls = a.values;
        i.outControls.assign(a.plugin.controlOut.size(), 0.0f);
        i.outs.assign(a.plugin.audioOut.size(), std::vector<float>(kChainChunk, 0.0f));
        for (size_t k = 0; k < a.plugin.controls.size(); ++k)
            i.d->connect_port(i.handle, a.plugin.controls[k].port, &i.controls[k]);
        for (size_t k = 0; k < a.plugin.controlOut.size(); ++k)
            i.d->connect_port(i.handle, a.plugin.controlOut[k], &i.outControls[k]);
        for (size_t k = 0; k < a.plugin.audioOut.size(); ++k)
            i.d->connect_port(i.handle, a.plugin.audioOut[k], i.outs[k].data());
        if (i.d->activate) i.d->activate(i.handle);
    }
    return true;
}

bool CLadspaChain::Run(double* x, size_t n, double fullScale)
{
    return RunChain(x, n, fullScale, m_In, m_Instances.size(), [&](size_t p, size_t m) {
        Instance& i = m_Instances[p];
        // Each audio input gets the same channel; only the first output goes on to the next
        // plug-in.
        for (unsigned long port : m_Plugins[p].plugin.audioIn) i.d->connect_port(i.handle, port, m_In.data());
        i.d->run(i.handle, m);
        return i.outs[0].data();
    });
}

}  // namespace suiteplugins
