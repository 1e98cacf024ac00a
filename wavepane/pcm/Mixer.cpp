/*
 * Maps PCM from one speaker layout to another through a gain matrix indexed by output and input
 * speaker, with optional delays, reverberation and a derived LFE channel. Setup turns the two
 * layouts into the matrix and empties the stream state, so it has to follow a layout change. Mix
 * refreshes stale room values, sends differing layouts through MixLayouts and equal ones past the
 * matrix and its gains, and applies delays last. The result may be the input pointer itself, so a
 * caller must compare the two before releasing anything.
 */
#include "wavepane/pcm/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wavepane/pcm/SampleIo.h"

namespace PCM_CODEC {

namespace {

// Level factors: 0.7071 is -3 dB, 1.4142 is +3 dB, 1.2589 is +2 dB and 1.1220 is +1 dB; k05610 is
// half of the last.
constexpr double k7071 = 0.7071067811865476;
constexpr double k14142 = 1.4142135623730951;
const double k12589 = std::pow(10.0, 2.0 / 20.0);
const double k11220 = std::pow(10.0, 1.0 / 20.0);
const double k05610 = k11220 / 2.0;

bool Has(uint32_t mask, int s) { return (mask >> s) & 1u; }

// dB per speaker for FL, FR, FC, LFE, BL, BR, BC, SL, SR.
const int kLevelSpeakers[9] = {CMixer::FL, CMixer::FR, CMixer::FC, CMixer::LFE, CMixer::BL,
                               CMixer::BR, CMixer::BC, CMixer::SL, CMixer::SR};
const double kLevelPresets[13][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},      {2, 2, 4, -10, 0, 0, 0, 0, 0},   {-1, -1, -1, -6, 6, 6, 6, 4, 4},
    {-3, -3, -1, -6, 6, 6, 6, 4, 4},  {-3, -3, -2, -6, 8, 8, 8, 4, 4}, {-3, -3, 1, -8, 3, 3, 3, 3, 3},
    {-3, -3, -3, -8, 3, 3, 3, 3, 3},  {-3, -3, -3, -8, 5, 5, 5, 5, 5}, {-3, -3, -3, -8, 7, 7, 7, 7, 7},
    {0, 0, 0, -4, 2, 2, 2, 2, 2},     {0, 0, 0, 0, 3, 3, 3, 2, 2},     {-1, -1, -1, 5, 2, 2, 2, 2, 2},
    {-1, -1, -1, -15, 3, 3, 3, 2, 2},
};

// Milliseconds for BL, BR, BC, SL, SR.
const int kDelaySpeakers[5] = {CMixer::BL, CMixer::BR, CMixer::BC, CMixer::SL, CMixer::SR};
const double kDelayPresets[3][5] = {{10, 10, 5, 5, 5}, {20, 20, 10, 10, 10}, {40, 40, 25, 25, 25}};

// Speaker place in a room 200 units wide and deep, centred on the origin, with y growing towards
// the front; ComputeRoom stretches x by the room ratio.
struct Point {
    int speaker;
    double x, y;
};
const Point kRoom[] = {{CMixer::FL, -100, 100}, {CMixer::FR, 100, 100},  {CMixer::FC, 0, 100},
                       {CMixer::LFE, 50, 100},  {CMixer::BL, -50, -100}, {CMixer::BR, 50, -100},
                       {CMixer::BC, 0, -100},   {CMixer::SL, -100, 0},   {CMixer::SR, 100, 0}};

}  // namespace

CMixer::CMixer()
{
    for (int s = 0; s < kSpeakers; ++s) {
        m_LevelGain[s] = 1.0;
        m_RoomGain[s] = 1.0;
    }
    SetInputLayout(3, 2);
    SetOutputLayout(3, 2);
    Setup(44100);
}

CMixer::~CMixer() = default;

