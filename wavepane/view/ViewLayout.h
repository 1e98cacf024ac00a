// What the view's steps share: the layout size, frame bytes, the scales, the visible channel bands
// and the full-scale values. Window thread only.
#pragma once

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/view/AudioEditor3Colors.h"
#include "wavepane/view/AudioEditor3Scale.h"

#include <cstdint>

namespace wavepane::view {

inline int LayoutWidth(const CAudioEditor3& e) { return int(e.LayoutRect().right - e.LayoutRect().left); }
inline int LayoutHeight(const CAudioEditor3& e) { return int(e.LayoutRect().bottom - e.LayoutRect().top); }
inline int64_t FrameBytes(const CAudioEditor3& e) { return int64_t(e.SampleSize() / 8) * e.Channels(); }

// The document's channels, 0 .. 18.
inline int DocumentChannels(const CAudioEditor3& e) { return std::clamp(e.Channels(), 0, CAudioEditor3::kMaxChannels); }
inline bool ChannelVisible(const CAudioEditor3& e, int c)
{
    return e.ChannelsObject() && e.ChannelsObject()->m_VisibleFlags[c] != 0;
}
// The channel takes part in operations (or the document is mono).
inline bool ChannelInOperation(const CAudioEditor3& e, int c)
{
    return e.Channels() == 1 || (e.ChannelsObject() && e.ChannelsObject()->m_OperationFlags[c] != 0);
}
inline int VisibleChannelCount(const CAudioEditor3& e)
{
    int n = 0;
    for (int c = 0; c < DocumentChannels(e); ++c) n += ChannelVisible(e, c) ? 1 : 0;
    return n;
}
inline int ChannelHeight(const CAudioEditor3& e, int c)
{
    return e.ChannelsObject() ? e.ChannelsObject()->m_Heights[c] : 0;
}

// The settings of a scale, or the defaults when the object has gone.
struct ScaleSettings {
    int type = 1;
    bool visible = true;
    bool grid = true;
    int orientation = 1;
};
inline ScaleSettings ReadScale(const CAudioEditor3Scale* s)
{
    ScaleSettings r;
    if (!s) return r;
    r.type = s->m_Type;
    r.visible = s->m_Visible != 0;
    r.grid = s->m_Grid != 0;
    r.orientation = s->m_Orientation;
    return r;
}
inline ScaleSettings ScaleX(const CAudioEditor3& e) { return ReadScale(e.ScaleXObject()); }
inline ScaleSettings ScaleY(const CAudioEditor3& e) { return ReadScale(e.ScaleYObject()); }
// The amplitude scale stands on the left of the waveform area.
inline bool AmplitudeScaleOnLeft(const CAudioEditor3& e) { return ScaleY(e).orientation == 2; }

// A colour of the Colors sub-object (its default when the object has gone).
inline uint32_t Color(const CAudioEditor3& e, uint32_t CAudioEditor3Colors::Values::*field)
{
    static const CAudioEditor3Colors::Values kDefaults;
    return e.ColorsObject() ? e.ColorsObject()->m_Values.*field : kDefaults.*field;
}

// The amplitude scale's full-scale value: 2^(bits - 1) - 1 for sample values and decibels, 100
// for percent.
inline int64_t AmplitudeFullScale(const CAudioEditor3& e, int type)
{
    if (type == 2) return 100;
    return (int64_t(1) << (std::clamp(e.SampleSize(), 8, 32) - 1)) - 1;
}
// The peak tables' full scale: 24-bit samples are held in the top of 32 bits.
inline int64_t PeakFullScale(const CAudioEditor3& e)
{
    return e.SampleSize() >= 24 ? 2147483647 : (int64_t(1) << (std::clamp(e.SampleSize(), 8, 16) - 1)) - 1;
}

// One visible channel band: its channel, top and height (x is m_WaveLeft, width m_WaveWidth).
struct ChannelBand {
    int channel;
    int top;
    int height;
};
// The visible bands in channel order; returns their count.
int ChannelBands(const CAudioEditor3& e, ChannelBand (&bands)[CAudioEditor3::kMaxChannels]);

}  // namespace wavepane::view
