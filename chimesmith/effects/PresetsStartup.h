// The presets part of the main window's start: open the presets file (a damaged one is moved
// aside and the user told), bind the effect dialog to it, and then, while the import is pending,
// convert the older registry presets, now that every profile of the catalogue exists.
#pragma once

#include "chimesmith/effects/TfrmEffectForm.h"

#include <array>

namespace effects {

class TPresetsDocument;

// The help folder of the effect pages.
extern const char* const kEffectsHelpFolder;

void StartEffectPresets(TPresetsDocument& document, TfrmEffectForm& form,
                        const std::array<TPresetMenu, kProfileCount>& menus, bool importPending);

}  // namespace effects