void CMixer::MakeLayout(Layout& l, uint32_t mask, int channels)
{
    l = Layout{};
    l.mask = mask;
    int n = 0;
    for (int s = 0; s < kSpeakers; ++s) {
        l.present[s] = Has(mask, s);
        if (l.present[s]) l.speakers[n++] = s;
    }
    // Zero channels means one per mask bit. A count above the bits leaves the extra channels at
    // speaker -1, which the mixing loops skip: mask 3 with 4 channels gives 0, 1, -1, -1.
    l.channels = std::clamp(channels != 0 ? channels : n, 0, kSpeakers);
    for (int j = n; j < kSpeakers; ++j) l.speakers[j] = -1;
}

void CMixer::SetInputLayout(uint32_t mask, int channels) { MakeLayout(m_In, mask, channels); }

void CMixer::SetOutputLayout(uint32_t mask, int channels)
{
    MakeLayout(m_Out, mask, channels);
    if (m_DelayEnabled) m_RoomDirty = true;
}

void CMixer::SetDbGainPreset(int n)
{
    n = std::clamp(n, 0, 12);
    // Decibels to linear: +4 dB becomes 1.585 and -10 dB becomes 0.316.
    for (int i = 0; i < 9; ++i) m_LevelGain[kLevelSpeakers[i]] = std::pow(10.0, kLevelPresets[n][i] / 20.0);
}

void CMixer::SetDelayPreset(int n)
{
    n = std::clamp(n, 1, 3);
    for (int s = 0; s < kSpeakers; ++s)
        if (s != FLC && s != FRC) m_PresetDelay[s] = 0;
    for (int i = 0; i < 5; ++i) {
        m_PresetDelay[kDelaySpeakers[i]] = kDelayPresets[n - 1][i];
        m_LargestDelay = std::max(m_LargestDelay, kDelayPresets[n - 1][i]);
    }
    // The next Mix recomputes the room, which also switches the delays on if a total is not zero.
    m_RoomDirty = true;
}

void CMixer::SetReverbPreset(int n)
{
    if (n < 0) return;
    for (auto& r : m_Reverb)
        if (r) r->SetPreset(n);
    m_ReverbPreset = n;
}

void CMixer::Setup(int rate)
{
    for (int s = 0; s < kSpeakers; ++s) {
        std::vector<int32_t>().swap(m_DelayLine[s]);
        std::vector<double>().swap(m_InPlane[s]);
        std::vector<double>().swap(m_OutPlane[s]);
        m_Reverb[s].reset();
    }
    std::vector<double>().swap(m_LfeSource);
    std::vector<double>().swap(m_LfeOutput);
    m_Tail.clear();
    m_Rate = rate;
    std::memset(m_Matrix, 0, sizeof(m_Matrix));
    m_Lfe.Prepare(static_cast<float>(rate * 0.5));
    // The lines were just emptied while m_DelaySamples keeps its counts; the flag makes
    // ApplyDelays fill the lines with silence again.
    if (m_DelayEnabled) m_DelayLinesDirty = true;
    if (BuildMatrix(m_In.mask, m_Out.mask)) return;

    // Nothing routed: spread every input evenly over every output.
    const int n = m_In.channels;
    if (n <= 0) return;
    for (int k = 0; k < m_Out.channels; ++k) {
        const int o = m_Out.speakers[k];
        if (o < 0) continue;
        bool oIsInput = false;
        for (int j = 0; j < n; ++j) {
            const int i = m_In.speakers[j];
            if (i < 0) continue;
            m_Matrix[o][i] = 1.0 / n;
            oIsInput |= i == o;
        }
        // An output fed by its own input favours it by 0.3, taken from the others in equal parts:
        // with two inputs 0.5 and 0.5 become 0.8 and 0.2.
        if (oIsInput) {
            m_Matrix[o][o] += 0.3;
            if (n > 1)
                for (int j = 0; j < n; ++j) {
                    const int i = m_In.speakers[j];
                    if (i >= 0 && i != o) m_Matrix[o][i] -= 0.3 / (n - 1);
                }
        }
        // Brings the row sum back to 1. A lone input at 1.3 returns to 1.0; with three channels of
        // which one has no speaker, the other two hold 1/3 each and are raised by 1/6 to 0.5.
        double sum = 0;
        int nonZero = 0;
        for (int i = 0; i < kSpeakers; ++i) {
            sum += m_Matrix[o][i];
            nonZero += m_Matrix[o][i] != 0;
        }
        if (nonZero > 0)
            for (int i = 0; i < kSpeakers; ++i)
                if (m_Matrix[o][i] > 0) m_Matrix[o][i] -= (sum - 1.0) / nonZero;
    }
    for (auto& row : m_Matrix)
        for (double& v : row) v = std::trunc(v * 100.0 + 0.5) / 100.0;
}

