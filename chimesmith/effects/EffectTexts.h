// The built-in English texts of the effect dialogs, indexed by text number.
#pragma once

#include <span>

namespace effects {

std::span<const char* const> EffectFormEnglish();  // TfrmEffectForm: IDS_0 .. IDS_51
std::span<const char* const> SimpleEffectEnglish();  // TfrmSimpleEffectForm: IDS_0 .. IDS_6
std::span<const char* const> NewPresetEnglish();  // TfrmNewPreset: IDS_0 .. IDS_4

}  // namespace effects
