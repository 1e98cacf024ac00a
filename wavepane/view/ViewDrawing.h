// The drawing steps of the view's layers, each into the painter of the layer being built.
#pragma once

#include "wavepane/view/ViewLayout.h"

#include <QPainter>

namespace wavepane::view {

// Frame layer.
void DrawBorder(CAudioEditor3& e, QPainter& p);
// Scale layer.
void DrawAmplitudeScale(CAudioEditor3& e, QPainter& p, const ChannelBand& band);
// Wave layer.
void DrawTimeScale(CAudioEditor3& e, QPainter& p);
void DrawStripAndEdgeBands(CAudioEditor3& e, QPainter& p);
void DrawBoundaryLines(CAudioEditor3& e, QPainter& p, const ChannelBand& band);
void DrawChannelContents(CAudioEditor3& e, QPainter& p, const ChannelBand& band, int spectrumRow);
void DrawUnitCaptions(CAudioEditor3& e, QPainter& p);
void DrawChannelIcons(CAudioEditor3& e, QPainter& p);
// The paint's own layer.
void DrawCursorAndSelection(CAudioEditor3& e, QPainter& p);

// The 32 x 32 icon of a speaker position (one bit of a channel mask), or null for positions
// without one.
const QImage* SpeakerIcon(int speaker);

// A horizontal or vertical 1-pixel line, both ends included.
inline void Line(QPainter& p, uint32_t argb, int x1, int y1, int x2, int y2);

// A filled triangle in a colour, its corners' x limited to the waveform area.
void FillTriangle(CAudioEditor3& e, QPainter& p, QPoint a, QPoint b, QPoint c, uint32_t argb);

// The nice step of a raw step t > 0 (1, 2 or 5 x 10^k) and its minor divisions (mantissa 1
// gives 5, or 2 on the clock-time scale). A raw step that is not positive gives 0.
double NiceStep(double t, int* minor, bool clockTime);

// The label of amplitude v on the decibel scale of full scale G: ceil(20 log10(v / G)).
int DecibelLabel(double v, double G);

}  // namespace wavepane::view

#include "platform/ui/Drawing.h"

inline void wavepane::view::Line(QPainter& p, uint32_t argb, int x1, int y1, int x2, int y2)
{
    platform::ui::DrawAxisLine(p, argb, x1, y1, x2, y2);
}
