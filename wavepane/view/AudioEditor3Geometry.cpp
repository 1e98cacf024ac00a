// The view's geometry, channel layout, pens and fonts, and the view-range update every zoom,
// scroll and edit goes through.
#include "wavepane/view/ViewLayout.h"

#include "platform/ui/Drawing.h"
#include "platform/com/FontDisp.h"
#include "platform/ui/Window.h"
#include "wavepane/document/AudioEditor3Markers.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <string>

using namespace wavepane;
using namespace wavepane::view;

namespace {

constexpr const char kDefaultFace[] = "Arial";
constexpr double kScaleFontPoints = 8;
constexpr double kInfinityFontPoints = 10;
constexpr int kPlaceholderAmplitude = 80;
// A view longer than this many frames is drawn from the overview.
constexpr uint64_t kOverviewFrames = 3000000;

// Digits of a non-negative number.
int Digits(int64_t v) { return int(std::to_string(v).size()); }

// The window's logical DPI (96 when no screen reports one).
double LogicalDpi()
{
    // Both an absent application object and one without a GUI give null here and lead to the
    // fallback.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = app->primaryScreen()) return s->logicalDotsPerInchY();
    return 96.0;
}

// The font of a scale's font object: its logical height in pixels taken as points, as the
// control's drawing fonts are made; null when the object cannot be read.
std::unique_ptr<CViewFont> FontFromObject(IDispatch* font)
{
    FontValues d;
    if (!ReadFontValues(font, d)) return nullptr;
    // At 96 DPI a font of 8 points becomes round(10.67) = 11; a height that rounds to 0 is raised
    // to 1.
    const double height = std::round(d.points * LogicalDpi() / 72.0);
    return std::make_unique<CViewFont>(d.name.c_str(), height > 0 ? height : 1, d.weight > 500, d.italic, d.underline);
}

}  // namespace

namespace wavepane::view {

// Fills `bands` from the top with the visible channels only and returns how many there are;
// entries past that count are left untouched.
int ChannelBands(const CAudioEditor3& e, ChannelBand (&bands)[CAudioEditor3::kMaxChannels])
{
    int n = 0;
    int y = e.WaveTop() + e.EdgeBand();
    const int channels = DocumentChannels(e);
    // The last visible channel has to be known first, because its band is placed from the bottom
    // up. With two channels sharing 301 pixels each gets 150, and the spare pixel widens the gap
    // above the last band.
    int last = -1;
    for (int c = 0; c < channels; ++c)
        if (ChannelVisible(e, c)) last = c;
    for (int c = 0; c < channels; ++c) {
        if (!ChannelVisible(e, c)) continue;
        const int h = ChannelHeight(e, c);
        // The last band ends at the bottom edge band, which absorbs the rounding.
        bands[n++] = {c, c == last ? e.WaveBottom() - e.EdgeBand() - h : y, h};
        y += h + e.ChannelsInterval();
    }
    return n;
}

}  // namespace wavepane::view

