// The time scale below the waveform area and the amplitude scale beside it: their steps, ticks,
// labels, grid lines and unit captions, and the text of clock-time labels.
#include "wavepane/view/ViewDrawing.h"

#include <QString>

#include <cmath>
#include <cstdio>

using namespace wavepane;
using namespace wavepane::view;

namespace {

constexpr double kMantissas[3] = {1, 2, 5};
constexpr char16_t kInfinity = u'\u221E';
constexpr const char16_t kPercentCaption[] = u"%";

bool Recording(const CAudioEditor3& e)
{
    return e.Status() == kStatusRecording || e.Status() == kStatusRecordingPaused;
}

QString Caption(const OLECHAR* text) { return QString::fromUtf16(text); }

// The view's length in seconds gives the decimals of the sample label.
int SampleLabelDecimals(double length)
{
    if (length > 120) return 0;
    if (length > 1) return 1;
    const double l = length > 0 ? std::log10(length) : -100;
    // Each tenfold shorter view adds a decimal: 0.5 s has a logarithm of -0.3 and gives 2, while
    // 0.05 s has -1.3 and gives 3. A length of a microsecond or less, including zero, falls
    // through to 0.
    for (int d = 2; d <= 7; ++d)
        if (l > -(d - 1)) return d;
    return 0;
}

// Decimals of clock-time labels from the step.
int StepDecimals(double step)
{
    const double l = step > 0 ? std::log10(step) : 0;
    // Finds the fewest decimals that still show the step: 0.5 needs 1, 0.05 needs 2, and steps of
    // 1 or more need none.
    for (int d = 0; d <= 6; ++d)
        if (l >= -d) return d;
    return 7;
}

void Text(QPainter& p, const CViewFont& font, uint32_t argb, const QRect& r, int flags, const QString& text)
{
    if (!font.Font()) return;
    p.setFont(*font.Font());
    p.setPen(QColor::fromRgba(argb));
    p.drawText(r, flags, text);
}

}  // namespace

// Rounds t to the nearest 1, 2 or 5 times a power of ten, measured on a logarithmic scale. For 30
// the distances are 0.48 to 10, 0.18 to 20 and 0.22 to 50, so the step is 20. The number of parts
// between two main ticks goes to minor, which may be null.
double wavepane::view::NiceStep(double t, int* minor, bool clockTime)
{
    // Written as a negation so that NaN is caught along with zero and negative values. The step 0
    // tells the callers that there is nothing to draw.
    if (!(t > 0)) {
        if (minor) *minor = 1;
        return 0;
    }
    const double u = std::log10(t);
    double k[3], err[3];
    for (int i = 0; i < 3; ++i) {
        const double x = u - std::log10(kMantissas[i]);
        k[i] = std::floor(x + 0.5);  // an exact half goes up
        err[i] = std::fabs(k[i] - x);
    }
    int m = 2;
    if (err[0] <= err[1] && err[0] <= err[2])
        m = 0;
    else if (err[1] <= err[2])
        m = 1;
    // A step of 2 splits into 2 parts and a step of 5 into 5, which keeps the minor ticks on round
    // values. A step of 1 splits into 5, or into halves for clock time.
    if (minor) *minor = m == 1 ? 2 : (m == 2 ? 5 : (clockTime ? 2 : 5));
    return kMantissas[m] * std::pow(10.0, k[m]);
}

// Rounds up to whole decibels: half of full scale is -6.02 and becomes -6. v must be above zero,
// since the logarithm has no finite value there.
int wavepane::view::DecibelLabel(double v, double G) { return int(std::ceil(20 * std::log10(v / G))); }

