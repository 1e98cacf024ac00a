/*
 * Registers the MP3 format object; its property methods are in the header.
 */
#include "suite/files/AudioFormatMP3.h"

extern const char kRgs_AudioFormatMP3[];

OBJECT_ENTRY_AUTO(CLSID_AudioFormatMP3, CAudioFormatMP3)

HRESULT CAudioFormatMP3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioFormatMP3, bRegister); }