// Lays out the whole window: the scales' sizes first, then the wave area they leave, then the
// channel heights and scale marks that depend on that area. Returns 0 when there is no window or
// no room, with the old layout kept.
int CAudioEditor3::UpdateFonts()
{
    const int W = LayoutWidth(*this), H = LayoutHeight(*this);
    // Both sides must have room (with only one of them every call would rebuild for nothing).
    if (!m_pWindow || W < 2 || H < 2) return 0;
    // Made only when missing, so fonts set by ApplyScaleSettings survive a new layout.
    if (!m_TimeFont) m_TimeFont = std::make_unique<CViewFont>(kDefaultFace, kScaleFontPoints);
    if (!m_AmpFont) m_AmpFont = std::make_unique<CViewFont>(kDefaultFace, kScaleFontPoints);
    if (!m_InfinityFont) m_InfinityFont = std::make_unique<CViewFont>(kDefaultFace, kInfinityFontPoints);
    const ScaleSettings sx = ScaleX(*this), sy = ScaleY(*this);

    m_WaveLeft = m_WaveTop = 0;
    m_WaveRight = W;
    m_WaveBottom = H;
    m_StripHeight = m_EdgeBand = std::max(8, H / 80);

    m_ScaleYWidth = 0;
    if (sy.visible) {
        int chars = 0;
        if (m_ViewType == 1)
            chars = Digits(m_SampleRate);
        else if (sy.type == 3 || sy.type == 2)
            chars = 4;  // "1000", "norm"
        else
            chars = Digits(AmplitudeFullScale(*this, 1));
        // Room for the longest label and one more character: in the spectrum view at 44100 Hz that
        // is 6 character widths plus 2 pixels, and 20 more for 8-bit samples.
        m_ScaleYWidth = (chars + 1) * m_AmpFont->CharWidth() + 2 + (m_SampleSize == 8 ? 20 : 0);
    }
    m_ScaleXHeight = sx.visible ? 2 * m_TimeFont->Height() + 2 : 0;
    // A scale gives way when the wave area would get too small: a window 240 wide with a scale of
    // 54 leaves 179, under 180, so the scale is dropped. The time scale does the same below 60
    // pixels of height.
    if (W - m_ScaleYWidth - 7 < 180) m_ScaleYWidth = 0;
    if (H - m_ScaleXHeight - 5 < 60) m_ScaleXHeight = 0;

    m_WaveTop = m_StripHeight + 5;
    m_WaveBottom = std::max(0, H - m_ScaleXHeight - 5);
    // Orientation 2 puts the amplitude scale on the left, any other value on the right.
    if (sy.orientation == 2) {
        m_WaveLeft = m_ScaleYWidth + 5;
        m_WaveRight = W - 2;
        // Without a scale the margin shrinks from 5 to 3 pixels. The width of -2 keeps the sums
        // above true: -2 + 5 = 3 on the left, and W + 2 - 5 = W - 3 on the right.
        if (m_ScaleYWidth < 1) {
            m_WaveLeft -= 2;
            m_ScaleYWidth = -2;
        }
    } else {
        m_WaveLeft = 2;
        m_WaveRight = std::max(0, W - m_ScaleYWidth - 5);
        if (m_ScaleYWidth < 1) {
            m_WaveRight += 2;
            m_ScaleYWidth = -2;
        }
    }
    m_WaveWidth = std::max(0, m_WaveRight - m_WaveLeft);
    m_WaveHeight = std::max(0, m_WaveBottom - m_WaveTop);
    // The opening placeholder: one entry per column of the area.
    m_PlaceholderWave.assign(size_t(m_WaveWidth) + 1, 0);
    // Twenty equal humps up to 80 high, the sign being removed from ten sine periods. The loop
    // includes the right edge, hence the extra entry, and the width test avoids a division by
    // zero.
    for (int i = 0; i <= m_WaveWidth && m_WaveWidth > 0; ++i)
        m_PlaceholderWave[size_t(i)] =
            std::abs(int(std::trunc(kPlaceholderAmplitude * std::sin(20 * M_PI * i / m_WaveWidth))));

    // Needs the wave height and edge band set above.
    LayoutChannelHeights();
    UpdateTimeScale();
    UpdateAmplitudeScales();
    return 1;
}

// Gives every visible channel an equal share and hidden ones 0, discarding any shares set before.
void CAudioEditor3::LayoutChannels()
{
    std::fill(std::begin(m_ChannelShare), std::end(m_ChannelShare), 0.0);
    if (m_ChannelsObj) std::fill(std::begin(m_ChannelsObj->m_Heights), std::end(m_ChannelsObj->m_Heights), 0);
    const int visible = VisibleChannelCount(*this);
    if (visible == 0) return;
    for (int c = 0; c < DocumentChannels(*this); ++c)
        if (ChannelVisible(*this, c)) m_ChannelShare[c] = 1.0 / visible;
    // This call and LayoutChannelHeights can call each other, but not endlessly: the shares just
    // set match the visible channels, so the check there passes.
    LayoutChannelHeights();
}

void CAudioEditor3::LayoutChannelHeights()
{
    if (m_WaveHeight < 2 || !m_ChannelsObj) return;
    const int visible = VisibleChannelCount(*this);
    // Shares that no longer fit the visible channels (a new channel count) start equal again.
    for (int c = 0; c < kMaxChannels; ++c) {
        const bool shown = c < DocumentChannels(*this) && ChannelVisible(*this, c);
        // The rule is that a channel has a share above 0 exactly when it is shown.
        if (shown != (m_ChannelShare[c] > 0)) {
            LayoutChannels();
            return;
        }
    }
    // What is left for the bands: a height of 400 with edge bands of 8, two channels and an
    // interval of 4 gives 400 - 16 - 4 = 380, or 190 for each equal share.
    m_ChannelSpace = m_WaveHeight - 2 * m_EdgeBand - std::max(visible - 1, 0) * m_ChannelsInterval;
    for (int c = 0; c < DocumentChannels(*this); ++c)
        if (ChannelVisible(*this, c)) m_ChannelsObj->m_Heights[c] = int(std::trunc(m_ChannelSpace * m_ChannelShare[c]));
}

