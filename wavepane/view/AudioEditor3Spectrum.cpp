// The spectrum view: for every column of the view a short-time power spectrum of each channel
// (sin^2 window, Hartley transform), drawn bottom-up in the spectral picture (channels in the
// operations) and the dark one (the others) through an HLS colour ramp.
#include "wavepane/view/ViewLayout.h"

#include "sonoforge/dsp/FastHartleyTransform.h"
#include "wavepane/document/AudioTempFile.h"
#include "platform/ui/Drawing.h"

#include <QImage>

#include <cmath>
#include <cstring>

using namespace wavepane;
using namespace wavepane::view;

namespace {

// Levels become an index of 0 to 99 into this ramp, so RenderSpectrumBitmap has to clamp them
// before the lookup.
constexpr int kRampColours = 100;
// Hue, luminance and saturation share this scale. The 46 and 23 in the hue code are about a third
// and a sixth of it, so they have to change with it.
constexpr uint16_t kHlsMax = 140;
// Stored by BuildSpectrum for a bin without power. Rendering takes off another 20 and clamps, so
// such a bin starts at ramp index 0.
constexpr int32_t kSilentLevel = -20;

// One sample scaled to the 16-bit range.
float SpectrumSample(const uint8_t* p, int bits)
{
    // 8-bit PCM is unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    switch (bits) {
    case 8: return float((int(p[0]) - 128) * 256);
    case 16: return float(PcmSample<16>(p));
    case 24: return float(double(PcmSample<24>(p)) / 65536.0);
    default: return float(double(PcmSample<32>(p)) / 65536.0);
    }
}

// One colour component from the low value p, the high value q and a hue: rising below 23, q up to
// 69, falling up to 92, p above. The 11 rounds the division: p = 0, q = 140, h = 11 gives 1551 /
// 23 = 67.
uint16_t HueComponent(uint16_t p, uint16_t q, uint16_t h)
{
    if (h > kHlsMax) h = uint16_t(h - kHlsMax);
    const int P = p, Q = q, Hh = h;
    if (Hh < 23) return uint16_t(P + ((Q - P) * Hh + 11) / 23);
    if (Hh < 70) return q;
    if (Hh > 92) return p;
    return uint16_t(P + ((Q - P) * (93 - Hh) + 11) / 23);
}

}  // namespace

// The first component goes to the low byte, which is the red-first order of an OLE colour;
// OleColorToArgb turns it round for the picture.
uint32_t CAudioEditor3::HlsToColor(uint16_t h, uint16_t l, uint16_t s)
{
    // Without saturation the hue has no effect and the result is grey: l = 70 gives 127 in each
    // byte.
    if (s == 0) {
        const uint32_t c = uint32_t(l * 255 / kHlsMax) % 256;
        return c | c << 8 | c << 16;
    }
    const int L = l, S = s;
    // m2 is the high and m1 the low component value, placed evenly around L. L = 70 with S = 140
    // gives m2 = 140 and m1 = 0.
    const int m2 = L <= 70 ? (L * (kHlsMax + S) + 70) / kHlsMax : L + S - (L * S + 70) / kHlsMax;
    const int m1 = 2 * L - m2;
    auto component = [&](int hue) {
        const int c = HueComponent(uint16_t(m1), uint16_t(m2), uint16_t(hue));
        return uint32_t((c * 255 + 70) / kHlsMax) % 256;
    };
    // h - 46 may be negative. For h = 10 the cast turns -36 into 65500, HueComponent takes off 140
    // once and the rest is still above 92, so it returns p, just as for the wrapped hue 104.
    return component(h + 46) | component(h) << 8 | component(h - 46) << 16;
}

