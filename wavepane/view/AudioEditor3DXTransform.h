// The DXTransform sub-object: the plug-in host of the control (Glimmerfold, LADSPA plug-ins).
#pragma once

#include "wavepane/document/SubObject.h"

struct IDXHost3;

class CAudioEditor3DXTransform : public CSubObject<CAudioEditor3DXTransform, IAudioEditor3DXTransform,
                                                   &CLSID_AudioEditor3DXTransform, IAudioEditor3DXTransformPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Process)() override;
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Name)(LONG Num, BSTR* pVal) override;
    STDMETHOD(get_Active)(LONG Num, LONG* pVal) override;
    STDMETHOD(put_Active)(LONG Num, LONG newVal) override;
    STDMETHOD(get_PropertyPagesCount)(LONG Num, LONG* pVal) override;
    STDMETHOD(get_Vendor)(LONG Num, BSTR* pVal) override;
    STDMETHOD(PropertyPage)(LONG Num) override;
    STDMETHOD(LoadLibraries)() override;
    STDMETHOD(PropertyPageEx)(LONG Num, LONG Page, LONG hWnd, LONG* RectWindow) override;
    STDMETHOD(LoadLibrariesEx)(LONG Method) override;
    STDMETHOD(put_XMLFileName)(BSTR newVal) override;
    STDMETHOD(get_PropertyPageName)(BSTR* pVal) override;

private:
    // Runs `body` with the host when the control has it on (and, with `needPlugins`, plug-ins
    // loaded); S_OK and nothing otherwise.
    template <class F>
    HRESULT WithHost(bool needPlugins, F&& body);
};
