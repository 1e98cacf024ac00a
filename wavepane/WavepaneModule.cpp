// The Wavepane server library: its object map, registration in the order of its classes, and
// the four exports.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3ConvertSampleType.h"
#include "wavepane/document/AudioEditor3Device.h"
#include "wavepane/document/AudioEditor3DeviceLine.h"
#include "wavepane/document/AudioEditor3FileInfo.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Position.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/transform/AudioEditor3Transform.h"
#include "wavepane/view/AudioEditor3Colors.h"
#include "wavepane/view/AudioEditor3DXTransform.h"
#include "wavepane/view/AudioEditor3Scale.h"
#include "wavepane/view/AudioEditor3VSTTransform.h"
#include "wavepane/view/AudioEditor3Visualization.h"

DECLARE_COM_MODULE()

extern const char kRgs_Wavepane[];

namespace {

// The class scripts in registration order: AudioEditor3Device comes after AudioEditor3DeviceLine,
// so it owns the versioned identifier the two share.
HRESULT (*const kClassScripts[])(bool) = {
    &CAudioEditor3::UpdateRegistry,           &CAudioEditor3Transform::UpdateRegistry,
    &CAudioEditor3ConvertSampleType::UpdateRegistry, &CAudioEditor3Channel::UpdateRegistry,
    &CAudioEditor3Colors::UpdateRegistry,     &CAudioEditor3DeviceLine::UpdateRegistry,
    &CAudioEditor3Device::UpdateRegistry,     &CAudioEditor3Markers::UpdateRegistry,
    &CAudioEditor3Position::UpdateRegistry,   &CAudioEditor3Recorder::UpdateRegistry,
    &CAudioEditor3Scale::UpdateRegistry,      &CAudioEditor3FileInfo::UpdateRegistry,
    &CAudioEditor3Playback::UpdateRegistry,   &CAudioEditor3Visualization::UpdateRegistry,
    &CAudioEditor3DXTransform::UpdateRegistry, &CAudioEditor3VSTTransform::UpdateRegistry,
};

HRESULT ModuleScript(bool bRegister) { return AtlRunScript(kRgs_Wavepane, bRegister, {{"APPID", kWavepaneAppId}}); }

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return AtlDllCanUnloadNow(); }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return AtlDllGetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    CAtlLocaleSwitch locale;
    HRESULT hr = ModuleScript(true);
    for (auto* script : kClassScripts) {
        if (FAILED(hr)) break;
        hr = script(true);
    }
    if (SUCCEEDED(hr)) hr = AtlRegisterTypeLib(TypeLib_WavepaneLib(), AtlThisModulePath(), true);
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    CAtlLocaleSwitch locale;
    HRESULT hr = S_OK;
    for (size_t i = std::size(kClassScripts); i-- > 0;) {
        HRESULT h = kClassScripts[i](false);
        if (SUCCEEDED(hr)) hr = h;
    }
    HRESULT hrLib = AtlRegisterTypeLib(TypeLib_WavepaneLib(), AtlThisModulePath(), false);
    HRESULT hrModule = ModuleScript(false);
    if (SUCCEEDED(hr)) hr = hrLib;
    if (SUCCEEDED(hr)) hr = hrModule;
    return hr;
}