STDMETHODIMP CAudioEditor3::put_SpectralResolution(LONG r)
{
    return ComBoundary([&] {
        // 0 gives 4, 1 to 5 give 16 .. 4096; below 0 counts as 1 (16), above 5 as 5.
        if (r < 0) r = 1;
        if (r > 5) r = 5;
        const int N = int(std::trunc(16 * std::pow(4.0, r - 1)));
        if (N == m_FftSize) return S_OK;
        m_FftSize = N;
        // The stored columns are laid out with a stride of N / 2 + 1, so they can't be read with
        // the new size. The count of 0 keeps RenderSpectrumBitmap from drawing until a build fills
        // them again.
        for (auto& c : m_SpectrumColumns) c.clear();
        m_SpectrumColumnCount = 0;
        std::fill(std::begin(m_SpectrumWindow), std::end(m_SpectrumWindow), 0.0f);
        for (int j = 0; j < N; ++j) {
            // Dividing by N, not N - 1, makes the window periodic: for N = 16 it is 0 at j = 0,
            // 0.5 at 4, 1 at 8, and not 0 at 15.
            const double w = std::sin(M_PI * j / N);
            m_SpectrumWindow[j] = float(w * w);
        }
        ApplyScaleSettings();
        return S_OK;
    });
}

namespace {

// Levels of one transformed column: bins 0 .. N / 2 - 1 (the last value stays as it is).
void StoreLevels(const float* H, int N, int32_t* levels, int32_t silent)
{
    for (int k = 0; k < N / 2; ++k) {
        // The Hartley transform splits the energy of bin k between H[k] and H[N - k]. Bin 0 has no
        // partner, and H[N] would lie past the array.
        const double a = H[k], b = k == 0 ? 0.0 : double(H[N - k]);
        const double power = (k == 0 ? a * a : a * a + b * b) * 2.0 / N;
        // Decibels, truncated toward zero: a power of 0.5 gives -3. Zero power has no logarithm,
        // so it takes the caller's silent level.
        levels[k] = power > 0 ? int32_t(std::trunc(10 * std::log10(power))) : silent;
    }
}

}  // namespace

// Returns 0 when there is no record or its file can't be opened, is empty or can't be positioned;
// 1 otherwise, also when the view has nothing to draw.
int CAudioEditor3::BuildSpectrum()
{
    CUndoRecord* r = CurrentRecord();
    if (!r) return 0;
    CAudioTempFile file;
    if (!file.Open(r->m_FileName, CAudioTempFile::kRead) || file.m_DataSize == 0) return 0;
    const int z = r->m_ZoomLevel;
    const int64_t V0 = int64_t(r->m_ViewStart[z]), V1 = int64_t(r->m_ViewEnd[z]);
    if (!file.Seek(uint64_t(V0))) return 0;
    const int64_t bps = m_SampleSize / 8, bpf = FrameBytes(*this), len = V1 - V0 + bpf;
    const int W = m_WaveWidth, N = m_FftSize, channels = DocumentChannels(*this);
    if (V0 == V1 || len <= 0 || W <= 0 || bpf <= 0) return 1;
    const size_t stride = size_t(N / 2 + 1);
    // Starting from 0 matters: columns left out by a break in the loop below keep this level and
    // draw as ramp index 0.
    for (int c = 0; c < channels; ++c) m_SpectrumColumns[c].assign(size_t(W) * stride, 0);
    m_SpectrumColumnCount = W;
    std::vector<float> input(static_cast<size_t>(N));
    std::vector<uint8_t> buffer(size_t(N) * size_t(bpf));
    for (int x = 0; x < W; ++x) {
        // Centres the window on the column by going back N / 2 frames: 2048 bytes for 16-bit
        // stereo with N = 1024. Near the document's start the position is held at 0, so those
        // windows begin at the first frame instead.
        int64_t pos = V0 - bps * (N / 2) * channels + int64_t(x) * len / W;
        pos = std::max<int64_t>(pos, 0);
        // Down to a whole frame; otherwise the channel offsets below would hit another channel or
        // the middle of a sample.
        pos -= pos % bpf;
        if (!file.Seek(uint64_t(pos))) break;
        const int n = file.Read(buffer.data(), buffer.size());
        if (n <= 0) break;
        // A short read (the document's end): the rest is silence.
        std::fill(buffer.begin() + n, buffer.end(), m_SampleSize == 8 ? 128 : 0);
        for (int c = 0; c < channels; ++c) {
            for (int j = 0; j < N; ++j)
                input[size_t(j)] =
                    SpectrumSample(&buffer[size_t(j * bpf + c * bps)], m_SampleSize) * m_SpectrumWindow[j];
            // Works in place: StoreLevels reads the transform from the same array, which the next
            // channel then refills.
            FastHartleyTransform(input.data(), N);
            StoreLevels(input.data(), N, &m_SpectrumColumns[c][size_t(x) * stride], kSilentLevel);
        }
    }
    RenderSpectrumBitmap();
    return 1;
}

