// Markers in the view: range backgrounds, lines, handles and labels.
#include "wavepane/view/ViewDrawing.h"

void CAudioEditor3::DrawRangeMarkerBackgrounds(QPainter&) {}

void CAudioEditor3::DrawMarkers(QPainter&) {}
