/*
 * Runs media frames through a chain of audio effects. SetEffectList parses the XML and has the
 * chain try the effects; Process then unpacks a frame into PCM, passes it through the chain and
 * packs the answer into a new frame. The chain keeps effect state between blocks, so blocks must
 * come in stream order, with Prepare called before a new run.
 */
#include "suite/batch/BatchTransform3.h"

#include "suite/batch/MediaFrame3.h"
#include "suite/devices/PcmFormat.h"

#include <cstring>

extern const char kRgs_BatchTransform3[];

OBJECT_ENTRY_AUTO(CLSID_BatchTransform3, CBatchTransform3)

HRESULT CBatchTransform3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_BatchTransform3, bRegister); }

STDMETHODIMP CBatchTransform3::SetEffectList(BSTR EffectsXml, VARIANT_BOOL* Accepted)
{
    if (!Accepted) return E_POINTER;
    *Accepted = VARIANT_FALSE;
    return ComBoundary([&] {
        const std::string xml = BstrToUtf8(EffectsXml);
        std::vector<suitebatch::EffectSpec> specs;
        // A refused list leaves the previous one in force.
        if (suitebatch::ParseEffectList(xml, specs, nullptr) && SUCCEEDED(m_Chain.Check(specs))) {
            m_HasList = true;
            *Accepted = VARIANT_TRUE;
        }
        // A refused list is not a failed call: the caller learns of it from Accepted alone.
        return S_OK;
    });
}

STDMETHODIMP CBatchTransform3::Prepare(LONG)
{
    m_Chain.Reset();
    return S_OK;
}

STDMETHODIMP CBatchTransform3::Process(IUnknown* Frame, IUnknown** Result)
{
    if (!Result) return E_POINTER;
    *Result = nullptr;
    if (!Frame) return E_POINTER;
    if (!m_HasList) return Error("No effect list.", IID_IBatchTransform3, E_UNEXPECTED);
    return ComBoundary([&]() -> HRESULT {
        CComPtr<IMediaFrame3> in;
        HRESULT hr = Frame->QueryInterface(IID_IMediaFrame3, reinterpret_cast<void**>(&in));
        if (FAILED(hr)) return hr;
        LONG size = 0;
        BYTE* data = nullptr;
        double start = 0, duration = 0;
        in->get_Size(&size);
        // The pointer leads into the input frame's own buffer, so `in` must keep its reference
        // until the bytes are copied.
        in->GetData(&data);
        in->get_StartTime(&start);
        in->get_Duration(&duration);
        suitedevices::PcmFormat f;
        size_t headerBytes = 0;
        if (!data || size < 0 || !suitedevices::ParseBlockHeader(data, size_t(size), &f, &headerBytes, nullptr))
            return Error("The frame holds no PCM block.", IID_IBatchTransform3, E_INVALIDARG);
        // Whole frames only: 4002 bytes after the header at 4 bytes a frame give 1000 frames, and
        // the last 2 bytes are dropped.
        const size_t frames = (size_t(size) - headerBytes) / size_t(f.FrameBytes());
        std::vector<BYTE> pcm;
        hr = m_Chain.Process({f.rate, f.channels, f.bits}, data + headerBytes, frames, start, duration, pcm);
        if (FAILED(hr)) return hr;
        CComObject<CMediaFrame3>* out = nullptr;
        hr = CComObject<CMediaFrame3>::CreateInstance(&out);
        if (FAILED(hr)) return hr;
        CComPtr<IMediaFrame3> keep(out);
        std::vector<BYTE>& bytes = out->Bytes();
        // The header is copied unchanged, so the result keeps the input's format even where the
        // effects change the number of frames.
        bytes.assign(data, data + headerBytes);
        bytes.insert(bytes.end(), pcm.begin(), pcm.end());
        out->put_StartTime(start);
        out->put_Duration(duration);
        return keep->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(Result));
    });
}