// Takes a byte array holding a wave format (18 bytes plus cbSize) followed by PCM. Unusable input
// leaves the columns as they are, and the result is 1 on every path.
int CAudioEditor3::BuildRecordSpectrum(SAFEARRAY* array)
{
    if (!array || !array->pvData) return 1;
    const size_t bytes = size_t(SafeArrayElementCount(array));
    const BYTE* data = static_cast<const BYTE*>(array->pvData);
    WAVEFORMATEX wf{};
    // The size check also keeps the unsigned subtraction for S from wrapping around.
    if (!ReadWaveFormatEx(data, bytes, &wf) || bytes < 18u + wf.cbSize) return 1;
    const int bits = wf.wBitsPerSample, channels = std::clamp<int>(wf.nChannels, 1, kMaxChannels);
    const int bps = bits / 8;
    if (bps < 1 || bps > 4) return 1;
    const BYTE* pcm = data + 18 + wf.cbSize;
    const int64_t S = int64_t((bytes - 18 - wf.cbSize) / size_t(bps));  // samples of all channels
    const int W = m_WaveWidth, N = m_FftSize;
    if (W <= 0) return 1;
    const size_t stride = size_t(N / 2 + 1);
    for (int c = 0; c < channels; ++c) m_SpectrumColumns[c].assign(size_t(W) * stride, 0);
    m_SpectrumColumnCount = W;
    std::vector<float> input(static_cast<size_t>(N));
    for (int x = 0; x < W; ++x) {
        // Counts samples, not bytes. MulDiv multiplies in 64 bits but takes 32-bit arguments,
        // hence the cap on S. With S = 8000, W = 400, N = 256 and stereo, column 100 starts at
        // 2000 - 256 = 1744.
        int64_t h = int64_t(MulDiv(x, int(std::min<int64_t>(S, INT32_MAX)), W)) - int64_t(N / 2) * channels;
        h = std::max<int64_t>(h, 0);
        h -= h % channels;
        for (int c = 0; c < channels; ++c) {
            // Frames past the end of the recent audio count as silence.
            for (int j = 0; j < N; ++j) {
                const int64_t at = h + int64_t(j) * channels + c;
                input[size_t(j)] = at < S ? SpectrumSample(pcm + at * bps, bits) * m_SpectrumWindow[j] : 0.0f;
            }
            FastHartleyTransform(input.data(), N);
            StoreLevels(input.data(), N, &m_SpectrumColumns[c][size_t(x) * stride], 0);
        }
    }
    RenderSpectrumBitmap();
    return 1;
}

