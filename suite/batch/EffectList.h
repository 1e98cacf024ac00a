// The batch's effect list read from its XML text: the effects in order, each with its parameters.
#pragma once

#include <string>
#include <vector>

namespace suitebatch {

struct EffectParam {
    std::string name;  // a property of the effect's class
    double value = 0;  // booleans as -1 (true) and 0
    bool boolean = false;
};

struct EffectSpec {
    std::string name;  // "Amplify"
    std::string progId;  // "Sonoforge.AudioAmplify3"
    std::vector<EffectParam> params;
    // Fade only: its gains at the start and the end of the run, and the run's length in ms.
    bool fade = false;
    double fadeLeft = 100, fadeRight = 100, fadeDuration = 0;
};

// Reads the list; false (with `why`) for malformed XML, a structure other than
// <effects><effect name><param name value/>..., an effect that is not allowed, or a value that is
// not a number. The effects' own checks of the values come later.
bool ParseEffectList(const std::string& xml, std::vector<EffectSpec>& out, std::string* why);

}  // namespace suitebatch
