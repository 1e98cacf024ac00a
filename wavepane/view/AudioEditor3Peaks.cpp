// The peak tables of the view (from the temporary file or from the overview), the curve through
// them when zoomed in, and the whole-document overview.
#include "wavepane/view/ViewLayout.h"

#include "sonoforge/dsp/Spline.h"
#include "wavepane/document/AudioTempFile.h"
#include "wavepane/view/OverviewBuilder.h"

#include <cmath>
#include <memory>
#include <new>

using namespace wavepane;
using namespace wavepane::view;

namespace {

// The entries per column grow with the document: 7,000,000 frames give ceil(7 / 3) = 3 entries per
// column, while a document of up to 3,000,000 frames gives 1 and gets no overview.
constexpr uint64_t kOverviewFrames = 3000000;
// At most about this many frames of a column (or an overview entry) are examined.
constexpr int64_t kFramesPerColumn = 500;

// Adds every step-th frame of a block to the peak table.
template <int Bits>
void AddBlock(CPeakTable& t, const uint8_t* data, int64_t bytes, int64_t pos, int channels, int64_t step, double scale,
              int columns)
{
    constexpr int kBytes = Bits / 8;
    const int64_t samples = bytes / kBytes;
    // Only whole frames are taken; a cut-off frame at the end of the block is dropped. The
    // stepping starts again at the first frame of each block.
    for (int64_t f = 0; f * channels <= samples - channels; f += step) {
        const int64_t offset = f * channels * kBytes;
        // The position is counted in bytes from the start of the view and rounded to the nearest
        // column. With 400 bytes across 100 columns the scale is 0.25, so byte 6 gives 1.5 and
        // lands in column 2.
        const double at = std::trunc(double(pos + offset) * scale + 0.5);
        const int c = int(std::clamp(at, 0.0, double(columns - 1)));
        const uint8_t* p = data + offset;
        for (int ch = 0; ch < channels; ++ch) t.AddSample(ch, c, PcmSample<Bits>(p + ch * kBytes));
        t.MarkFilled(c);
    }
}

// The quadratic through three points at x.
double Quadratic(const double* x, const double* y, double at)
{
    const double l0 = (at - x[1]) * (at - x[2]) / ((x[0] - x[1]) * (x[0] - x[2]));
    const double l1 = (at - x[0]) * (at - x[2]) / ((x[1] - x[0]) * (x[1] - x[2]));
    const double l2 = (at - x[0]) * (at - x[1]) / ((x[2] - x[0]) * (x[2] - x[1]));
    return y[0] * l0 + y[1] * l1 + y[2] * l2;
}

int32_t Clamped(double v, double lo, double hi) { return int32_t(std::trunc(std::clamp(v, lo, hi))); }

}  // namespace

// Returns 0 with the table untouched when there is no record or frame size, or when the file can't
// be opened or positioned. A failed buffer allocation also gives 0, but after the reset. The range
// read comes from the record's current zoom level; start and end only set the sampling step.
int CAudioEditor3::BuildPeakTable(uint64_t start, uint64_t end)
{
    CUndoRecord* r = CurrentRecord();
    if (!r) return 0;
    const int64_t bpf = FrameBytes(*this), bps = m_SampleSize / 8;
    if (bpf <= 0) return 0;
    CAudioTempFile file;
    if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return 0;
    const int z = r->m_ZoomLevel;
    const uint64_t vs = r->m_ViewStart[z], ve = r->m_ViewEnd[z];
    if (!file.Seek(vs)) return 0;
    const int W = m_WaveWidth;
    m_PeakTable.Reset(m_Channels, W + 1);
    // The view end is the start of the last frame shown, so one frame is added. That frame lands
    // in column W, which is why the table has W + 1 columns.
    const int64_t len = int64_t(ve) - int64_t(vs) + bpf;
    if (vs == ve || len <= 0 || W <= 0) return 1;
    const int64_t block = std::min<int64_t>(int64_t(std::max(m_SampleRate, 1)) * bpf, len);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(block)]());
    if (!buffer) return 0;
    const double scale = double(W) / double(ve - vs);
    // 10,000,000 frames of 4 bytes over 1000 columns are 40,000 bytes per column, and 40,000 /
    // 2000 makes every 20th frame count. Below 500 frames per column the division gives 0, which
    // becomes 1.
    int64_t step = ((int64_t(end) - int64_t(start) + bpf) / W) / (bpf * kFramesPerColumn);
    if (step <= 0) step = 1;
    for (int64_t pos = 0; pos < len;) {
        const int n = file.Read(buffer.get(), uint64_t(std::min(block, len - pos)));
        if (n <= 0) break;
        switch (bps) {
        case 1: AddBlock<8>(m_PeakTable, buffer.get(), n, pos, m_Channels, step, scale, W + 1); break;
        case 2: AddBlock<16>(m_PeakTable, buffer.get(), n, pos, m_Channels, step, scale, W + 1); break;
        case 3: AddBlock<24>(m_PeakTable, buffer.get(), n, pos, m_Channels, step, scale, W + 1); break;
        default: AddBlock<32>(m_PeakTable, buffer.get(), n, pos, m_Channels, step, scale, W + 1); break;
        }
        pos += n;
    }
    return 1;
}

