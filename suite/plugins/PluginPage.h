// The page of a plug-in: one slider per control, applied as it moves; Cancel puts the values
// back. Shown modally when the process has a Qt application; false otherwise.
#pragma once

#include "suite/plugins/LadspaCatalog.h"

#include <string>
#include <vector>

namespace suiteplugins {

// `values` follows the sliders; returns true when the page was shown (OK or Cancel).
bool ShowPluginPage(const std::string& caption, const std::vector<ControlPort>& controls, std::vector<float>& values);

}  // namespace suiteplugins