void CAudioEditor3::VisibleChannelsChanged(bool countChanged)
{
    LayoutChannels();
    // Runs after the shares are renewed, as it works out the heights from them.
    if (countChanged) UpdateFonts();
    UpdateScales();
}

// Copies the colours into the pens, so a changed colour shows in what they draw only after this
// call. The shadow and window pens come from the system colours instead.
void CAudioEditor3::ApplyColors()
{
    using platform::ui::GetSysColor;
    using platform::ui::OleColorToArgb;
    m_Pens.scales = Color(*this, &CAudioEditor3Colors::Values::Scales);
    m_Pens.font = Color(*this, &CAudioEditor3Colors::Values::Font);
    m_Pens.digital = Color(*this, &CAudioEditor3Colors::Values::DigitalWaveform);
    m_Pens.analog = Color(*this, &CAudioEditor3Colors::Values::AnalogWaveform);
    m_Pens.centerLine = Color(*this, &CAudioEditor3Colors::Values::CenterLine);
    m_Pens.grid = Color(*this, &CAudioEditor3Colors::Values::Grid);
    m_Pens.envelope = Color(*this, &CAudioEditor3Colors::Values::EnvelopeBorder);
    m_Pens.unselected = Color(*this, &CAudioEditor3Colors::Values::UnSelectedChannel);
    m_Pens.shadow = OleColorToArgb(GetSysColor(platform::ui::COLOR_BTNSHADOW));
    m_Pens.window = OleColorToArgb(GetSysColor(platform::ui::COLOR_WINDOW));
    m_Pens.black = 0xFF000000;
    UpdateScales();
}

void CAudioEditor3::ApplyScaleSettings()
{
    if (!m_pWindow) return;
    for (auto [scale, font] : {std::pair{m_ScaleXObj, &m_TimeFont}, std::pair{m_ScaleYObj, &m_AmpFont}}) {
        if (!scale) continue;
        // A font object that cannot be read leaves the present font in place.
        if (auto made = FontFromObject(scale->m_pFont)) *font = std::move(made);
        scale->m_Type = std::clamp<LONG>(scale->m_Type, 1, 3);
    }
    // The new fonts can change the width of the wave area, so the layout must come before the view
    // range, whose peaks are built for that width.
    UpdateFonts();
    if (CUndoRecord* r = CurrentRecord()) SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
    UpdateScales();
}

// Stores the range for the current zoom level and rebuilds what is drawn from it. Returns 0 only
// when that build fails; without a record or a wave area there is nothing to build and it returns
// 1.
int CAudioEditor3::SetViewRange(uint64_t start, uint64_t end)
{
    CUndoRecord* r = CurrentRecord();
    if (!r) return 1;
    // Whole frames, so that every channel is read in its place.
    const uint64_t frame = uint64_t(std::max<int64_t>(FrameBytes(*this), 1));
    // Both ends are rounded down: with 4-byte frames 1003 to 2002 becomes 1000 to 2000. An empty
    // or reversed range becomes one frame long.
    start -= start % frame;
    end -= end % frame;
    if (end <= start) end = start + frame;
    const int z = r->m_ZoomLevel;
    r->m_ViewStart[z] = start;
    r->m_ViewEnd[z] = end;
    if (m_WaveWidth <= 0) return 1;

    // Bytes of one channel per pixel column, which picks the smoothing: the closer the zoom, the
    // higher the level. In a stereo view 1000 pixels wide, 10000 bytes give 5 and level 1, while
    // 176400 bytes give 88.2 and level 0, no smoothing.
    const double q = double(end - start) / m_WaveWidth / std::max(m_Channels, 1);
    const double limit = m_SampleRate >= 23001 ? 40 : (m_SampleRate > 7999 ? 25 : 12);
    if (q > 0.3 && q < limit)
        m_SmoothingLevel = 1;
    else if (q > 0.1 && q <= 0.3)
        m_SmoothingLevel = 2;
    else if (q > 0.02 && q <= 0.1)
        m_SmoothingLevel = 3;
    else if (q > 0 && q <= 0.02)
        m_SmoothingLevel = 4;
    else
        m_SmoothingLevel = 0;

    // The drag mode is off while the view is rebuilt and has to be put back before the failure
    // return below.
    const int dragMode = m_DragMode;
    m_DragMode = 0;
    UpdateTimeScale();
    int built = 1;
    const bool waveform = m_ViewType == 0 || m_ViewType == 2;
    const uint64_t frames = (end - start) / frame;
    if (waveform && m_OverviewActive && frames > kOverviewFrames && r->m_DataBytes > 0) {
        // Overview entries per data byte. With 100000 entries for 40000000 bytes, the range
        // 4000000 to 20000000 maps to entries 10000 to 50000; rounding outwards keeps both ends
        // covered.
        const double n = double(m_OverviewCount) / double(r->m_DataBytes);
        const uint64_t first = uint64_t(std::max(0.0, std::floor(double(start) * n)));
        const uint64_t last = std::min(uint64_t(std::ceil(double(end) * n)), m_OverviewCount);
        // With fewer entries than pixel columns the overview is too coarse, and the peaks are
        // built from the range itself.
        if (last > first && last - first >= uint64_t(m_WaveWidth))
            built = BuildPeaksFromOverview(first, last);
        else
            built = BuildPeakTable(start, end);
    } else if (waveform) {
        built = BuildPeakTable(start, end);
    } else {
        built = BuildSpectrum();
    }
    m_DragMode = dragMode;
    // The new range stays stored, but the selection pixels are not updated and no position event
    // is fired from here.
    if (!built) return 0;
    if (m_SmoothingLevel != 0 && waveform) SmoothPeaks();
    UpdateDisplayRange();
    return 1;
}