int CAudioEditor3::BuildPeaksFromOverview(uint64_t first, uint64_t last)
{
    if (last <= first) return 1;
    const int W = m_WaveWidth;
    m_PeakTable.Reset(m_Channels, W + 1);
    if (W <= 0) return 1;
    // Only the entries that exist: the tables may end before the count when the data did.
    const uint64_t end = std::min<uint64_t>(last, m_OverviewFilled.size());
    // The scale uses the requested count, not the clipped one, so missing entries leave columns on
    // the right unfilled instead of stretching the rest. With 4000 entries over 1000 columns,
    // entries 0 to 3 merge into column 0.
    const double perEntry = double(W) / double(last - first);
    const int channels = std::min(m_Channels, kMaxChannels);
    for (uint64_t j = first; j < end; ++j) {
        if (!m_OverviewFilled[j]) continue;
        const int c = int(std::clamp(std::trunc(perEntry * double(j - first)), 0.0, double(W)));
        for (int ch = 0; ch < channels; ++ch) m_PeakTable.MergeRange(ch, c, m_OverviewMin[ch][j], m_OverviewMax[ch][j]);
        m_PeakTable.MarkFilled(c);
    }
    return 1;
}

void CAudioEditor3::SmoothPeaks()
{
    const int columns = m_PeakTable.Columns();
    const double G = double(PeakFullScale(*this));
    std::vector<double> x, y;
    x.reserve(size_t(columns));
    y.reserve(size_t(columns));
    for (int ch = 0; ch < m_PeakTable.Channels(); ++ch) {
        x.clear();
        y.clear();
        for (int c = 0; c < columns; ++c) {
            if (!m_PeakTable.Filled(c)) continue;
            const int32_t hi = m_PeakTable.Max(ch, c), lo = m_PeakTable.Min(ch, c);
            x.push_back(c);
            // The peak farther from zero stands for the column: 300 and -500 give -500, and a tie
            // takes the maximum.
            y.push_back(std::fabs(double(hi)) >= std::fabs(double(lo)) ? hi : lo);
        }
        const int n = int(x.size());
        // Each parabola through three neighbouring points fills just the gap between its first
        // two, and the next one takes over from there. Fewer than three points give no curve at
        // all.
        if (m_SmoothingMode == 1 || n < 4) {
            for (int i = 1; i + 1 < n; ++i)
                for (int k = int(x[size_t(i - 1)]); k <= int(x[size_t(i)]); ++k)
                    m_PeakTable.SetCurve(ch, k,
                                         Clamped(Quadratic(&x[size_t(i - 1)], &y[size_t(i - 1)], k), 1 - G, G - 1));
        } else {
            CSpline spline(CSpline::kNaturalCubic);
            if (spline.Build(x.data(), y.data(), n - 1))
                for (int k = 0; k <= int(x[size_t(n - 2)]); ++k)
                    m_PeakTable.SetCurve(ch, k, Clamped(spline.Value(double(k)), -G, G));
        }
        // The tail after the second-to-last point, limited to the sample range.
        if (n >= 3)
            for (int k = int(x[size_t(n - 2)]); k < columns; ++k)
                m_PeakTable.SetCurve(ch, k, Clamped(Quadratic(&x[size_t(n - 3)], &y[size_t(n - 3)], k), -G, G));
    }
}

void CAudioEditor3::BuildOverviewPeaks()
{
    CUndoRecord* r = CurrentRecord();
    if (!r) return;
    m_Status = kStatusBuildingOverview;
    const int base = m_ProgressScale >= 100 ? 0 : m_ProgressScale;
    const int64_t bpf = FrameBytes(*this);
    const uint64_t bytes = r->m_DataBytes;
    uint64_t factor = bpf > 0 ? uint64_t(std::ceil(double(bytes) / double(bpf) / double(kOverviewFrames))) : 1;
    if (m_WaveWidth < 1) factor = 1;
    // A zero frame size or width also ends up here, so the divisions below have nonzero divisors.
    if (factor <= 1) {
        FreeOverview();
        m_Status = 0;
        return;
    }
    const uint64_t needed = uint64_t(m_WaveWidth) * factor;
    // An active overview that already has more entries keeps its count, so a narrower view doesn't
    // make it coarser.
    if (!m_OverviewActive || needed >= m_OverviewCount) m_OverviewCount = needed;
    m_OverviewActive = true;
    m_OverviewPercent = 0;
    const uint64_t perEntry = (bytes + uint64_t(bpf)) / m_OverviewCount;
    const uint64_t step = std::max<uint64_t>(perEntry / (uint64_t(bpf) * kFramesPerColumn), 1);
    COverviewBuilder builder(m_OverviewMin, m_OverviewMax, m_OverviewFilled);
    builder.Start(m_Channels, m_SampleSize, m_OverviewCount, double(m_OverviewCount) / double(bytes), step);

    CAudioTempFile file;
    if (file.Open(r->m_FileName, CAudioTempFile::kRead)) {
        const uint64_t block = std::min<uint64_t>(uint64_t(std::max(m_SampleRate, 1)) * uint64_t(bpf) * 10, bytes);
        std::unique_ptr<uint8_t[]> buffer(block ? new (std::nothrow) uint8_t[block]() : nullptr);
        for (uint64_t pos = 0; buffer && pos < bytes;) {
            const int n = file.Read(buffer.get(), std::min(block, bytes - pos));
            if (n <= 0) break;
            builder.Add(buffer.get(), uint64_t(n), pos);
            pos += uint64_t(n);
            const double fraction = std::min(double(pos) / double(bytes), 1.0);
            // Progress runs from base to 100: with base 40, half the data reports 70.
            Fire_BlockOperation(SHORT(std::trunc(fraction * (100 - base) + base)));
        }
        file.Close();
    }
    m_Status = 0;
    Fire_EndOperation();
}