std::string CAudioEditor3::FormatTimeLabel(double x, int N) const
{
    N = std::clamp(N, 0, 7);
    char text[128];
    const CUndoRecord* r = CurrentRecord();
    const int64_t frame = FrameBytes(*this);
    // Up to three seconds of audio, or no record at all, is labelled in plain seconds without
    // minutes or hours.
    const bool shortDocument = !r || r->m_DataBytes <= uint64_t(3) * uint64_t(std::max<int64_t>(frame, 0)) *
                                                           uint64_t(std::max(m_SampleRate, 0));
    if (shortDocument) {
        std::snprintf(text, sizeof(text), "%.*f", N, x);
        return text;
    }
    const double scale = std::pow(10.0, N);
    int64_t h = int64_t(std::trunc(x / 3600));
    const double rest = x - 3600.0 * double(h);
    int64_t m = int64_t(std::trunc(rest / 60));
    const double s = rest - 60.0 * double(m);
    int64_t si = int64_t(std::trunc(s));
    int64_t f = int64_t(std::trunc(scale * (s - double(si)) + 0.5));
    // Rounding the fraction can fill a whole second, and the carry has to run on through minutes
    // and hours. With N = 2, 59.996 splits into 59 and a fraction of 100, which turns into 0:60
    // and then 1:00.00.
    if (f >= int64_t(scale)) {
        f = 0;
        ++si;
    }
    if (si >= 60) {
        si = 0;
        ++m;
    }
    if (m >= 60) {
        m = 0;
        ++h;
    }
    const long long H = h, M = m, S = si, F = f;
    if (h <= 0) {
        if (N == 0)
            std::snprintf(text, sizeof(text), "%lld:%.2lld", M, S);
        else
            std::snprintf(text, sizeof(text), "%lld:%.2lld.%.*lld", M, S, N, F);
    } else {
        if (N == 0)
            std::snprintf(text, sizeof(text), "%lld:%.2lld:%.2lld", H, M, S);
        else
            std::snprintf(text, sizeof(text), "%lld:%.2lld:%.2lld.%.*lld", H, M, S, N, F);
    }
    return text;
}