// Fills speakers that the input lacks with plain copies of the fronts. A lone FL goes out at full
// level; a pair is summed at 0.7071 each for FC and BC, and copied side by side to BL, BR, SL and
// SR. False means nothing was added, and BuildMatrix then turns to its rules.
bool CMixer::UpmixAsIs(uint32_t in, uint32_t out)
{
    if (!Has(in, FL)) return false;
    auto& m = m_Matrix;
    const bool pair = Has(in, FR);
    bool routed = false;
    if (Has(out, FC) && !Has(in, FC)) {
        m[FC][FL] = pair ? k7071 : 1.0;
        if (pair) m[FC][FR] = k7071;
        routed = true;
    }
    if (Has(out, BC) && !Has(in, BC)) {
        m[BC][FL] = pair ? k7071 : 1.0;
        if (pair) m[BC][FR] = k7071;
        routed = true;
    }
    if ((Has(out, BL) && !Has(in, BL)) || (Has(out, BR) && !Has(in, BR))) {
        m[BL][FL] = 1.0;
        if (pair)
            m[BR][FR] = 1.0;
        else
            m[BR][FL] = 1.0;
        routed = true;
    }
    if ((Has(out, SL) && !Has(in, SL)) || (Has(out, SR) && !Has(in, SR))) {
        m[SL][FL] = 1.0;
        if (pair)
            m[SR][FR] = 1.0;
        else
            m[SR][FL] = 1.0;
        routed = true;
    }
    return routed;
}

