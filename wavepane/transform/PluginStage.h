// The stage of a plug-in run: every channel through the processing object the plug-in host
// handed out for it.
#pragma once

#include "interfaces/suite_plugins.h"
#include "wavepane/transform/TransformStage.h"
#include "wavepane/transform/EffectSampleConverter.h"

class CPluginStage : public CTransformStage {
public:
    explicit CPluginStage(CComPtr<IPluginProcessor3>* processors) : m_Processors(processors) {}

    HRESULT BeforeProcess(int, bool) override { return S_OK; }
    HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) override
    {
        IPluginProcessor3* p = m_Processors[channel];
        return p ? p->Process(in, out) : E_POINTER;
    }

private:
    CComPtr<IPluginProcessor3>* m_Processors;
};
