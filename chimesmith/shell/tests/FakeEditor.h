// A stand-in editor control for the main window's tests of call sequences: the test sets its
// Status, counts its Stop, Pause and Continue calls and fires its events; it places an empty widget
// as its window. Every member the window's progress paths do not use answers E_NOTIMPL.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "interfaces/suite_files.h"
#include "interfaces/wavepane.h"
#include "platform/com/Atl.h"
#include "platform/testsupport/testsupport.h"
#include "platform/ui/WindowControl.h"
#include "wavepane/document/PendingMembers.h"

namespace chimesmith::test {

class FakeEditor final : public CComObjectRootEx,
                         public IAudioEditor3Pending,
                         public IWindowControl,
                         public IConnectionPointContainerImpl<FakeEditor>,
                         public CProxy_IAudioEditor3Events<FakeEditor> {
public:
    BEGIN_COM_MAP(FakeEditor)
    COM_INTERFACE_ENTRY(IAudioEditor3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioEditor3)
    COM_INTERFACE_ENTRY(IWindowControl)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(FakeEditor)
    CONNECTION_POINT_ENTRY(CProxy_IAudioEditor3Events<FakeEditor>)
    END_CONNECTION_POINT_MAP()

    // Its own reference count (the test program is no COM module); deleted at the last Release.
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return _InternalQueryInterface(iid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = InternalRelease();
        if (n == 0) delete this;
        return n;
    }

    // What the test sets and reads.
    LONG status = 0;
    std::vector<std::string> calls;  // "Stop", "Pause", "Continue", "Record 2", in order
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    // The members the window's progress, cancel and recording paths use.
    STDMETHOD(get_Status)(LONG* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = status;
        return S_OK;
    }
    STDMETHOD(Stop)() override
    {
        calls.push_back("Stop");
        status = 0;
        return S_OK;
    }
    STDMETHOD(Pause)() override
    {
        calls.push_back("Pause");
        if (status == 2) status = 17;
        return S_OK;
    }
    STDMETHOD(Continue)() override
    {
        calls.push_back("Continue");
        if (status == 17) status = 2;
        return S_OK;
    }
    STDMETHOD(Record)(LONG type) override
    {
        calls.push_back("Record " + std::to_string(type));
        status = 2;
        return S_OK;
    }
    STDMETHOD(New)(LONG, LONG, LONG, LONG) override { return S_OK; }
    STDMETHOD(Close)() override { return S_OK; }
    STDMETHOD(get_TempDirectory)(BSTR* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = SysAllocStringUtf8(testsupport::TempDir() + "/");
        return S_OK;
    }
    STDMETHOD(SetAdditionalParam)(BSTR, VARIANT) override { return S_OK; }
    // A real audio-file object, so the window makes its dialogs.
    STDMETHOD(GetIAudioFile)(IUnknown** AudioFile) override
    {
        if (!AudioFile) return E_POINTER;
        return CoCreateInstance(CLSID_AudioFile3, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(AudioFile));
    }
    STDMETHOD(get_UndoEnabled)(VARIANT_BOOL* pVal) override { return False(pVal); }
    STDMETHOD(get_RedoEnabled)(VARIANT_BOOL* pVal) override { return False(pVal); }

    // IWindowControl: an empty child widget.
    STDMETHOD(CreateControlWindow)(QWidget* parent, const RECT* position) override
    {
        if (!parent || !position) return E_POINTER;
        if (m_window) return E_UNEXPECTED;
        m_window = new QWidget(parent);
        m_window->setGeometry(position->left, position->top, position->right - position->left,
                              position->bottom - position->top);
        m_window->show();
        return S_OK;
    }
    STDMETHOD(CreateVirtualWindow)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(DestroyControlWindow)() override
    {
        if (!m_window) return S_FALSE;
        delete m_window.data();
        return S_OK;
    }
    STDMETHOD_(platform::ui::Window*, ControlWindow)() override { return nullptr; }

    // The rest of the interface, unused by the paths under test (beside the pending members).
    STDMETHOD(GetReadStreamName)(LONG, LONG, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(OpenReadStream)(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(OpenWriteStream)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(CloseStream)() override { return E_NOTIMPL; }
    STDMETHOD(ReadStream)(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHOD(WriteStream)(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHOD(RecognizeDTMFSignal)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(GetRecognizedSymbols)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(ZoomIn)() override { return E_NOTIMPL; }
    STDMETHOD(ZoomOut)() override { return E_NOTIMPL; }
    STDMETHOD(ZoomFull)() override { return E_NOTIMPL; }
    STDMETHOD(Zoom)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(Refresh)() override { return E_NOTIMPL; }
    STDMETHOD(ZoomVertical)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(Paste)() override { return E_NOTIMPL; }
    STDMETHOD(PasteFromFile)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(Mix)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(MixFromFile)(float, BSTR, float) override { return E_NOTIMPL; }
    STDMETHOD(PasteFromClipboard)() override { return E_NOTIMPL; }
    STDMETHOD(CopyToClipboard)() override { return E_NOTIMPL; }
    STDMETHOD(put_FrameRate)(float) override { return E_NOTIMPL; }
    STDMETHOD(put_SpectralResolution)(LONG) override { return E_NOTIMPL; }

private:
    static HRESULT False(VARIANT_BOOL* p)
    {
        if (!p) return E_POINTER;
        *p = VARIANT_FALSE;
        return S_OK;
    }
    QPointer<QWidget> m_window;
};

}  // namespace chimesmith::test