bool CMixer::BuildMatrix(uint32_t inMask, uint32_t outMask)
{
    // LFE is taken out of both masks so that it neither counts as a route nor makes equal layouts
    // look different: stereo to stereo plus LFE takes the in == out branch.
    const bool lfe = Has(inMask, LFE) && Has(outMask, LFE);
    const uint32_t in = inMask & ~(1u << LFE);
    const uint32_t out = outMask & ~(1u << LFE);
    auto& m = m_Matrix;
    bool routed = false;

    for (int s : {FL, FR, FC, BL, BR, BC, SL, SR})
        if (Has(in, s) && Has(out, s)) {
            m[s][s] = 1.0;
            routed = true;
        }

    if (in == out) {
        if (m_In.channels != m_Out.channels) {
            if (m_In.channels == 1) {
                m[FR][FR] = 0;
                m[FR][FL] = 1;
            }
            if (m_Out.channels == 1) m[FL][FL] = m[FL][FR] = 0.5;
        }
        routed = true;
    } else {
        bool rules = true;
        // After a plain upmix that adds nothing, the direct entries no longer count as a route;
        // unless a rule below sets something, Setup falls back to the even spread.
        if (m_AsIs) {
            if (UpmixAsIs(in, out))
                rules = false;
            else
                routed = false;
        }
        if (rules) {
            auto set = [&](int o, int i, double v) {
                m[o][i] = v;
                routed = true;
            };
            // With FL as the only front output, its row takes the fronts, the centre and one rear
            // group: BC if present, else the back pair, else the side pair.
            if (Has(out, FL) && !Has(out, FR) && !Has(out, FC)) {
                if (Has(in, FL) && Has(in, FR)) set(FL, FL, k7071), set(FL, FR, k7071);
                if (Has(in, FC)) set(FL, FC, k14142);
                if (Has(in, BC))
                    set(FL, BC, k7071);
                else if (Has(in, BL) && Has(in, BR))
                    set(FL, BL, k7071), set(FL, BR, k7071);
                else if (Has(in, SL) && Has(in, SR))
                    set(FL, SL, k7071), set(FL, SR, k7071);
            } else {
                if (Has(out, FL) && Has(out, FR)) {
                    if (Has(in, FL) && !Has(in, FR))
                        set(FL, FL, k7071), set(FR, FL, k7071);
                    else if (Has(in, FC) && !Has(out, FC))
                        set(FL, FC, k7071), set(FR, FC, k7071);
                }
                if (Has(out, FC)) {
                    if (Has(in, FL) && !Has(in, FR))
                        set(FC, FL, k7071);
                    else if (Has(in, FL) && Has(in, FR) && !Has(in, FC))
                        set(FC, FL, k7071), set(FC, FR, k7071);
                }
                if (Has(in, BC) && !Has(in, BL) && !Has(in, BR)) {
                    // With no back speaker in the output, BC goes to the fronts in opposite phase,
                    // so it cancels if they are later summed.
                    if (!Has(out, BL) && !Has(out, BR) && !Has(out, BC)) {
                        set(FL, BC, -k7071), set(FR, BC, k7071);
                    } else {
                        if (Has(out, BL) && Has(out, BR) && !Has(out, BC)) set(BL, BC, k7071), set(BR, BC, k7071);
                        if (Has(out, SL) && Has(out, SR) && !Has(out, BC)) set(SL, BC, k7071), set(SR, BC, k7071);
                    }
                } else if (Has(in, BL) && Has(in, BR) && !Has(in, BC)) {
                    if (!Has(out, BC) && !Has(out, BL) && !Has(out, BR))
                        set(FL, BL, 1.0), set(FR, BR, 1.0);
                    else if (Has(out, BC) && !Has(out, BL) && !Has(out, BR))
                        set(BC, BL, k7071), set(BC, BR, k7071);
                    else if (Has(out, SL) && Has(out, SR))
                        set(SL, BL, 1.0), set(SR, BR, 1.0);
                }
                // Without back channels the surround is derived from the difference of the fronts,
                // which weakens sound common to both. For left and right at 1000, BC gets 0, BL
                // 561, BR -561 and the sides 500 each.
                if (!Has(in, BC) && !Has(in, BL) && !Has(in, BR)) {
                    const bool pair = Has(in, FL) && Has(in, FR);
                    const bool single = Has(in, FL) && !Has(in, FR);
                    if (Has(out, BC)) {
                        if (pair)
                            set(BC, FL, k12589), set(BC, FR, -k12589);
                        else if (single)
                            set(BC, FL, 1.0);
                    } else if (Has(out, BL) && Has(out, BR)) {
                        const bool sides = Has(out, SL) && Has(out, SR);
                        if (pair) {
                            set(BL, FL, k11220), set(BL, FR, -k05610), set(BR, FL, k05610), set(BR, FR, -k11220);
                            if (sides) set(SL, FL, 1.0), set(SL, FR, -0.5), set(SR, FL, -0.5), set(SR, FR, 1.0);
                        } else if (single) {
                            set(BL, FL, 1.0), set(BR, FL, 1.0);
                            if (sides) set(SL, FL, 1.0), set(SR, FL, 1.0);
                        }
                    }
                }
            }
        } else {
            routed = true;
        }
    }
    // Set last and apart from the rules: LFE passes straight through if both layouts have it;
    // otherwise MixLayouts may fill it from MakeLfe.
    m[LFE][LFE] = lfe ? 1.0 : 0.0;
    return routed;
}