void CAudioEditor3::UpdateTimeScale()
{
    const CUndoRecord* r = CurrentRecord();
    const uint64_t bytes = r ? r->m_DataBytes : 0;
    // Without data the slider covers the full width. Otherwise its place and size are the view's
    // share of the document, with at least 3 pixels so that it stays visible at high zoom.
    if (bytes == 0) {
        m_SliderLeft = m_WaveLeft;
        m_SliderWidth = m_WaveWidth;
    } else {
        const int z = r->m_ZoomLevel;
        const double vs = double(r->m_ViewStart[z]), ve = double(r->m_ViewEnd[z]);
        m_SliderLeft = m_WaveLeft + int(std::lround(m_WaveWidth * vs / double(bytes)));
        m_SliderWidth = std::max(3, int(std::lround(m_WaveWidth * (ve - vs) / double(bytes))));
    }

    const ScaleSettings sx = ScaleX(*this);
    // The slider above is updated even when the scale is hidden; the ticks then keep their earlier
    // values.
    if (!sx.visible || m_ScaleXHeight <= 0 || (Recording(*this) && m_RecordDisplay == 3)) return;
    // These limits stay in use when there is no record or the view is empty, so the scale still
    // has a span to divide.
    double start = 0, end = 10;
    const int64_t frame = FrameBytes(*this);
    if (r && frame > 0) {
        const int z = r->m_ZoomLevel;
        const uint64_t fs = r->m_ViewStart[z] / uint64_t(frame), fe = r->m_ViewEnd[z] / uint64_t(frame);
        if (fs != fe) {
            start = double(fs);
            end = double(fe);
            // Type 2 turns frames into seconds, and type 3 goes on from seconds to units of
            // m_FrameRate. At 44100 samples per second, frame 88200 becomes 2, and with a rate of
            // 25 it becomes 50.
            if (sx.type == 2 || sx.type == 3) {
                const double rate = std::max(m_SampleRate, 1);
                start /= rate;
                end /= rate;
                if (sx.type == 3) {
                    start *= m_FrameRate;
                    end *= m_FrameRate;
                }
            }
        }
    }
    m_TimeViewStart = start;
    m_TimeViewEnd = end;

    // Stands in for the widest label when working out how many fit. Plain numbers are multiplied
    // first to leave spare room: with type 1, an end of 5000 is measured as 500000, six
    // characters.
    std::string sample;
    if (sx.type == 2)
        sample = FormatTimeLabel(end, SampleLabelDecimals(end - start));
    else
        sample = std::to_string(int64_t(std::trunc(end)) * (sx.type == 3 ? 10 : 100));
    const int c = std::max<int>(int(sample.size()), 1);
    const int cw = std::max(m_TimeFont ? m_TimeFont->CharWidth() : 8, 1);
    // Two characters of space are added to each label. At 800 pixels, 8 per character and six
    // characters, 100 / 8 gives 12 labels.
    const int n = std::max(m_WaveWidth / cw / (c + 2), 1);
    const double raw = (end - start) / n;
    const bool clock = sx.type == 2;
    double step;
    // Clock steps are chosen in whole seconds, minutes or hours, as a decimal step would miss the
    // round times. A raw step of 1000 s is 16 minutes, rounds to 20 and becomes 1200 s.
    if (clock && raw >= 1) {
        double unit = 1;
        if (std::trunc(raw / 3600) >= 1)
            unit = 3600;
        else if (std::trunc(raw / 60) >= 1)
            unit = 60;
        step = NiceStep(std::trunc(raw / unit), &m_TimeMinor, true) * unit;
    } else {
        step = NiceStep(raw, &m_TimeMinor, clock);
    }
    // These labels are whole numbers, so a step below 1 would repeat them. With a step of 1 there
    // is nothing left to subdivide.
    if ((sx.type == 1 || sx.type == 3) && step <= 1) {
        step = 1;
        m_TimeMinor = 1;
    }
    m_TimeStep = step;
    // The first tick is the multiple of the step at or before the view start: 100 for a start of
    // 130 and a step of 50. It may lie outside the view, but its minor ticks can still fall
    // inside.
    m_TimeFirstTick = step > 0 ? std::floor(start / step) * step : 0;
}

void CAudioEditor3::UpdateAmplitudeScale(int i)
{
    const ScaleSettings sy = ScaleY(*this);
    if (!sy.visible || m_ScaleYWidth <= 0 || i < 0 || i >= kMaxChannels) return;
    if (m_ViewType == 1) {
        // The spectrum view runs up to half the sample rate, the highest frequency that sampled
        // audio can hold.
        m_AmpRange = m_SampleRate / 2;
    } else {
        m_AmpRange = int64_t(std::trunc(double(AmplitudeFullScale(*this, sy.type)) * m_VerticalZoom / 100.0));
        if (m_AmpRange <= 0) m_AmpRange = 1;
    }
    const int hA = std::max(m_AmpFont ? m_AmpFont->Height() : 15, 1);
    // Allows 3.2 text heights per step, then scales by the channel's share of the height. A height
    // of 480 with 15-pixel text gives 10 steps, and a share of 0.5 leaves 5.
    int n = int(std::trunc(m_WaveHeight / (hA * 3.2)));
    if (VisibleChannelCount(*this) > 0) n = int(std::trunc(n * m_ChannelShare[i]));
    n = std::max(n, 1);
    const int64_t raw = m_AmpRange / n;
    int minor = 1;
    // A range of 32767 over 10 steps is 3276, which rounds to 5000. When the range is smaller than
    // the number of steps the result is 0, and DrawAmplitudeScale then draws no ticks for the
    // channel.
    m_AmpStep[i] = raw > 0 ? int64_t(NiceStep(double(raw), &minor, false)) : 0;
    m_AmpMinor[i] = std::max(minor, 1);
}

