// A reference-counted IDispatch sink for one outgoing interface of an outside component, with
// its advise on the component's connection point. The callbacks of the control derive from it.
#pragma once

#include "platform/com/com.h"

class CAudioEditor3;

class CEventSink : public CDispEventSinkBase {
public:
    explicit CEventSink(const IID& events) : CDispEventSinkBase(events) {}
    virtual ~CEventSink() { Unadvise(); }

    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // The events are handled by the playback, recording and plug-in code of the view.
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }

    // FindConnectionPoint for the event interface, then Advise; the point and cookie are kept.
    HRESULT Advise(IUnknown* source)
    {
        if (!source || m_point) return E_UNEXPECTED;
        CComPtr<IConnectionPointContainer> container;
        HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
        CComPtr<IConnectionPoint> point;
        hr = container->FindConnectionPoint(EventsIid(), &point);
        if (FAILED(hr) || !point) return FAILED(hr) ? hr : E_NOINTERFACE;
        hr = point->Advise(static_cast<IDispatch*>(this), &m_cookie);
        if (FAILED(hr)) return hr;
        m_point = point;
        return S_OK;
    }
    // Cancels the advise and releases the connection point.
    void Unadvise()
    {
        if (!m_point) return;
        CComPtr<IConnectionPoint> point;
        point.Attach(m_point.Detach());
        point->Unadvise(m_cookie);
        m_cookie = 0;
    }
    bool Advised() const { return m_point != nullptr; }

    CAudioEditor3* m_pOwner = nullptr;

private:
    ULONG m_refs = 0;
    CComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// Creates a sink (from `args`) with one reference and advises it; null when the advise fails.
template <class Sink, class... Args>
Sink* MakeAdvisedSink(IUnknown* source, CAudioEditor3* owner, const Args&... args)
{
    auto* sink = new Sink(args...);
    sink->AddRef();
    sink->m_pOwner = owner;
    if (FAILED(sink->Advise(source))) {
        sink->Release();
        return nullptr;
    }
    return sink;
}

// Releases a sink after cancelling its advise.
template <class Sink>
void ReleaseSink(Sink*& sink)
{
    if (!sink) return;
    sink->Unadvise();
    sink->m_pOwner = nullptr;
    sink->Release();
    sink = nullptr;
}
