// Failure codes of the sound-card components (FACILITY_ITF), each published with its text.
#pragma once

#include "platform/com/types.h"

namespace suitedevices {

constexpr HRESULT E_DEVICE_NONE = static_cast<HRESULT>(0x80040500);  // no device to open
constexpr HRESULT E_DEVICE_FORMAT = static_cast<HRESULT>(0x80040501);  // the device refuses the format
constexpr HRESULT E_DEVICE_OPEN = static_cast<HRESULT>(0x80040502);  // the device failed to open or start
constexpr HRESULT E_DEVICE_NOT_OPEN = static_cast<HRESULT>(0x80040503);  // a block for a closed device
constexpr HRESULT E_DEVICE_BAD_BLOCK = static_cast<HRESULT>(0x80040504);  // not a PCM block
constexpr HRESULT E_DEVICE_CONVERSION = static_cast<HRESULT>(0x80040505);  // a block that cannot be converted
constexpr HRESULT E_DEVICE_MIXER = static_cast<HRESULT>(0x80040506);  // the mixer refused a setting

constexpr const char* kTextNoDevice = "No sound device is available.";
constexpr const char* kTextNotOpen = "The sound device is not open.";
constexpr const char* kTextMixerRefused = "The sound card's mixer refused the setting.";

}  // namespace suitedevices