// Turns the listener position into gains and delays, measured against a listener in the centre.
// With ratio 1 and the listener at (0, 50), FC is 50 units away instead of 100 and gets gain 0.5,
// while BC at 150 gets 1.5.
void CMixer::ComputeRoom()
{
    const double r = m_RoomRatio;
    const double a = std::sqrt(40000.0 * r * r + 40000.0);
    for (const Point& p : kRoom) {
        const double d0 = std::sqrt((r * p.x) * (r * p.x) + p.y * p.y);
        const double dx = r * (p.x - m_ListenerX), dy = p.y - m_ListenerY;
        const double d1 = std::sqrt(dx * dx + dy * dy);
        m_RoomGain[p.speaker] = d0 > 0 ? d1 / d0 : 1.0;
        // m_RoomDiagonal / a scales room units to the unit of the diagonal, and 0.3 is the
        // distance per millisecond. A nearer speaker gets a positive delay, a farther one a
        // negative.
        m_RoomDelay[p.speaker] = (m_RoomDiagonal / a) * (d0 - d1) / 0.3;
    }
    // A delay line can only hold sound back, so the smallest total is subtracted from the outputs:
    // totals of -1.7 and 1.7 ms become 0 and 3.4.
    double smallest = 0;
    bool first = true;
    for (int k = 0; k < m_Out.channels; ++k) {
        const int s = m_Out.speakers[k];
        if (s < 0) continue;
        const double t = m_PresetDelay[s] + m_RoomDelay[s];
        if (first || t < smallest) smallest = t;
        first = false;
    }
    for (int k = 0; k < m_Out.channels; ++k) {
        const int s = m_Out.speakers[k];
        if (s < 0) continue;
        m_RoomDelay[s] -= smallest;
        const double t = m_PresetDelay[s] + m_RoomDelay[s];
        m_LargestDelay = std::max(m_LargestDelay, t);
        if (t != 0) m_DelayEnabled = true;
    }
    m_DelayLinesDirty = true;
    m_RoomDirty = false;
}

// A null *output gets a malloc block with 1024 spare bytes, owned by the caller; a given block
// must already have room for bytes. Null comes back if the allocation fails.
uint8_t* CMixer::OutputBlock(uint8_t** output, int64_t bytes)
{
    if (!*output) *output = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes + 1024)));
    return *output;
}

void CMixer::Reverberate(std::vector<double>* planes, const Layout& layout, int64_t frames)
{
    for (int k = 0; k < layout.channels; ++k) {
        const int s = layout.speakers[k];
        if (s < 0) continue;
        if (!m_Reverb[s]) m_Reverb[s] = std::make_unique<CReverbUnit>(m_ReverbPreset);
        m_Reverb[s]->Process(planes[k].data(), frames, planes[k].data(), m_Rate);
    }
}

int64_t CMixer::Mix(const uint8_t* input, uint8_t** output, int64_t bytes, int bits)
{
    // Must come first, since it can switch the delays on and changes the gains used below.
    if (m_RoomDirty) ComputeRoom();
    const int bps = bits / 8;
    int64_t result = 0;
    if (bps <= 0 || bytes <= 0) {
        *output = const_cast<uint8_t*>(input);
        return 0;
    }
    if (m_In.mask != m_Out.mask || m_In.channels != m_Out.channels) {
        result = MixLayouts(input, output, bytes, bits);
    } else if (m_ReverbEnabled) {
        const int n = m_In.channels;
        const int64_t frames = bytes / bps / n;
        for (int k = 0; k < n; ++k) {
            m_OutPlane[k].resize(static_cast<size_t>(frames));
            for (int64_t f = 0; f < frames; ++f)
                m_OutPlane[k][static_cast<size_t>(f)] = CSampleIo::Read(input + (f * n + k) * bps, bits);
        }
        Reverberate(m_OutPlane, m_Out, frames);
        uint8_t* out = OutputBlock(output, frames * n * bps);
        if (!out) return 0;
        for (int k = 0; k < n; ++k)
            for (int64_t f = 0; f < frames; ++f)
                CSampleIo::Write(out + (f * n + k) * bps, bits, m_OutPlane[k][static_cast<size_t>(f)]);
        result = frames * n * bps;
    } else {
        result = bytes;
        // ApplyDelays works in place, so the input is copied first; without delays the caller gets
        // the input pointer back.
        if (m_DelayEnabled) {
            uint8_t* out = OutputBlock(output, bytes);
            if (!out) return 0;
            std::memcpy(out, input, static_cast<size_t>(bytes));
        } else {
            *output = const_cast<uint8_t*>(input);
        }
    }
    if (m_DelayEnabled && *output && *output != input) ApplyDelays(*output, result, bits);
    m_DelayLinesDirty = false;
    return result;
}