void CAudioEditor3::UpdateAmplitudeScales()
{
    if (!ScaleY(*this).visible || m_ScaleYWidth <= 0) return;
    for (int c = 0; c < DocumentChannels(*this); ++c)
        if (ChannelVisible(*this, c)) UpdateAmplitudeScale(c);
}

namespace wavepane::view {

void DrawTimeScale(CAudioEditor3& e, QPainter& p)
{
    const ScaleSettings sx = ScaleX(e);
    // Relies on UpdateTimeScale having set the view limits, step and first tick. A step of 0 means
    // there is no scale to draw.
    if (!sx.visible || e.TimeStep() == 0 || e.ScaleXHeight() <= 0 || !e.TimeFont()) return;
    const int W = LayoutWidth(e);
    const int B = e.WaveBottom(), L = e.WaveLeft();
    platform::ui::FillRect(p, 2, B + 3, W - 4, e.ScaleXHeight(), Color(e, &CAudioEditor3Colors::Values::Scales));
    const uint32_t fontColor = Color(e, &CAudioEditor3Colors::Values::Font);
    const int decimals = StepDecimals(e.TimeStep());
    const int smallest = AmplitudeScaleOnLeft(e) && ScaleY(e).visible ? 0 : 1;
    const double span = e.TimeViewEnd() - e.TimeViewStart();
    if (!(span > 0)) return;
    const int cw = e.TimeFont()->Height();
    const QPen gridPen = platform::ui::DashedPen(e.Pens().grid, 3, 3);
    bool longTick = true;
    // Bounded by the columns: no more ticks than the area has pixels.
    for (int64_t tickIndex = 0; tickIndex <= int64_t(e.WaveWidth()) + 2; ++tickIndex) {
        // Each tick is computed from its index rather than by adding the step repeatedly, so
        // rounding errors don't build up across the view.
        const double v = e.TimeFirstTick() + double(tickIndex) * e.TimeStep();
        if (v > e.TimeViewEnd()) break;
        const double exact = (v - e.TimeViewStart()) / span * e.WaveWidth();
        const int a = int(std::ceil(exact - 0.5));  // to nearest, an exact half down
        if (L + a >= e.WaveRight()) break;
        if (a >= 0) {
            // With five parts per step the main ticks alternate between long and short; otherwise
            // they are all long. The toggle counts only ticks inside the view, so the first one
            // shown is long.
            const int bottom = (e.TimeMinor() == 5 && !longTick) ? B + 7 : B + 9;
            Line(p, e.Pens().font, L + a, B + 3, L + a, bottom);
            longTick = !longTick;
        }
        if (a >= smallest) {
            const QString label = (sx.type == 2) ? QString::fromStdString(e.FormatTimeLabel(v, decimals))
                                                 : QString::number(qlonglong(std::trunc(v)));
            const int len = int(label.size());
            // Leaves out labels that would run over the right edge or into the space at the left
            // where the unit caption stands.
            if (cw / 2 + a < W - 3 && 4 * cw + 1 < L + a - cw / 2)
                Text(p, *e.TimeFont(), fontColor,
                     QRect(L + a - len * cw / 2 + 1, B + 10, len * cw, e.ScaleXHeight() - 6), Qt::AlignCenter, label);
        }
        if (sx.grid && e.ViewType() != 1 && a > 0) {
            p.setPen(gridPen);
            p.drawLine(L + a, e.WaveTop(), L + a, B + 1);
        }
        const int minor = std::max(e.TimeMinor(), 1);
        // Runs even for a main tick left of the view, since the parts after it may already be
        // visible.
        for (int k = 1; k < minor; ++k) {
            const double mv = v + k * e.TimeStep() / minor;
            const int col = int(std::trunc((mv - e.TimeViewStart()) / span * e.WaveWidth() + 0.5));
            if (col > 0 && L + col < e.WaveRight()) Line(p, e.Pens().font, L + col, B + 3, L + col, B + 5);
        }
    }
}

void DrawAmplitudeScale(CAudioEditor3& e, QPainter& p, const ChannelBand& band)
{
    const ScaleSettings sy = ScaleY(e);
    if (!sy.visible || e.ScaleYWidth() <= 0 || !e.AmpFont()) return;
    const bool left = sy.orientation == 2;
    const int colX = left ? e.WaveLeft() - e.ScaleYWidth() - 3 : e.WaveRight() + 3;
    const int i = band.channel;
    const int top = band.top, h = band.height;
    const bool spectrum = e.ViewType() == 1;
    // eh is the distance from the top of the band to the zero line. A waveform has zero in the
    // middle, while the spectrum has it at the bottom: a height of 101 gives 50 or 100.
    const int eh = spectrum ? 2 * (std::max(h, 0) / 2) : std::max(h, 0) / 2;
    const int x0 = left ? colX + e.ScaleYWidth() - 1 : colX;
    const int dir = left ? -6 : 6;
    const int hA = e.AmpFont()->Height();
    const int labelX = left ? colX + 1 : x0 + 9;
    const int labelW = e.ScaleYWidth() - 9;
    const int align = (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // The headroom extends the range beyond full scale: 1000 with a headroom of 0.25 gives 1250,
    // and offset maps that value to the whole of eh.
    const int64_t Z = int64_t(std::trunc((1 + e.Headroom()) * double(e.AmpRange())));
    if (Z <= 0) return;
    const uint32_t fontColor = Color(e, &CAudioEditor3Colors::Values::Font);
    const QPen gridPen = platform::ui::DashedPen(e.Pens().grid, 3, 3);
    auto offset = [&](double v) { return int(std::trunc(v / double(Z) * eh)); };
    auto labelFits = [&](int o) { return eh - 1 - hA / 4 - o > hA - e.StripHeight() - 5; };
    auto label = [&](int y, const QString& text, const CViewFont& font) {
        Text(p, font, fontColor, QRect(labelX, y - hA / 2, labelW, hA), align, text);
    };
    auto tick = [&](int y, int length) { Line(p, e.Pens().font, x0, y, x0 + (dir > 0 ? length : -length), y); };
    auto insideBand = [&](int y) { return y > top && y < top + h; };
    const int64_t s = e.AmpStep()[i];
    // Besides having nothing to draw, a step of 0 would keep the loops below from ending.
    if (s <= 0) return;

    if (spectrum || sy.type != 3) {
        const int minor = std::max(e.AmpMinor()[i], 1);
        // Waveform values are mirrored about the zero line, with the same unsigned number on both
        // sides. Zero is labelled once, and not at all in the spectrum view.
        for (int64_t v = 0; v <= Z; v += s) {
            const int o = offset(double(v));
            const QString text = QString::number(qlonglong(v));
            tick(top + eh - o, 6);
            if (!spectrum) tick(top + eh + o, 6);
            if (labelFits(o)) {
                if (!spectrum) {
                    label(top + eh - o, text, *e.AmpFont());
                    if (v != 0) label(top + eh + o, text, *e.AmpFont());
                } else if (v != 0) {
                    label(top + eh - o, text, *e.AmpFont());
                }
            }
            if (sy.grid && !spectrum) {
                p.setPen(gridPen);
                p.drawLine(e.WaveLeft(), top + eh - o, e.WaveRight(), top + eh - o);
                p.drawLine(e.WaveLeft(), top + eh + o, e.WaveRight(), top + eh + o);
            }
            // The parts after the last main tick can go past the range, so each one is tested
            // against the band.
            for (int k = 1; k < minor; ++k) {
                const int mo = offset(double(v) + double(k) * double(s) / minor);
                if (insideBand(top + eh - mo)) tick(top + eh - mo, 2);
                if (!spectrum && insideBand(top + eh + mo)) tick(top + eh + mo, 2);
            }
        }
        return;
    }

    // Decibels of full scale.
    const double G = double(AmplitudeFullScale(e, 3));
    double previous = 0;
    bool havePrevious = false;
    for (int64_t v = 0; v <= Z; v += s) {
        double L = 0;
        int64_t A = 0;
        QString text;
        const CViewFont* font = e.AmpFont().get();
        if (v > 0) {
            // The label is rounded to whole decibels first, and the tick then moves to the exact
            // place of that label. With G = 32768, the value 5000 is -16.33 dB, is labelled -16
            // and is drawn at 5193.
            L = DecibelLabel(double(v), G);
            A = int64_t(std::trunc(std::pow(10.0, L / 20) * G));
            text = QString::number(int(L));
        } else {
            text = QString(u'-') + QChar(kInfinity);
            if (e.InfinityFont()) font = e.InfinityFont().get();
        }
        const int o = offset(double(A));
        if (labelFits(o)) {
            tick(top + eh - o, 6);
            tick(top + eh + o, 6);
            label(top + eh - o, text, *font);
            label(top + eh + o, text, *font);
        }
        if (sy.grid) {
            p.setPen(gridPen);
            if (o <= eh) p.drawLine(e.WaveLeft(), top + eh - o, e.WaveRight(), top + eh - o);
            if (eh + o <= h) p.drawLine(e.WaveLeft(), top + eh + o, e.WaveRight(), top + eh + o);
        }
        // Adds a short tick for each whole decibel between two neighbouring labels: -16 and -10
        // get -15 to -11. The gap next to minus infinity has no finite start and is skipped, as is
        // the one that follows a label of 0.
        if (v > 0 && havePrevious && std::fabs(previous) > 0.01) {
            for (double M = std::min(previous, L) + 1; M < std::max(previous, L); ++M) {
                const int mo = offset(std::trunc(std::pow(10.0, M / 20) * G));
                if (insideBand(top + eh - mo)) tick(top + eh - mo, 2);
                if (insideBand(top + eh + mo)) tick(top + eh + mo, 2);
            }
        }
        if (v > 0) {
            previous = L;
            havePrevious = true;
        }
    }
}

void DrawUnitCaptions(CAudioEditor3& e, QPainter& p)
{
    const uint32_t fontColor = Color(e, &CAudioEditor3Colors::Values::Font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    const ScaleSettings sx = ScaleX(e), sy = ScaleY(e);
    // Unit labels: Hz, smpl, hms, frm, dB.
    if (sx.visible && e.TimeFont() && e.ScaleXHeight() > 0) {
        const int hT = e.TimeFont()->Height();
        // The type is the index of the caption, so one outside 1 to 3 takes the nearest.
        const int which = std::clamp(sx.type, 1, 3);
        Text(p, *e.TimeFont(), fontColor, QRect(0, e.WaveBottom() + 4 + e.ScaleXHeight() / 3, 3 * hT, hT), flags,
             Caption(e.UnitLabels()[which]));
    }
    if (sy.visible && e.AmpFont() && e.ScaleYWidth() > 0) {
        const int hA = e.AmpFont()->Height();
        QString text;
        // The view type comes first: the spectrum shows frequency whatever the scale's own type
        // is. Types other than 2 and 3 share the caption of plain sample values.
        if (e.ViewType() == 1)
            text = Caption(e.UnitLabels()[0]);
        else if (sy.type == 2)
            text = QString::fromUtf16(kPercentCaption);
        else if (sy.type == 3)
            text = Caption(e.UnitLabels()[4]);
        else
            text = Caption(e.UnitLabels()[1]);
        const int x = sy.orientation == 2 ? e.WaveLeft() - e.ScaleYWidth() - 2 : e.WaveRight() + 12;
        Text(p, *e.AmpFont(), fontColor, QRect(x, 0, 3 * hA, hA), flags, text);
    }
}

}  // namespace wavepane::view
