// The MP3 settings object's properties by name, read and written through one table: the nineteen
// encoder values the registry keeps (under their value names) and the others the dialogs use.
// Flags read as set for any non-zero VARIANT_BOOL and are written as VARIANT_TRUE or VARIANT_FALSE.
#pragma once

#include <vector>

#include "interfaces/suite_files.h"
#include "platform/com/com.h"

struct TMp3Property {
    const char* name;
    HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*getLong)(LONG*) = nullptr;
    HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*putLong)(LONG) = nullptr;
    HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*getFlag)(VARIANT_BOOL*) = nullptr;
    HRESULT (STDMETHODCALLTYPE IAudioFormatMP3::*putFlag)(VARIANT_BOOL) = nullptr;

    // The value (a flag as -1 or 0); false when the getter failed.
    bool Read(IAudioFormatMP3* settings, LONG* value) const;
    void Write(IAudioFormatMP3* settings, LONG value) const;
};

// The nineteen encoder values of "MP3Options", in their order there.
const std::vector<TMp3Property>& Mp3EncoderProperties();
// Every property, presets first (a put of a preset fills the values that follow it).
const std::vector<TMp3Property>& Mp3AllProperties();
