// The control's side of the plug-in host: loading the host's plug-ins, its load notifications,
// and running the plug-ins that are on over the selection, one processing object per channel.
#include "interfaces/suite_plugins.h"
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/ChannelArrays.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/transform/PluginStage.h"
#include "wavepane/view/EventCallbacks.h"

#include <algorithm>

using namespace wavepane;

namespace {

constexpr int kStatusLoadingPlugins = 18;
constexpr DISPID kLoadingEvent = 1;
constexpr DISPID kApplyEvent = 2;

CComPtr<IDXHost3> Host(const CAudioEditor3& e)
{
    CComPtr<IDXHost3> host;
    if (e.m_pDXHost) e.m_pDXHost->QueryInterface(IID_IDXHost3, reinterpret_cast<void**>(&host));
    return host;
}

}  // namespace

STDMETHODIMP CAudioDXTransformCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    CAudioEditor3* editor = m_pOwner;
    if (id == kApplyEvent) {
        if (editor) editor->DXProcess();
        return S_OK;
    }
    if (id != kLoadingEvent) return E_NOTIMPL;
    // Num, Name and a by-reference Cancel, in reverse order.
    if (!editor || !params || params->cArgs != 3 || params->rgvarg[0].vt != (VT_I2 | VT_BYREF)) return S_OK;
    VARIANT num;
    VariantInit(&num);
    if (FAILED(VariantChangeType(&num, &params->rgvarg[2], 0, VT_I4))) return S_OK;
    BSTR name = params->rgvarg[1].vt == VT_BSTR ? params->rgvarg[1].bstrVal : nullptr;
    editor->OnDXLoading(num.lVal, name, params->rgvarg[0].piVal);
    return S_OK;
}

void CAudioEditor3::OnDXLoading(LONG num, BSTR name, SHORT* cancel)
{
    // Loads the control asked for go ahead; one the host starts by itself while idle does not.
    *cancel = m_Status == 0 ? 1 : 0;
    Fire_DXLoad(num, name, cancel);
}

HRESULT CAudioEditor3::DXLoadLibraries(LONG method)
{
    CComPtr<IDXHost3> host = Host(*this);
    if (!m_DXTransformEnabled || !host || m_Status != 0) return S_OK;
    m_Status = kStatusLoadingPlugins;
    host->LoadPlugins(method);
    LONG count = 0;
    host->get_Count(&count);
    m_DXPluginCount = count;
    m_DXActiveCount = 0;
    m_Status = 0;
    return S_OK;
}

HRESULT CAudioEditor3::DXProcess()
{
    CComPtr<IDXHost3> host = Host(*this);
    if (!m_DXTransformEnabled || !host || m_DXPluginCount <= 0 || m_DXActiveCount <= 0 || !HasDocument()) return S_OK;
    CTransformOperation op(*this, kCodeDXProcess);
    if (m_Status == kCodeDXProcess && m_PreviewMode != 0) {
        // A preview plays: the channels get processors with the host's current settings.
        for (int c = 0; c < op.Channels(); ++c) {
            CComPtr<IUnknown> unk;
            if (SUCCEEDED(host->CreateProcessor(&unk)) && unk) m_pDXChannel[c] = unk;
        }
        return S_OK;
    }
    if (!op.CanStart()) return S_OK;
    const int channels = op.Channels();
    CComPtr<IPluginProcessor3> processors[kMaxChannels];
    for (int c = 0; c < channels; ++c) {
        CComPtr<IUnknown> unk;
        if (FAILED(host->CreateProcessor(&unk)) || !unk ||
            FAILED(unk->QueryInterface(IID_IPluginProcessor3, reinterpret_cast<void**>(&processors[c]))) ||
            processors[c]->Prepare() != S_OK)
            return ReportEditorError(kErrInvalidOperation);
        m_pDXChannel[c] = unk;
    }
    VARIANT apply;
    VariantInit(&apply);
    apply.vt = VT_BOOL;
    apply.boolVal = VARIANT_TRUE;
    host->SetAdditionalParam(CComBSTR("DXPropPageApply"), apply);
    // 24-bit audio reaches the plug-ins at its own level (the header's full scale).
    m_SampleScale = Scale24(*this);
    op.SelectChannels(true);
    if (m_PreviewMode != 0) return op.StartPreview();
    CPluginStage stage(processors);
    const HRESULT hr = op.Run(stage);
    for (CComPtr<IUnknown>& p : m_pDXChannel) p.Release();
    if (FAILED(hr)) return hr;
    return op.ProcessFailed() ? ReportEditorError(kErrInvalidOperation) : S_OK;
}

void CAudioEditor3::PluginPreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out)
{
    if (!out) return;
    *out = nullptr;
    CTransformOperation op(*this, kCodeDXProcess);
    const int channels = op.Channels();
    const int bpf = op.BytesPerFrame();
    if (bpf <= 0) return;
    const int64_t frames = bytes / bpf;
    BYTE header[kEffectHeaderSize];
    op.MakeHeader(header, uint32_t(m_SampleRate), 0, 1);
    CChannelArrays in, outputs;
    if (!in.MakeAll(channels, frames, header)) return;
    SampleLayout layout = Layout();
    layout.previewMode = 0;  // every channel is an operation channel of the run
    CEffectSampleConverter::ConvertSamples(layout, data, frames, in.a, 1, m_SampleScale);
    int64_t k = frames;
    for (int c = 0; c < channels; ++c) {
        CComPtr<IPluginProcessor3> p;
        if (!m_pDXChannel[c] || FAILED(m_pDXChannel[c]->QueryInterface(IID_IPluginProcessor3, reinterpret_cast<void**>(&p))) ||
            FAILED(p->Process(&in.a[c], &outputs.a[c])) || !outputs.a[c])
            return;
        k = std::min<int64_t>(k, CEffectSampleConverter::SampleCount(outputs.a[c]));
    }
    if (k <= 0) return;
    const uint64_t T = uint64_t(k) * uint64_t(bpf);
    if (!ReservePreviewBuffer(T + kEffectHeaderSize)) return;
    BYTE* pcm = m_PreviewBuffer.get();
    CEffectSampleConverter::ConvertSamples(layout, pcm + kEffectHeaderSize, k, outputs.a, 2, m_SampleScale);
    *out = SafeArrayCreateBorrowed(VT_UI1, pcm, ULONG(T + kEffectHeaderSize));
}