void CAudioEditor3::RenderSpectrumBitmap()
{
    // The view may have another width than at the last build, so only columns that exist in both
    // are drawn.
    const int W = std::min(m_WaveWidth, m_SpectrumColumnCount), N = m_FftSize;
    if (W <= 0) return;
    int total = 0;
    for (int c = 0; c < DocumentChannels(*this); ++c)
        if (ChannelVisible(*this, c)) total += std::max(ChannelHeight(*this, c), 0);
    if (total <= 0) return;
    // The pictures are as large as the view; a host's picture is used while it is large enough.
    auto ensure = [&](std::unique_ptr<QImage>& image, bool& host) {
        // An own picture must match the size exactly, while a host's may be larger. Replacing
        // either one makes it the control's own.
        if (image && image->width() >= W && image->height() >= total &&
            (host || (image->width() == W && image->height() == total)))
            return;
        image = std::make_unique<QImage>(W, total, QImage::Format_ARGB32_Premultiplied);
        image->fill(0xFF000000);
        host = false;
    };
    ensure(m_SpectrumBitmap, m_HostSpectralBitmap);
    ensure(m_DarkSpectrumBitmap, m_HostDarkBitmap);
    if (m_SpectrumBitmap->isNull() || m_DarkSpectrumBitmap->isNull()) return;

    const LONG lo = m_ColorsObj ? m_ColorsObj->m_Values.SpectralLow : 35,
               hi = m_ColorsObj ? m_ColorsObj->m_Values.SpectralHigh : 135;
    uint32_t bright[kRampColours], dark[kRampColours];
    for (int i = 0; i < kRampColours; ++i) {
        // With the defaults 35 and 135 the hue runs from 135 at index 0 down to 36 at index 99.
        const uint16_t hue = uint16_t(int(std::trunc(lo + 100 - i * (hi - lo) / 100.0)));
        bright[i] = platform::ui::OleColorToArgb(HlsToColor(hue, uint16_t(std::trunc(1.5 * i + 10)), kHlsMax));
        dark[i] = platform::ui::OleColorToArgb(HlsToColor(hue, uint16_t(i / 2), kHlsMax));
    }
    const size_t stride = size_t(N / 2 + 1);
    auto* brightPixels = reinterpret_cast<uint32_t*>(m_SpectrumBitmap->bits());
    auto* darkPixels = reinterpret_cast<uint32_t*>(m_DarkSpectrumBitmap->bits());
    const size_t brightStride = size_t(m_SpectrumBitmap->bytesPerLine()) / 4,
                 darkStride = size_t(m_DarkSpectrumBitmap->bytesPerLine()) / 4;
    int y0 = 0;
    for (int c = 0; c < DocumentChannels(*this); ++c) {
        if (!ChannelVisible(*this, c)) continue;
        const int Hc = std::max(ChannelHeight(*this, c), 0);
        // Pixel rows per bin: 25 for a height of 200 with N = 16, but only 0.39 with N = 1024.
        const double bc = double(Hc) * 2 / N;
        const std::vector<int32_t>& levels = m_SpectrumColumns[c];
        // A channel without levels for this size still takes up its height, so the channels below
        // it stay in place.
        if (levels.size() < size_t(W) * stride || bc <= 0) {
            y0 += Hc;
            continue;
        }
        for (int x = 0; x < W; ++x) {
            const int32_t* L = &levels[size_t(x) * stride];
            for (int k = 0; k < N / 2; ++k) {
                // Level change per row toward the next bin, which blends tall bins smoothly; the
                // last bin stays flat.
                const double slope = k + 1 < N / 2 ? (L[k + 1] - L[k]) / bc : 0.0;
                // Runs at least once even when bc is below 1, so several bins can land on one row
                // and the highest of them wins.
                for (int v = 0; v < bc; ++v) {
                    int row = Hc - int(std::trunc(k * bc + v));
                    if (row < 0) row = 0;
                    // Offset 0 maps to row Hc, which already belongs to the next channel or lies
                    // below the picture.
                    if (row >= Hc) continue;
                    // Level 20 and below gives index 0, 119 and above gives 99. The bright index
                    // is rounded, the dark one truncated.
                    const int ib = std::clamp(int(std::trunc(L[k] - 20 + v * slope + 0.5)), 0, kRampColours - 1);
                    const int id = std::clamp(int(std::trunc(L[k] - 20 + v * slope)), 0, kRampColours - 1);
                    brightPixels[size_t(y0 + row) * brightStride + size_t(x)] = bright[ib];
                    darkPixels[size_t(y0 + row) * darkStride + size_t(x)] = dark[id];
                }
            }
        }
        y0 += Hc;
    }
}