// Turns the selection into pixels clipped to the view, then redraws and fires ChangePosition, even
// without a record.
void CAudioEditor3::UpdateDisplayRange()
{
    if (CUndoRecord* r = CurrentRecord()) {
        const int z = r->m_ZoomLevel;
        const uint64_t vs = r->m_ViewStart[z], ve = r->m_ViewEnd[z], ss = r->m_SelStart[z], se = r->m_SelEnd[z];
        // The ends are compared as positions, since PositionToPixel clamps and would hide that one
        // lies outside.
        m_SelStartX = ss >= vs ? PositionToPixel(ss) : 0;
        m_SelEndX = se <= ve ? PositionToPixel(se) : m_WaveWidth;
        // A selection wholly outside the view collapses to nothing at pixel 0.
        if (se < vs || ss > ve) m_SelStartX = m_SelEndX = 0;
        m_SelStartX = std::clamp(m_SelStartX, 0, std::max(m_WaveWidth, 0));
        m_SelEndX = std::clamp(m_SelEndX, 0, std::max(m_WaveWidth, 0));
        if (m_SelEndX < m_SelStartX) m_SelStartX = 0;
    }
    RedrawCursorAndSelection();
    Fire_ChangePosition();
}

// With `flag` set the view is rebuilt as well; with 0 only the selection and cursor are brought up
// to date.
void CAudioEditor3::ApplyPositionChange(int flag)
{
    CUndoRecord* r = CurrentRecord();
    if (flag && r) {
        SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
        InvalidateView();
    }
    UpdateDisplayRange();
}

// Rounds to the nearest column and clamps to the wave area: in a view of 0 to 4000 that is 1000
// pixels wide, position 1001 gives 250, and 9000 gives 1000.
int CAudioEditor3::PositionToPixel(uint64_t pos) const
{
    const CUndoRecord* r = CurrentRecord();
    if (!r) return 0;
    const int z = r->m_ZoomLevel;
    const double v0 = double(r->m_ViewStart[z]), len = double(r->m_ViewEnd[z]) - v0;
    const double x = len != 0 ? std::trunc((double(pos) - v0) / len * m_WaveWidth + 0.5) : 0.0;
    return int(std::clamp(x, 0.0, double(std::max(m_WaveWidth, 0))));
}

int64_t CAudioEditor3::PixelToPosition(int x) const
{
    const CUndoRecord* r = CurrentRecord();
    if (!r) return 0;
    const int z = r->m_ZoomLevel;
    const int64_t v0 = int64_t(r->m_ViewStart[z]), v1 = int64_t(r->m_ViewEnd[z]);
    // The edges return the view's exact ends, free of rounding.
    if (x == m_WaveWidth) return v1;
    if (x == 0 || m_WaveWidth <= 0) return v0;
    const int64_t bpf = std::max<int64_t>(FrameBytes(*this), 1);
    // The span is widened by one frame before scaling, and the result is cut down to a whole
    // frame: in a view of 0 to 4000 with 4-byte frames and 1000 pixels, x = 250 gives 4004 * 0.25
    // + 0.5, cut to 1001 and then to 1000.
    const int64_t pos = int64_t(std::trunc(double(v1 - v0 + bpf) * (double(x) / m_WaveWidth) + double(v0) + 0.5));
    return pos / bpf * bpf;
}
