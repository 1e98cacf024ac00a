// What both hosts' processing objects are: a chain of the plug-ins that were on when the object
// was made, run over one channel's effect arrays. Itf has Prepare and Process; Derived is the
// coclass (its Error sets the error text).
#pragma once

#include "platform/com/com.h"
#include "suite/plugins/EffectArrayRun.h"

template <class Derived, class Itf, class Chain, class Plugins>
class CChainProcessor : public IDispatchImpl<Itf> {
public:
    void Configure(Plugins plugins) { m_Chain.Configure(std::move(plugins)); }

    // A new run: the plug-ins are made anew at its first block (the rate comes with it).
    STDMETHOD(Prepare)() override
    {
        m_Runner.Restart();
        return S_OK;
    }
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override
    {
        if (!OutArray) return E_POINTER;
        *OutArray = nullptr;
        if (!InpArray || !*InpArray) return E_POINTER;
        return ComBoundary([&]() -> HRESULT {
            const suiteplugins::ArrayRunResult r = m_Runner.Run(m_Chain, *InpArray, OutArray);
            if (r == suiteplugins::ArrayRunResult::kDone) return S_OK;
            return Derived::Error(suiteplugins::ArrayRunText(r), InterfaceId<Itf>::value,
                                  r == suiteplugins::ArrayRunResult::kBadArray ? E_INVALIDARG : E_FAIL);
        });
    }

private:
    Chain m_Chain;
    suiteplugins::CEffectArrayRunner<Chain> m_Runner;
};
