// The effect catalogue: for each effect identifier its dialog, texts, parameter panel, presets
// profile, help page and transform call, and for each panel its parameters in stored order with
// their controls, ranges, defaults and units. Plain data; the dialogs and the presets store are
// built from it.
#pragma once

#include "interfaces/wavepane.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The effect identifier carried by the main window's effect buttons and menus.
using TEffectId = int;

namespace effects {

enum class TEffectDialog { Parametric, Simple };

// What holds a parameter: a slider with its numeric edit, the DC-bias check box, or one of the
// radio groups (FFT size, pass-filter kind, shelf-filter kind).
enum class TParamControl { Slider, DcBiasCheck, FftSize, PassKind, ShelfKind };

struct TEffectParam {
    TParamControl control;
    const char* slider;  // slider name (tb...), or the first radio button / the check box
    const char* edit;  // numeric edit name (txt...); null for the others
    const char* caption;  // caption label beside the control; null when it has none
    int minimum, maximum, defaultValue;
    const char* unit;  // unit label; null when it has none
    bool live;  // a slider change reaches a running preview
};

struct TEffectPanel {
    const char* name;  // pnlAmplify ...
    std::span<const TEffectParam> params;
};

struct TEffectInfo {
    TEffectId id;
    TEffectDialog dialog;
    int titleText;  // text number of the dialog that shows it
    int descriptionText;  // the first description (the low-pass or low-shelf one for the filters)
    int panel;  // index into Panels(), -1 for the simple effects
    const char* profile;  // presets profile name, null for the simple effects
    const char* helpPage;
};

constexpr int kPanelCount = 15;
constexpr int kProfileCount = 18;
constexpr int kMaxParams = 6;

// The 15 panels in panel order (pnlAmplify ... pnlPeakEQ).
std::span<const TEffectPanel> Panels();
// The entry of an identifier, or null outside the catalogue.
const TEffectInfo* FindEffect(TEffectId id);
// The 18 profile names in profile order (Amplify ... PeakEQ) and their effect identifiers.
const char* ProfileName(int profileIndex);
TEffectId ProfileEffect(int profileIndex);
// The profile index of an identifier, or -1 for the simple effects and identifiers outside it.
int ProfileIndex(TEffectId id);
// The parameters of an identifier (empty for the simple effects and those outside the catalogue).
std::span<const TEffectParam> EffectParams(TEffectId id);
// The default values of an identifier in stored order.
std::vector<int> DefaultValues(TEffectId id);
// Values fitted to the catalogue: a value outside its range is clamped, an FFT size that is not
// one of 64, 256, 1024, 4096 becomes 64. Missing values are not added.
void ClampToRanges(TEffectId id, std::vector<int>& values);

// The Amplify argument: 10^(dB / 20) × 100 percent, computed in double and narrowed.
float AmplifyPercent(int decibels);
// Calls the transform method of `id` with `values` in stored order through the interface's own
// entries. S_FALSE when the identifier (or its filter kind) calls nothing or too few values are
// given; otherwise the method's result.
HRESULT CallTransform(IAudioEditor3Transform* transform, TEffectId id, std::span<const int> values);

}  // namespace effects
