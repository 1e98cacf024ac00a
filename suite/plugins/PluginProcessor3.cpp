#include "suite/plugins/PluginProcessor3.h"
#include "platform/com/ByteOrder.h"

#include <cmath>
#include <cstring>

extern const char kRgs_PluginProcessor3[];

OBJECT_ENTRY_AUTO(CLSID_PluginProcessor3, CPluginProcessor3)

namespace {

constexpr ULONG kHeaderBytes = kEffectBlockHeaderBytes;

}  // namespace

HRESULT CPluginProcessor3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_PluginProcessor3, bRegister); }

STDMETHODIMP CPluginProcessor3::Prepare()
{
    // The rate comes with the first block; Prepare only starts a new run.
    m_Prepared = false;
    m_Rate = 0;
    return S_OK;
}

STDMETHODIMP CPluginProcessor3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || !*InpArray) return E_POINTER;
    return ComBoundary([&]() -> HRESULT {
        SAFEARRAY* in = *InpArray;
        const size_t size = size_t(SafeArrayElementCount(in));
        const BYTE* p = static_cast<const BYTE*>(in->pvData);
        uint16_t tag = 0, bits = 0;
        uint32_t rate = 0;
        if (size < kHeaderBytes) return Error("Invalid argument.", IID_IPluginProcessor3, E_INVALIDARG);
        std::memcpy(&tag, p, 2);
        std::memcpy(&rate, p + 4, 4);
        std::memcpy(&bits, p + 14, 2);
        if (tag != kEffectBlockTag || rate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return Error("Invalid argument.", IID_IPluginProcessor3, E_INVALIDARG);
        if (!m_Prepared || rate != m_Rate) {
            if (!m_Chain.Prepare(rate)) return Error("A plug-in cannot be made.", IID_IPluginProcessor3, E_FAIL);
            m_Prepared = true;
            m_Rate = rate;
        }
        const size_t n = (size - kHeaderBytes) / 8;
        m_Samples.resize(n);
        if (n) std::memcpy(m_Samples.data(), p + kHeaderBytes, 8 * n);
        // The samples are levels of the header's bits; the plug-ins work on -1..1.
        const double fullScale = std::ldexp(1.0, bits - 1);
        if (!m_Chain.Run(m_Samples.data(), n, fullScale))
            return Error("A plug-in gave samples that are not numbers.", IID_IPluginProcessor3, E_FAIL);
        SAFEARRAY* out = SafeArrayCreateVector(VT_UI1, 0, ULONG(kHeaderBytes + 8 * n));
        if (!out) return E_OUTOFMEMORY;
        std::memcpy(out->pvData, p, kHeaderBytes);
        if (n) std::memcpy(static_cast<BYTE*>(out->pvData) + kHeaderBytes, m_Samples.data(), 8 * n);
        *OutArray = out;
        return S_OK;
    });
}
