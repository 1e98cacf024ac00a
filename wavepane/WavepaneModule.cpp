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
HRESULT (*const kClassScripts[])
(bool) = {
    &CAudioEditor3::UpdateRegistry,
    &CAudioEditor3Transform::UpdateRegistry,
    &CAudioEditor3ConvertSampleType::UpdateRegistry,
    &CAudioEditor3Channel::UpdateRegistry,
    &CAudioEditor3Colors::UpdateRegistry,
    &CAudioEditor3DeviceLine::UpdateRegistry,
    &CAudioEditor3Device::UpdateRegistry,
    &CAudioEditor3Markers::UpdateRegistry,
    &CAudioEditor3Position::UpdateRegistry,
    &CAudioEditor3Recorder::UpdateRegistry,
    &CAudioEditor3Scale::UpdateRegistry,
    &CAudioEditor3FileInfo::UpdateRegistry,
    &CAudioEditor3Playback::UpdateRegistry,
    &CAudioEditor3Visualization::UpdateRegistry,
    &CAudioEditor3DXTransform::UpdateRegistry,
    &CAudioEditor3VSTTransform::UpdateRegistry,
};

// Registers the classes in that order (the first failure ends it); unregisters them in the
// reverse order, every one tried, the first failure returned.
HRESULT RegisterClasses(bool bRegister)
{
    HRESULT hr = S_OK;
    if (bRegister) {
        for (auto* script : kClassScripts) {
            hr = script(true);
            if (FAILED(hr)) break;
        }
        return hr;
    }
    for (size_t i = std::size(kClassScripts); i-- > 0;) {
        const HRESULT h = kClassScripts[i](false);
        if (SUCCEEDED(hr)) hr = h;
    }
    return hr;
}

}  // namespace

DECLARE_SERVER_EXPORTS((AtlServerInfo{
    kRgs_Wavepane, {{"APPID", kWavepaneAppId}}, {&TypeLib_WavepaneLib()}, &RegisterClasses}))
