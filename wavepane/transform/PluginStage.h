// The stage of a plug-in run: every channel through the processing object the plug-in host
// handed out for it (Proc has Process(in, out)).
#pragma once

#include "wavepane/transform/TransformStage.h"

template <class Proc>
class CPluginStage : public CTransformStage {
public:
    explicit CPluginStage(CComPtr<Proc>* processors) : m_Processors(processors) {}

    HRESULT BeforeProcess(int, bool) override { return S_OK; }
    HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) override
    {
        Proc* p = m_Processors[channel];
        return p ? p->Process(in, out) : E_POINTER;
    }

private:
    CComPtr<Proc>* m_Processors;
};
