// The spectrum view.
#include "wavepane/view/ViewLayout.h"

int CAudioEditor3::BuildSpectrum() { return 1; }