void CMixer::ApplyDelays(uint8_t* block, int64_t bytes, int bits)
{
    const int bps = bits / 8;
    const int n = m_Out.channels;
    const int64_t frames = bytes / bps / n;
    for (int k = 0; k < n; ++k) {
        const int s = m_Out.speakers[k];
        if (s < 0) continue;
        const double t = m_PresetDelay[s] + m_RoomDelay[s];
        if (std::fabs(t) < 0.001) continue;
        std::vector<int32_t>& line = m_DelayLine[k];
        if (m_DelayLinesDirty || m_DelaySamples[k] == 0) {
            // Milliseconds to samples: 10 ms at 44100 Hz is 441, and the line starts with that
            // much silence.
            m_DelaySamples[k] = std::max<int64_t>(static_cast<int64_t>(std::trunc(t / 1000.0 * m_Rate)), 0);
            line.assign(static_cast<size_t>(m_DelaySamples[k]), 0);
        }
        // Between calls the line holds exactly m_DelaySamples[k] samples. With 441 held and 1000
        // frames coming in, it grows to 1441, the oldest 1000 go out and 441 stay. A block shorter
        // than the delay works the same way.
        for (int64_t f = 0; f < frames; ++f)
            line.push_back(static_cast<int32_t>(CSampleIo::Read(block + (f * n + k) * bps, bits)));
        for (int64_t f = 0; f < frames; ++f)
            CSampleIo::Write(block + (f * n + k) * bps, bits, line[static_cast<size_t>(f)]);
        line.erase(line.begin(), line.begin() + frames);
    }
}

// Low-passes FL, or the mean of FL and FR, and returns how many samples the filter yielded, which
// need not match frames. Gains are applied here because MixLayouts writes this result over the LFE
// channel after its own scaling.
int64_t CMixer::MakeLfe(int64_t frames, int bits, double maximum)
{
    int fl = -1, fr = -1;
    for (int j = 0; j < m_In.channels; ++j) {
        if (m_In.speakers[j] == FL) fl = j;
        if (m_In.speakers[j] == FR) fr = j;
    }
    if (fl < 0) return 0;
    m_LfeSource.resize(static_cast<size_t>(frames));
    for (int64_t f = 0; f < frames; ++f) {
        const double l = m_InPlane[fl][static_cast<size_t>(f)];
        m_LfeSource[static_cast<size_t>(f)] = fr >= 0 ? (l + m_InPlane[fr][static_cast<size_t>(f)]) / 2.0 : l;
    }
    m_LfeOutput.resize(static_cast<size_t>(frames + CFftLowPass::kSize));
    int k = 0;
    m_Lfe.Process(m_LfeSource.data(), static_cast<int>(frames), m_LfeOutput.data(), &k);
    const double gain = m_RoomGain[LFE] * m_LevelGain[LFE];
    for (int i = 0; i < k; ++i)
        m_LfeOutput[static_cast<size_t>(i)] = std::clamp(m_LfeOutput[static_cast<size_t>(i)] * gain, -maximum, maximum);
    return k;
}

