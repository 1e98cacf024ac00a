/*
 * Copies settings from one device component to another by stepping both through the same numbers.
 * The interfaces act on a selected item, so put_Num must go to both sides before any value is read
 * or written. Copying is best effort: a value that cannot be read is skipped, the target keeps its
 * own, and nothing is reported to the caller.
 */
#include "wavepane/document/DeviceSettingsCopy.h"

namespace wavepane {

void CopyLineSettings(IAudioEditor3DeviceLine* from, IAudioEditor3DeviceLine* to)
{
    if (!from || !to) return;
    LONG current = 0, count = 0;
    from->get_Num(&current);
    from->get_Count(&count);
    // The components number a device's lines from 0.
    for (LONG line = 0; line < count; ++line) {
        from->put_Num(line);
        to->put_Num(line);
        LONG v = 0;
        if (SUCCEEDED(from->get_Volume(&v))) to->put_Volume(v);
        v = 0;
        if (SUCCEEDED(from->get_VolumeBalance(&v))) to->put_VolumeBalance(v);
        VARIANT_BOOL select = 0;
        if (SUCCEEDED(from->get_Select(&select))) to->put_Select(select);
        LONG advanced = 0;
        // Stays 0 when the call fails, so the loop is then skipped.
        from->get_AdvancedCount(&advanced);
        for (LONG k = 0; k < advanced; ++k) {
            CComVariant value;
            if (SUCCEEDED(from->get_AdvancedValue(k, &value))) to->put_AdvancedValue(k, value);
        }
    }
    // Both sides end on the line the source had selected; the target's earlier selection is not
    // kept.
    if (count > 0) {
        from->put_Num(current);
        to->put_Num(current);
    }
}

void CopyDeviceSettings(IAudioEditor3Device* from, IAudioEditor3Device* to)
{
    if (!from || !to) return;
    LONG v = 0;
    if (SUCCEEDED(from->get_BufferSize(&v))) to->put_BufferSize(v);
    if (SUCCEEDED(from->get_BufferCount(&v))) to->put_BufferCount(v);
    if (SUCCEEDED(from->get_TimerInterval(&v))) to->put_TimerInterval(v);
    // Fetched once and used for all devices, which relies on the line objects following the device
    // selected in the loop. If either is missing, CopyLineSettings returns at once.
    CComPtr<IAudioEditor3DeviceLine> fromLines, toLines;
    from->get_DeviceLines(&fromLines);
    to->get_DeviceLines(&toLines);
    LONG current = 0, count = 0;
    from->get_Num(&current);
    from->get_Count(&count);
    // The components number their devices from 1.
    for (LONG device = 1; device <= count; ++device) {
        from->put_Num(device);
        to->put_Num(device);
        v = 0;
        if (SUCCEEDED(from->get_LevelDynamicRange(&v))) to->put_LevelDynamicRange(v);
        v = 0;
        if (SUCCEEDED(from->get_LevelTimeRange(&v))) to->put_LevelTimeRange(v);
        CopyLineSettings(fromLines, toLines);
    }
    if (count > 0) {
        from->put_Num(current);
        to->put_Num(current);
    }
}

}  // namespace wavepane
