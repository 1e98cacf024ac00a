// The VSTTransform sub-object: the VST plug-in host of the control (Hollowbrim, LV2 plug-ins).
#pragma once

#include "wavepane/document/SubObject.h"

struct IVSTHost3;

class CAudioEditor3VSTTransform : public CSubObject<CAudioEditor3VSTTransform, IAudioEditor3VSTTransform,
                                                    &CLSID_AudioEditor3VSTTransform, IAudioEditor3VSTTransformPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Process)() override;
    STDMETHOD(PropertyPage)(LONG Num) override;
    STDMETHOD(GetParamCount)(LONG* Count) override;
    STDMETHOD(GetParamName)(LONG ParamNum, BSTR* Name) override;
    STDMETHOD(GetParamLabel)(LONG ParamNum, BSTR* Label) override;
    STDMETHOD(GetParameter)(LONG ParamNum, double* Value) override;
    STDMETHOD(SetParameter)(LONG ParamNum, double Value) override;
    STDMETHOD(SetPreset)(LONG newVal) override;
    STDMETHOD(GetPresetName)(LONG PresetNum, BSTR* Name) override;
    STDMETHOD(GetPresetCount)(LONG* Count) override;
    STDMETHOD(LoadLibraries)() override;
    STDMETHOD(PropertyPageEx)(LONG Num, LONG Page, LONG hWnd, LONG* RectWindow) override;
    STDMETHOD(LoadLibrariesEx)(LONG Method) override;
    STDMETHOD(SetVSTDirectories)(BSTR newVal) override;
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Name)(LONG Num, BSTR* pVal) override;
    STDMETHOD(get_Active)(LONG Num, LONG* pVal) override;
    STDMETHOD(put_Active)(LONG Num, LONG newVal) override;
    STDMETHOD(put_XMLFileName)(BSTR newVal) override;
    STDMETHOD(get_Num)(LONG* pVal) override;
    STDMETHOD(put_Num)(LONG newVal) override;
    STDMETHOD(get_Vendor)(LONG Num, BSTR* pVal) override;
    STDMETHOD(get_PropertyPagesCount)(LONG Num, LONG* pVal) override;

private:
    // Runs `body` with the host when the control has it on; with `needPlugins`, also only when
    // plug-ins are loaded. S_OK and nothing otherwise.
    template <class F>
    HRESULT WithHost(bool needPlugins, F&& body);
    // The same after selecting plug-in Num.
    template <class F>
    HRESULT WithPlugin(LONG num, F&& body);
};