int64_t CMixer::MixLayouts(const uint8_t* input, uint8_t** output, int64_t bytes, int bits)
{
    const int bps = bits / 8;
    const int inCh = m_In.channels, outCh = m_Out.channels;
    if (inCh <= 0 || outCh <= 0) {
        *output = const_cast<uint8_t*>(input);
        return 0;
    }
    const int64_t frames = bytes / bps / inCh;
    const int64_t resultBytes = frames * outCh * bps;
    const double M = CSampleIo::Maximum(bits);
    // m_Tail holds finished frames that still lack their LFE sample; they go in front of the new
    // ones so that the LFE samples below land on them first.
    const int64_t tailBytes = static_cast<int64_t>(m_Tail.size());
    uint8_t* out = OutputBlock(output, tailBytes + resultBytes);
    if (!out) return 0;
    if (tailBytes) std::memcpy(out, m_Tail.data(), static_cast<size_t>(tailBytes));

    for (int j = 0; j < inCh; ++j) {
        m_InPlane[j].resize(static_cast<size_t>(frames));
        for (int64_t f = 0; f < frames; ++f)
            m_InPlane[j][static_cast<size_t>(f)] = CSampleIo::Read(input + (f * inCh + j) * bps, bits);
    }
    const bool lfe = m_LfeEnabled && m_Out.Has(LFE) && !m_In.Has(LFE) && m_In.Has(FL);
    int64_t lfeCount = 0;
    // Runs before the reverberation, so LFE is filtered from the dry input.
    if (lfe) lfeCount = MakeLfe(frames, bits, M);
    // Reverberation runs on the side with fewer channels, here the input and below the output,
    // which needs fewer units.
    if (m_ReverbEnabled && inCh < outCh) Reverberate(m_InPlane, m_In, frames);

    double loudest = M;
    for (int k = 0; k < outCh; ++k) {
        const int o = m_Out.speakers[k];
        std::vector<double>& y = m_OutPlane[k];
        y.assign(static_cast<size_t>(frames), 0.0);
        if (o < 0) continue;
        const double gain = m_LevelGain[o] * m_RoomGain[o];
        for (int j = 0; j < inCh; ++j) {
            const int i = m_In.speakers[j];
            if (i < 0 || m_Matrix[o][i] == 0) continue;
            const double g = m_Matrix[o][i];
            const double* x = m_InPlane[j].data();
            for (int64_t f = 0; f < frames; ++f) y[static_cast<size_t>(f)] += g * x[f];
        }
        int64_t over = 0;
        double sum = 0;
        for (double& v : y) {
            v *= gain;
            if (std::fabs(v) > M) {
                ++over;
                sum += std::fabs(v);
            }
        }
        // Rare peaks are left to the clamp. Once more than 1% of the frames pass M, at 1000 frames
        // from the 11th, the mean of those samples sets the level.
        if (over * 100 > frames) loudest = std::max(loudest, sum / over);
    }
    // One factor for all channels keeps their balance: M of 32767 and a mean of 40000 give 0.819.
    const double scale = M / loudest;
    for (int k = 0; k < outCh; ++k)
        for (double& v : m_OutPlane[k]) v = std::clamp(v * scale, -M, M);
    if (m_ReverbEnabled && outCh < inCh) Reverberate(m_OutPlane, m_Out, frames);

    uint8_t* body = out + tailBytes;
    for (int k = 0; k < outCh; ++k)
        for (int64_t f = 0; f < frames; ++f)
            CSampleIo::Write(body + (f * outCh + k) * bps, bits, m_OutPlane[k][static_cast<size_t>(f)]);

    if (!lfe) {
        m_Tail.clear();
        return resultBytes;
    }
    const int64_t frameBytes = static_cast<int64_t>(outCh) * bps;
    const int64_t total = (tailBytes + resultBytes) / frameBytes;
    // Frames go out only once they have an LFE sample. With 100 held frames, 1000 new ones and
    // 1024 LFE samples, 1024 frames are returned and 76 wait in m_Tail.
    lfeCount = std::min(lfeCount, total);
    int pos = 0;
    for (int k = 0; k < outCh; ++k)
        if (m_Out.speakers[k] == LFE) pos = k;
    for (int64_t f = 0; f < lfeCount; ++f)
        CSampleIo::Write(out + f * frameBytes + pos * bps, bits, m_LfeOutput[static_cast<size_t>(f)]);
    m_Tail.assign(out + lfeCount * frameBytes, out + total * frameBytes);
    return lfeCount * frameBytes;
}

}  // namespace PCM_CODEC
