#include "suite/plugins/LadspaChain.h"

#include <algorithm>
#include <cmath>

namespace suiteplugins {

namespace {

constexpr size_t kChunk = 4096;

}  // namespace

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
    m_In.assign(kChunk, 0.0f);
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
        i.controls = a.values;
        i.outControls.assign(a.plugin.controlOut.size(), 0.0f);
        i.outs.assign(a.plugin.audioOut.size(), std::vector<float>(kChunk, 0.0f));
        for (size_t k = 0; k < a.plugin.controls.size(); ++k) i.d->connect_port(i.handle, a.plugin.controls[k].port, &i.controls[k]);
        for (size_t k = 0; k < a.plugin.controlOut.size(); ++k) i.d->connect_port(i.handle, a.plugin.controlOut[k], &i.outControls[k]);
        for (size_t k = 0; k < a.plugin.audioOut.size(); ++k) i.d->connect_port(i.handle, a.plugin.audioOut[k], i.outs[k].data());
        if (i.d->activate) i.d->activate(i.handle);
    }
    return true;
}

bool CLadspaChain::Run(double* x, size_t n, double fullScale)
{
    const double toFloat = fullScale > 0 ? 1.0 / fullScale : 1.0;
    for (size_t at = 0; at < n; at += kChunk) {
        const size_t m = std::min(kChunk, n - at);
        for (size_t j = 0; j < m; ++j) m_In[j] = float(x[at + j] * toFloat);
        for (size_t p = 0; p < m_Instances.size(); ++p) {
            Instance& i = m_Instances[p];
            // Every input gets the channel; the first output is its result.
            for (unsigned long port : m_Plugins[p].plugin.audioIn) i.d->connect_port(i.handle, port, m_In.data());
            i.d->run(i.handle, m);
            std::copy(i.outs[0].begin(), i.outs[0].begin() + long(m), m_In.begin());
        }
        for (size_t j = 0; j < m; ++j) {
            if (!std::isfinite(m_In[j])) return false;
            x[at + j] = double(m_In[j]) * fullScale;
        }
    }
    return true;
}

}  // namespace suiteplugins
