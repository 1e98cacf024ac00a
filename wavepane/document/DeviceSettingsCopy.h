// The settings of one side's sound devices from another control's Device sub-object: the
// device's own values, then, device by device, its level ranges and every mixer line's settings;
// both ends are left on the source's current device and line.
#pragma once

#include "interfaces/wavepane.h"

namespace wavepane {

void CopyDeviceSettings(IAudioEditor3Device* from, IAudioEditor3Device* to);
void CopyLineSettings(IAudioEditor3DeviceLine* from, IAudioEditor3DeviceLine* to);

}  // namespace wavepane
