// The effect buttons' pictures (22 x 22), drawn in-house: a small figure of what each effect does
// to a wave.
#pragma once

#include "chimesmith/effects/EffectCatalogue.h"

#include <QIcon>

namespace effects {

QIcon EffectIcon(TEffectId id);

}  // namespace effects
