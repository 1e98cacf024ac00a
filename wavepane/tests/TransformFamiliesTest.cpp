// The effects host's filter, resampling, noise, generator, modulation, pitch and tempo, silence,
// reverse, invert, trim, silence deletion and mixing operations through IAudioEditor3Transform,
// against the same effects run directly and against independent references.
#include "TransformFixture.h"
#include "interfaces/sonoforge.h"
#include "platform/testsupport/Tools.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace {

using editortest::EventRecorder;
using namespace transformtest;

// Calls the operations of IAudioEditor3Transform on documents with known samples and checks the
// bytes that come back. The reference is either the same effect object driven directly in
// one-second blocks, or something independent: scipy's filter, a zero-crossing count, a DFT scan
// or a tone decoder. Helpers at the top build Invoke arguments, signals and the effects' sample
// arrays, and the fixtures supply a selected document. Most tests also check what must stay as it
// was: samples outside the selection, channel marks, undo state and temporary files.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---- Arguments for Invoke ------------------------------------------------------------------------

struct Arg {
    // Held without ownership: there is no destructor and no VariantClear, so strings and arrays
    // put in here must outlive the call and are freed by whoever made them.
    VARIANT v;
    // A variant of type vt whose value `set` writes.
    template <class Set>
    static Arg Make(VARTYPE vt, Set set)
    {
        Arg a;
        // Clears the variant first, so that nothing but the type and the one member written by the
        // setter is filled in.
        VariantInit(&a.v);
        a.v.vt = vt;
        set(a.v);
        return a;
    }
    // clang-format off
    static Arg R4(float x) { return Make(VT_R4, [&](VARIANT& v) { v.fltVal = x; }); }
    static Arg I4(LONG x) { return Make(VT_I4, [&](VARIANT& v) { v.lVal = x; }); }
    static Arg I2(SHORT x) { return Make(VT_I2, [&](VARIANT& v) { v.iVal = x; }); }
    static Arg UI1(BYTE x) { return Make(VT_UI1, [&](VARIANT& v) { v.bVal = x; }); }
    static Arg I8(LONGLONG x) { return Make(VT_I8, [&](VARIANT& v) { v.llVal = x; }); }
    // VARIANT_TRUE is -1, not 1, so the bool is mapped and not just converted.
    static Arg Bool(bool x) { return Make(VT_BOOL, [&](VARIANT& v) { v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; }); }
    // The array stays the caller's.
    static Arg Floats(SAFEARRAY* p) { return Make(VT_ARRAY | VT_R4, [&](VARIANT& v) { v.parray = p; }); }
    static Arg Ints(SAFEARRAY* p) { return Make(VT_ARRAY | VT_INT, [&](VARIANT& v) { v.parray = p; }); }
    static Arg Str(BSTR s) { return Make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = s; }); }
    // clang-format on
};

// Calls a method late bound, by its dispatch id, with the arguments in their declared order. Only
// the HRESULT comes back: result, exception details and the index of a bad argument are not asked
// for.
HRESULT InvokeMethod(IDispatch* d, DISPID id, std::vector<Arg> args)
{
    // DISPPARAMS wants the last argument first: {2000, 70} is passed as rgvarg[0] = 70, rgvarg[1]
    // = 2000. The vector is the function's own copy, so the caller's order is kept.
    std::reverse(args.begin(), args.end());
    // Flat copies of the variants. Arrays and strings inside them are shared with the caller, and
    // nothing is cleared after the call.
    std::vector<VARIANT> v;
    for (Arg& a : args) v.push_back(a.v);
    DISPPARAMS params = {v.empty() ? nullptr : v.data(), nullptr, UINT(v.size()), 0};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

// A vector of floats kept for one test.
class FloatArray {
public:
    // Copies the values into a one-dimensional VT_R4 array with lower bound 0. An empty vector
    // gives an array without elements and skips the copy.
    explicit FloatArray(const std::vector<float>& v)
    {
        m_p = SafeArrayCreateVector(VT_R4, 0, ULONG(v.size()));
        if (!v.empty()) std::memcpy(m_p->pvData, v.data(), v.size() * sizeof(float));
    }
    // The array dies with this object, so lambdas and Arg values that hold its pointer must be
    // used while the object is still in scope.
    ~FloatArray() { SafeArrayDestroy(m_p); }
    SAFEARRAY* get() const { return m_p; }
    // For interface methods that take a SAFEARRAY**. Property setters and Invoke arguments use
    // get() instead.
    SAFEARRAY** ptr() { return &m_p; }

private:
    SAFEARRAY* m_p;
};

// ---- Signals ---------------------------------------------------------------------------------------

std::vector<int> Noise(size_t n, int amplitude, unsigned seed)
{
    // A fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> any(-amplitude, amplitude);
    std::vector<int> v(n);
    for (int& x : v) x = any(rng);
    return v;
}

// Interleaved samples with the same value in every channel. The phase is computed from the frame
// number and not added up, so a long tone does not drift. Frame 0 is at 0.
std::vector<int> Tone(size_t frames, int channels, double hz, double amplitude, int rate = kRate)
{
    std::vector<int> v;
    for (size_t j = 0; j < frames; ++j)
        for (int c = 0; c < channels; ++c)
            v.push_back(int(std::lround(amplitude * std::sin(2 * kPi * hz * double(j) / rate))));
    return v;
}

// Takes one channel out of interleaved 16-bit data: frame 5 of channel 1 in stereo is sample 5 * 2
// + 1 = 11. `from` and `count` are in frames. A range that runs past the end gives fewer samples,
// not an error.
std::vector<double> Channel16(const std::vector<BYTE>& pcm, int channels, int channel, size_t from = 0,
                              size_t count = SIZE_MAX)
{
    const size_t frames = pcm.size() / size_t(2 * channels);
    std::vector<double> out;
    // The difference j - from is compared, and not j with from + count, because the sum would wrap
    // around for the default count of SIZE_MAX.
    for (size_t j = from; j < frames && j - from < count; ++j)
        out.push_back(Sample16(pcm, j * size_t(channels) + size_t(channel)));
    return out;
}

// The frequency of a periodic signal from its upward zero crossings.
double ZeroCrossingHz(const std::vector<double>& x, int rate)
{
    // -1 means that no crossing has been found yet, since real crossing times are 0 or later.
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            // The crossing is placed between two samples by a straight line: from -3 to 1 it lies
            // 3/4 of a sample after the first one. Whole sample positions would make the result
            // coarser.
            const double t = double(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    // n crossings enclose n - 1 periods. Fewer than two give no period to measure, and the result
    // is 0.
    return count > 1 ? (count - 1) * double(rate) / (last - first) : 0;
}

// The strongest frequency by a DFT scan (1 Hz steps) between lo and hi.
double PeakHz(const std::vector<double>& x, int rate, double lo, double hi)
{
    // Both start at 0, so a silent signal gives 0 Hz, which fails the callers' comparisons.
    double best = 0, bestHz = 0;
    for (double f = lo; f <= hi; f += 1.0) {
        double re = 0, im = 0;
        const double w = 2 * kPi * f / rate;
        for (size_t i = 0; i < x.size(); ++i) {
            re += x[i] * std::cos(w * double(i));
            im += x[i] * std::sin(w * double(i));
        }
        // Squared magnitudes are enough to find the largest, so no root is taken.
        if (re * re + im * im > best) {
            best = re * re + im * im;
            bestHz = f;
        }
    }
    return bestHz;
}

// ---- The same effect run directly ---------------------------------------------------------------

SAFEARRAY* EffectArray(const std::vector<double>& x, int rate, int bits)
{
    // The layout the effects exchange: an 18-byte format header, then one mono channel as 8-byte
    // doubles. The caller destroys the array.
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(18 + 8 * x.size()));
    BYTE* p = static_cast<BYTE*>(a->pvData);
    // The header describes the sound's nominal format and not the doubles behind it: for 16 bits
    // the block align is 2 and the byte rate 88200 at 44.1 kHz, while each sample takes 8 bytes in
    // the array.
    const uint16_t tag = 0x9999, ch = 1, align = uint16_t(bits / 8), b = uint16_t(bits), cb = 0;
    const uint32_t r = uint32_t(rate), avg = uint32_t(rate) * align;
    // Fields are copied one by one to the offsets 0, 2, 4, 8, 12, 14 and 16, which does not depend
    // on how a compiler pads a struct.
    std::memcpy(p, &tag, 2);
    std::memcpy(p + 2, &ch, 2);
    std::memcpy(p + 4, &r, 4);
    std::memcpy(p + 8, &avg, 4);
    std::memcpy(p + 12, &align, 2);
    std::memcpy(p + 14, &b, 2);
    std::memcpy(p + 16, &cb, 2);
    if (!x.empty()) std::memcpy(p + 18, x.data(), 8 * x.size());
    return a;
}

// The reverse of EffectArray, without looking at the header. No array counts as no samples. An
// array that is passed must have at least its 18 header bytes, because the size is computed
// unsigned.
std::vector<double> ArraySamples(SAFEARRAY* a)
{
    std::vector<double> x;
    if (!a) return x;
    const size_t n = (size_t(SafeArrayElementCount(a)) - 18) / 8;
    x.resize(n);
    if (n) std::memcpy(x.data(), static_cast<BYTE*>(a->pvData) + 18, 8 * n);
    return x;
}

// One channel's samples through a fresh object of the class, in blocks of one second, LastArray
// before the block that reaches the end.
template <class Itf>
std::vector<double> RunDirect(const CLSID& clsid, const std::function<void(Itf*)>& setup, const std::vector<double>& in)
{
    // A new object for each channel, so filter memory from one channel cannot reach the next.
    CComPtr<Itf> fx;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, InterfaceId<Itf>::value, reinterpret_cast<void**>(&fx)),
              S_OK);
    // The empty result makes the calling test stop at its check for a length above 0.
    if (!fx) return {};
    // Properties are set first, then Init, then the blocks. The object keeps its state from block
    // to block.
    setup(fx);
    fx->Init();
    std::vector<double> out;
    for (size_t done = 0; done < in.size(); done += kRate) {
        const size_t n = std::min<size_t>(kRate, in.size() - done);
        // Must be set before the Process call that reaches the end. With 88200 samples the blocks
        // start at 0 and 44100, and the second one is the last.
        if (done + kRate >= in.size()) fx->put_LastArray(VARIANT_TRUE);
        SAFEARRAY* a =
            EffectArray(std::vector<double>(in.begin() + long(done), in.begin() + long(done + n)), kRate, 16);
        SAFEARRAY* b = nullptr;
        EXPECT_EQ(fx->Process(&a, &b), S_OK);
        const std::vector<double> y = ArraySamples(b);
        // An output block may be longer or shorter than its input, as with resampling, so whatever
        // came back is appended and positions are not computed from the input.
        out.insert(out.end(), y.begin(), y.end());
        // Input and output arrays are both freed here, after the samples have been copied out.
        SafeArrayDestroy(a);
        if (b) SafeArrayDestroy(b);
    }
    return out;
}

// Cuts off the fraction and does not round: 1.9 gives 1 and -1.9 gives -1. Values beyond the range
// stop at 32767 or -32767, so -32768 does not occur. The comparison is byte for byte, so this has
// to match the way the host stores its results.
int16_t Store16(double x) { return int16_t(std::clamp<int64_t>(int64_t(x), -32767, 32767)); }

struct DirectCase {
    const char* name;
    DISPID dispid;
    // A function and not a finished list, so the arguments are built at the moment of the call.
    std::function<std::vector<Arg>()> args;
    // True when the operation processes both channels although only the left one is marked. False
    // means the right channel has to come out as it went in.
    bool allChannels;
    // Gets one channel's selected samples and gives the processed ones, possibly in another
    // number.
    std::function<std::vector<double>(const std::vector<double>&)> direct;
};

template <class Itf>
std::function<std::vector<double>(const std::vector<double>&)> Direct(const CLSID& clsid,
                                                                      std::function<void(Itf*)> setup)
{
    // Class id and setup are copied into the returned function, which therefore works after this
    // call has ended. Arrays that the setup itself captured by reference still have to live.
    return [clsid, setup](const std::vector<double>& in) { return RunDirect<Itf>(clsid, setup, in); };
}

// Sets the smoothing the host is expected to use when a test leaves it alone. The host's own
// settings are not touched in the comparison test, so a different time here would change the
// samples and break the match.
template <class Itf>
void Smooth(Itf* fx, LONG ms = 10)
{
    fx->put_SmoothEnabled(VARIANT_TRUE);
    fx->put_SmoothTime(ms);
}

class FamiliesTest : public TransformTest {
protected:
    // Three seconds of stereo noise, the 2 s from 0.5 s selected, only the left channel marked.
    void SetUp() override
    {
        TransformTest::SetUp();
        // The level leaves headroom: gains up to about 2.7 still fit into 16 bits.
        values = Noise(size_t(2 * 3 * kRate), 12000, 11);
        original = Pcm16(values);
    }
    CComPtr<IAudioEditor3> Stereo(const std::vector<BYTE>& pcm)
    {
        CComPtr<IAudioEditor3> e = Document(kRate, 2, 16, pcm, 3);
        // Frames 22050 to 110250: half a second stays free on each side, so edits that spill over
        // can be seen.
        Select(e, kRate / 2, kRate / 2 + 2 * kRate);
        // Marks differ between the channels on purpose. An operation that ignores them, or one
        // that forgets to restore them, is then told apart.
        SetOperation(e, 1, false);
        return e;
    }
    std::vector<int> values;
    std::vector<BYTE> original;
};

// ---- Every per-channel operation against its effect ------------------------------------------------

TEST_F(FamiliesTest, EveryOperationMatchesItsEffectRunDirectly)
{
    // Declared ahead of the cases because their lambdas capture these arrays by reference.
    FloatArray gains({0, 6, -6, 3}), freqs({100, 1000, 4000, 10000});
    FloatArray fft(std::vector<float>(32, 100.0f));
    // The last frequency is 22050, half the sample rate.
    FloatArray firFreqs({0, 4000, 6000, 22050}), firGains({0, 0, -60, -60}), weights({1, 1, 1, 1});
    const std::vector<DirectCase> cases = {
        {"LowPassFilter", 50,
         [] {
             return std::vector<Arg>{Arg::R4(2000), Arg::R4(70)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        // Filter types as the cases pair them with the operations:
                                        // 1 low pass, 2 high pass, 3 notch, 4 band pass, 5 low
                                        // shelf, 6 high shelf, 7 peak. They do not follow the
                                        // order of the dispatch ids, where band pass is 52 and
                                        // notch 53.
                                        fx->put_FilterType(1);
                                        fx->put_Frequency(2000);
                                        fx->put_Steepness(70);
                                    })},
        {"HighPassFilter", 51,
         [] {
             return std::vector<Arg>{Arg::R4(500), Arg::R4(100)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        fx->put_FilterType(2);
                                        fx->put_Frequency(500);
                                        fx->put_Steepness(100);
                                    })},
        {"BandPassFilter", 52,
         [] {
             return std::vector<Arg>{Arg::R4(1000), Arg::R4(200)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        fx->put_FilterType(4);
                                        fx->put_Frequency(1000);
                                        fx->put_Steepness(200);
                                    })},
        {"NotchFilter", 53,
         [] {
             return std::vector<Arg>{Arg::R4(1000), Arg::R4(200)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        fx->put_FilterType(3);
                                        fx->put_Frequency(1000);
                                        fx->put_Steepness(200);
                                    })},
        {"PeakEQFilter", 54,
         [] {
             // In the peak and shelf operations the gain comes first, before frequency and
             // steepness.
             return std::vector<Arg>{Arg::R4(6), Arg::R4(1000), Arg::R4(100)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        fx->put_FilterType(7);
                                        fx->put_dbGain(6);
                                        fx->put_Frequency(1000);
                                        fx->put_Steepness(100);
                                    })},
        {"LowShelfFilter", 55,
         [] {
             // A negative gain, so the shelf cuts here, while the high shelf case below raises.
             return std::vector<Arg>{Arg::R4(-6), Arg::R4(300), Arg::R4(100)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        fx->put_FilterType(5);
                                        fx->put_dbGain(-6);
                                        fx->put_Frequency(300);
                                        fx->put_Steepness(100);
                                    })},
        {"HighShelfFilter", 56,
         [] {
             return std::vector<Arg>{Arg::R4(4), Arg::R4(5000), Arg::R4(100)};
         },
         false,
         Direct<IAudioBandFilters3>(CLSID_AudioBandFilters3,
                                    [](IAudioBandFilters3* fx) {
                                        Smooth(fx);
                                        fx->put_FilterType(6);
                                        fx->put_dbGain(4);
                                        fx->put_Frequency(5000);
                                        fx->put_Steepness(100);
                                    })},
        {"Equalizer", 57,
         [&] {
             // Gains go before frequencies here. The FIR filter below takes its frequencies first,
             // and swapped arrays of equal length would pass as valid input.
             return std::vector<Arg>{Arg::Floats(gains.get()), Arg::Floats(freqs.get())};
         },
         false,
         Direct<IAudioEqualizer3>(CLSID_AudioEqualizer3,
                                  [&](IAudioEqualizer3* fx) {
                                      Smooth(fx);
                                      fx->put_dbGainArray(gains.get());
                                      fx->put_FrequencyArray(freqs.get());
                                  })},
        {"FFTFilter", 58, [&] { return std::vector<Arg>{Arg::Floats(fft.get())}; }, true,
         Direct<IAudioFFTFilter3>(CLSID_AudioFFTFilter3,
                                  [&](IAudioFFTFilter3* fx) {
                                      Smooth(fx);
                                      fx->put_FFTArray(fft.get());
                                  })},
        {"FIRFilter", 59,
         [&] {
             // Frequencies, gains and weights need one entry per point, four each here. The
             // coefficient count follows as a long.
             return std::vector<Arg>{Arg::Floats(firFreqs.get()), Arg::Floats(firGains.get()),
                                     Arg::Floats(weights.get()), Arg::I4(64)};
         },
         false,
         Direct<IAudioFIRFilter3>(CLSID_AudioFIRFilter3,
                                  [&](IAudioFIRFilter3* fx) {
                                      Smooth(fx);
                                      fx->put_dbGainArray(firGains.get());
                                      fx->put_FreqArray(firFreqs.get());
                                      fx->put_WeightArray(weights.get());
                                      fx->put_CoefficientCount(64);
                                  })},
        {"Resample", 1,
         [] {
             // Half the rate turns 88200 selected samples into about half as many. Both channels
             // have to change length together, which is why this case covers all channels.
             return std::vector<Arg>{Arg::R4(22050), Arg::Bool(true), Arg::Bool(true), Arg::I4(1)};
         },
         true,
         Direct<IAudioResample3>(CLSID_AudioResample3,
                                 [](IAudioResample3* fx) {
                                     Smooth(fx);
                                     fx->put_ResampleFrequency(22050);
                                     fx->put_PreFilter(VARIANT_TRUE);
                                     fx->put_PostFilter(VARIANT_TRUE);
                                     fx->put_ResamplingMethod(1);
                                 })},
        {"NoiseRemove", 7,
         [] {
             // The FFT length is a 16-bit argument, unlike the long counts of the other cases.
             return std::vector<Arg>{Arg::R4(50), Arg::I2(2048)};
         },
         true,
         Direct<IAudioNoiseRemover3>(CLSID_AudioNoiseRemover3,
                                     [](IAudioNoiseRemover3* fx) {
                                         Smooth(fx);
                                         fx->put_ReduceLevel(50);
                                         fx->put_FFTLength(2048);
                                     })},
        {"PitchShift", 2, [] { return std::vector<Arg>{Arg::R4(120)}; }, true,
         Direct<IAudioPitchShift3>(CLSID_AudioPitchShift3,
                                   [](IAudioPitchShift3* fx) {
                                       // The one case with a smoothing time of 20 ms. With the
                                       // usual 10 the result would not match the host.
                                       Smooth(fx, 20);
                                       fx->put_Rate(120);
                                   })},
        {"TimeStretch", 3, [] { return std::vector<Arg>{Arg::R4(80)}; }, true,
         Direct<IAudioTimeStretch3>(CLSID_AudioTimeStretch3,
                                    [](IAudioTimeStretch3* fx) {
                                        // Changes the length like resampling does, so this one
                                        // runs on both channels as well.
                                        Smooth(fx);
                                        fx->put_Rate(80);
                                    })},
        {"Vibrato", 16,
         [] {
             return std::vector<Arg>{Arg::R4(30), Arg::R4(5), Arg::R4(90)};
         },
         false,
         Direct<IAudioVibrato3>(CLSID_AudioVibrato3,
                                [](IAudioVibrato3* fx) {
                                    Smooth(fx);
                                    fx->put_SweepDepth(30);
                                    fx->put_SweepFrequency(5);
                                    fx->put_SweepPhase(90);
                                })},
        {"Delay", 30,
         [] {
             return std::vector<Arg>{Arg::R4(120), Arg::R4(40), Arg::R4(30)};
         },
         false,
         Direct<IAudioDelay3>(CLSID_AudioDelay3,
                              [](IAudioDelay3* fx) {
                                  // Delay and Phaser share one effect class, and this type selects
                                  // between them: 1 here, 2 in the next case.
                                  Smooth(fx);
                                  fx->put_TypeEffect(1);
                                  fx->put_DelayTime(120);
                                  fx->put_MixDepth(40);
                                  fx->put_FeedBackGain(30);
                              })},
        {"Phaser", 33,
         [] {
             return std::vector<Arg>{Arg::R4(3), Arg::R4(50), Arg::R4(40)};
         },
         false,
         Direct<IAudioDelay3>(CLSID_AudioDelay3,
                              [](IAudioDelay3* fx) {
                                  Smooth(fx);
                                  fx->put_TypeEffect(2);
                                  fx->put_DelayTime(3);
                                  fx->put_MixDepth(50);
                                  fx->put_FeedBackGain(40);
                              })},
        {"Flanger", 31,
         [] { return std::vector<Arg>{Arg::R4(5), Arg::R4(50), Arg::R4(30), Arg::R4(60), Arg::R4(20), Arg::R4(0)}; },
         false,
         Direct<IAudioFlanger3>(CLSID_AudioFlanger3,
                                [](IAudioFlanger3* fx) {
                                    Smooth(fx);
                                    // Flanger and Chorus also share a class, with type 1 for the
                                    // first and 2 for the second.
                                    fx->put_TypeEffect(1);
                                    fx->put_DelayRate(5);
                                    fx->put_MixDepth(50);
                                    fx->put_FeedBackGain(30);
                                    fx->put_SweepDepth(60);
                                    fx->put_SweepRate(20);
                                    fx->put_SweepPhase(0);
                                })},
        {"Chorus", 32,
         [] { return std::vector<Arg>{Arg::R4(20), Arg::R4(50), Arg::R4(10), Arg::R4(40), Arg::R4(30), Arg::R4(90)}; },
         false,
         Direct<IAudioFlanger3>(CLSID_AudioFlanger3,
                                [](IAudioFlanger3* fx) {
                                    Smooth(fx);
                                    fx->put_TypeEffect(2);
                                    fx->put_DelayRate(20);
                                    fx->put_MixDepth(50);
                                    fx->put_FeedBackGain(10);
                                    fx->put_SweepDepth(40);
                                    fx->put_SweepRate(30);
                                    fx->put_SweepPhase(90);
                                })},
        {"Reverb", 34,
         [] { return std::vector<Arg>{Arg::R4(60), Arg::R4(40), Arg::R4(50), Arg::R4(60), Arg::R4(6000), Arg::I4(4)}; },
         false,
         Direct<IAudioReverb3>(CLSID_AudioReverb3,
                               [](IAudioReverb3* fx) {
                                   // The arguments arrive in the same order as the setters here:
                                   // delay, mix, feedback, reverberation gain and frequency, then
                                   // the number of taps.
                                   Smooth(fx);
                                   fx->put_DelayTime(60);
                                   fx->put_MixDepth(40);
                                   fx->put_FeedBackGain(50);
                                   fx->put_ReverbrationGain(60);
                                   fx->put_ReverbrationFrequency(6000);
                                   fx->put_nTapDelay(4);
                               })},
        {"WahWah", 9,
         [] {
             // Argument types are mixed: two bytes, a short, two floats and a bool. Each Arg
             // carries the type of the property set below.
             return std::vector<Arg>{Arg::Bool(true), Arg::UI1(80),  Arg::R4(1.5f),
                                     Arg::I2(0),      Arg::R4(2.5f), Arg::UI1(30)};
         },
         false,
         Direct<IAudioWahWah3>(CLSID_AudioWahWah3,
                               [](IAudioWahWah3* fx) {
                                   Smooth(fx);
                                   fx->put_ClippingData(VARIANT_TRUE);
                                   fx->put_Depth(80);
                                   fx->put_LFOFrequency(1.5f);
                                   fx->put_LFOStartPhase(0);
                                   fx->put_Resonance(2.5f);
                                   fx->put_WahFreqOffset(30);
                               })},
        {"Silence", 10, [] { return std::vector<Arg>{}; }, false,
         Direct<IAudioSilence3>(CLSID_AudioSilence3, [](IAudioSilence3* fx) { Smooth(fx); })},
        {"Invert", 12, [] { return std::vector<Arg>{}; }, false,
         Direct<IAudioInvert3>(CLSID_AudioInvert3, [](IAudioInvert3* fx) { Smooth(fx); })},
    };
    // All three are in frames: 22050 before the selection, 88200 in it, 132300 in the document.
    // Multiplied by 4 they become bytes of stereo 16-bit data.
    const size_t S = kRate / 2, N = 2 * kRate, total = 3 * kRate;
    for (const DirectCase& dc : cases) {
        SCOPED_TRACE(dc.name);
        // Each operation gets a fresh document, so an earlier failure does not spoil the cases
        // after it.
        CComPtr<IAudioEditor3> e = Stereo(original);
        ASSERT_EQ(InvokeMethod(Transform(e), dc.dispid, dc.args()), S_OK);
        EXPECT_EQ(Status(e), 0);
        std::vector<std::vector<double>> out(2);
        for (int c = 0; c < 2; ++c) {
            const std::vector<double> in = Channel16(original, 2, c, S, N);
            // The right channel is unmarked, so its expected samples are the input itself unless
            // the operation works on all channels.
            out[size_t(c)] = c == 0 || dc.allChannels ? dc.direct(in) : in;
        }
        // Frames need a sample from both channels, so the shorter output sets the length.
        const size_t n = std::min(out[0].size(), out[1].size());
        ASSERT_GT(n, 0u);
        // Before the selection, the processed selection, after it.
        std::vector<BYTE> expected(original.begin(), original.begin() + long(4 * S));
        for (size_t j = 0; j < n; ++j)
            for (int c = 0; c < 2; ++c) {
                const int16_t v = Store16(out[size_t(c)][j]);
                // Low byte first, as in the document's data.
                expected.push_back(BYTE(v & 0xFF));
                expected.push_back(BYTE((uint16_t(v) >> 8) & 0xFF));
            }
        // The tail is taken from byte 4 * 110250 = 441000 of the original and follows directly on
        // the new samples, so it moves when an effect changes the length.
        expected.insert(expected.end(), original.begin() + long(4 * (S + N)), original.begin() + long(4 * total));
        const std::vector<BYTE> after = DocumentBytes(e);
        // Sizes are compared first, because a wrong length is a clearer message than unequal
        // bytes.
        ASSERT_EQ(after.size(), expected.size());
        EXPECT_TRUE(after == expected);
        // The marks must survive, also for operations that process every channel.
        EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
        // One step takes back the whole operation, including a change in length.
        ASSERT_EQ(e->Undo(), S_OK);
        EXPECT_TRUE(DocumentBytes(e) == original);
    }
}

TEST_F(FamiliesTest, ReverseTurnsTheSelectionAroundAndBackAgain)
{
    CComPtr<IAudioEditor3> e = Stereo(original);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    ASSERT_EQ(t->Reverse(), S_OK);
    const std::vector<BYTE> once = DocumentBytes(e);
    ASSERT_EQ(once.size(), original.size());
    const size_t S = kRate / 2, N = 2 * kRate;
    bool exact = true;
    // Frames are mirrored and the channels within a frame keep their places: frame 22050 now holds
    // what was in frame 110249. The loop ends at the first mismatch.
    for (size_t j = 0; j < N && exact; ++j)
        for (int c = 0; c < 2; ++c)
            exact = exact && Sample16(once, 2 * (S + j) + size_t(c)) == values[2 * (S + N - 1 - j) + size_t(c)];
    EXPECT_TRUE(exact) << "every channel reversed, whatever was marked";
    // The part after the selection is covered by the comparison of the whole document below.
    EXPECT_TRUE(std::equal(once.begin(), once.begin() + long(4 * S), original.begin()));
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
    // The reversed range is selected again: a second reverse gives the original back.
    Select(e, long(S), long(S + N));
    ASSERT_EQ(t->Reverse(), S_OK);
    EXPECT_TRUE(DocumentBytes(e) == original);
}

// ---- Independent references -----------------------------------------------------------------------

// scipy's lfilter with the cookbook coefficients of one biquad (Q = Steepness / 100).
std::vector<double> ScipyBiquad(const std::string& kind, double f0, double q, const std::vector<double>& x)
{
    // Samples go to Python and back as text files in the test's temporary folder.
    const std::string dir = testsupport::TempDir();
    const std::string in = dir + "/lfilter_in.txt", out = dir + "/lfilter_out.txt";
    {
        // The inner block closes the file before Python is started, so all samples are written
        // out. With 17 digits a double is read back unchanged.
        std::ofstream f(in);
        f.precision(17);
        for (double v : x) f << v << '\n';
    }
    // The sample rate is fixed at 44100 here, so the helper fits documents of kRate only. lfilter
    // divides by a[0] itself, which is why the coefficients are not normalised. The band pass has
    // a peak gain of Q and not of 1: with Q = 3 the centre frequency comes out three times as
    // strong.
    const std::string script = R"(
import sys, numpy as np
from scipy.signal import lfilter
kind, f0, q, fs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), 44100.0
w0 = 2*np.pi*f0/fs; c = np.cos(w0); al = np.sin(w0)/(2*q)
b = {'low': [(1-c)/2, 1-c, (1-c)/2], 'high': [(1+c)/2, -(1+c), (1+c)/2],
     'band': [q*al, 0, -q*al], 'notch': [1, -2*c, 1]}[kind]
a = [1+al, -2*c, 1-al]
x = np.loadtxt(sys.argv[4])
np.savetxt(sys.argv[5], lfilter(b, a, x), fmt='%.10f')
)";
    // A failed run gives an empty vector. The caller compares the length and so reports the
    // missing tool instead of wrong samples.
    if (testsupport::RunTool(
            {"/usr/bin/python3", "-c", script, kind, std::to_string(f0), std::to_string(q), in, out}) != 0)
        return {};
    std::vector<double> y;
    std::ifstream f(out);
    for (double v; f >> v;) y.push_back(v);
    return y;
}

// The comparison above shows that host and effect agree with each other. This one shows that the
// filters themselves are right.
TEST_F(FamiliesTest, BandFiltersFollowScipyLfilter)
{
    struct Case {
        const char* kind;
        DISPID dispid;
        float frequency, steepness;
    };
    // Steepness is Q in percent: 70.7 is Q = 0.707, and 300 is Q = 3.
    const std::vector<Case> cases = {
        {"low", 50, 2000, 70.7f}, {"high", 51, 800, 100}, {"band", 52, 1000, 300}, {"notch", 53, 1500, 200}};
    const size_t S = kRate / 2, N = 2 * kRate;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        CComPtr<IAudioEditor3> e = Stereo(original);
        CComPtr<IAudioEditor3Transform> t = Transform(e);
        // The reference has no smoothing, so it must be off in the host too, or the samples would
        // differ.
        ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
        ASSERT_EQ(InvokeMethod(t, k.dispid, {Arg::R4(k.frequency), Arg::R4(k.steepness)}), S_OK);
        const std::vector<double> ref =
            ScipyBiquad(k.kind, k.frequency, k.steepness / 100.0, Channel16(original, 2, 0, S, N));
        ASSERT_EQ(ref.size(), N) << "python3-scipy is needed";
        const std::vector<double> got = Channel16(DocumentBytes(e), 2, 0, S, N);
        double worst = 0;
        for (size_t j = 0; j < N; ++j)
            worst = std::max(worst, std::abs(got[j] - std::clamp(ref[j], -32767.0, 32767.0)));
        // The host drops the fraction, so 123.9 stored as 123 is off by 0.9. Any such error stays
        // below 1, and the extra 0.001 covers small differences in the arithmetic.
        EXPECT_LT(worst, 1.001);  // truncation to the integer
    }
}

// A stereo tone document of `seconds`, all of it selected.
class ToneTest : public FamiliesTest {
protected:
    // The amplitude is half of full scale. For 24 bits the 16-bit value is shifted left by 8, so
    // the low byte of every input sample is 0.
    CComPtr<IAudioEditor3> ToneDocument(double hz, double seconds, int bits = 16)
    {
        const size_t frames = size_t(seconds * kRate);
        std::vector<BYTE> pcm;
        for (int v : Tone(frames, 2, hz, 0.5 * 32767)) {
            const int64_t s = int64_t(v) << (bits - 16);
            // Writes the bytes of a sample from the lowest up, two for 16 bits and three for 24.
            for (int b = 0; b < bits / 8; ++b) pcm.push_back(BYTE(uint64_t(s) >> (8 * b)));
        }
        CComPtr<IAudioEditor3> e = Document(kRate, 2, bits, pcm, 3);
        Select(e, 0, int64_t(frames));
        return e;
    }
    // Reads 16-bit data, so it does not suit the 24-bit documents this class can also make.
    static std::vector<double> Left(IAudioEditor3* e) { return Channel16(DocumentBytes(e), 2, 0); }
};

TEST_F(ToneTest, ResampleKeepsTheToneAndScalesTheLength)
{
    // One rate below the document's 44100 and one above, to cover both directions.
    for (LONG target : {22050, 48000}) {
        SCOPED_TRACE(target);
        CComPtr<IAudioEditor3> e = ToneDocument(1000, 2.5);
        ASSERT_EQ(Transform(e)->Resample(float(target), VARIANT_TRUE, VARIANT_TRUE, 1), S_OK);
        const std::vector<double> left = Left(e);
        // 55125 frames for 22050 and 120000 for 48000. Read at the document's own rate, the first
        // of these would sound at 2000 Hz.
        const double expected = 2.5 * target;
        EXPECT_NEAR(double(left.size()), expected, double(kRate));  // within one block
        // Played at the document's rate the tone moves; at the target rate it is still 1 kHz.
        EXPECT_NEAR(ZeroCrossingHz(left, target), 1000.0, 2.0);
    }
}

TEST_F(ToneTest, TimeStretchAndPitchShiftKeepWhatTheyShouldKeep)
{
    CComPtr<IAudioEditor3> e = ToneDocument(440, 4.0);
    ASSERT_EQ(Transform(e)->TimeStretch(100.0f / 1.5f), S_OK);  // tempo 66.7 %: 1.5 times as long
    std::vector<double> left = Left(e);
    // 264600 frames are expected from 176400, give or take 1.5 %.
    EXPECT_NEAR(double(left.size()) / (4.0 * kRate), 1.5, 0.015);
    // The second second is measured, away from the start of the sound. The 4.4 Hz allowed are 1 %
    // of the tone.
    EXPECT_NEAR(PeakHz(std::vector<double>(left.begin() + kRate, left.begin() + 2 * kRate), kRate, 400, 480), 440.0,
                4.4);

    // Starts from an unprocessed tone again, so the stretch above has no part in the pitch result.
    e = ToneDocument(440, 4.0);
    // The pitch moves by 100 / Rate: 50 is an octave up.
    ASSERT_EQ(Transform(e)->PitchShift(50.0f), S_OK);
    left = Left(e);
    // Unlike the stretch, the pitch shift must keep the exact number of frames.
    EXPECT_EQ(left.size(), size_t(4 * kRate));
    EXPECT_NEAR(PeakHz(std::vector<double>(left.begin() + kRate, left.begin() + 2 * kRate), kRate, 800, 960), 880.0,
                8.8);
}

TEST_F(ToneTest, DeepPitchShiftKeepsItsResolution)
{
    CComPtr<IAudioEditor3> e = ToneDocument(440, 2.0, 24);
    ASSERT_EQ(Transform(e)->PitchShift(150.0f), S_OK);
    const std::vector<BYTE> after = DocumentBytes(e);
    // A stereo frame of 24-bit samples takes 6 bytes.
    ASSERT_EQ(after.size(), size_t(2 * kRate) * 6);
    // The 24-bit samples are not confined to multiples of 256 (16-bit steps).
    size_t fine = 0;
    // Every third byte is the low byte of a sample. The input had 0 in all of them, so other
    // values come from the effect.
    for (size_t i = 0; i < after.size(); i += 3) fine += after[i] != 0;
    // More than half of the 176400 samples must use the low byte. Processing at 16 bits would
    // leave it 0 everywhere.
    EXPECT_GT(fine, after.size() / 3 / 2);
}

TEST_F(FamiliesTest, RatesAndLengthsAreCheckedBeforeAnyWork)
{
    CComPtr<IAudioEditor3> e = Stereo(original);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    // Taken before the calls, so a temporary file left behind by a refused one would show in the
    // comparison below.
    const std::set<std::string> folder = TempFolder();
    for (float rate : {std::nanf(""), 0.0f, -22050.0f, 0.5f, 100.0f, 44100.0f * 300})
        EXPECT_EQ(t->Resample(rate, VARIANT_TRUE, VARIANT_TRUE, 1), kInvalidArgument) << rate;
    // 1000 is not a power of two. 16384 is one, yet it is refused as too long, while 2048 is
    // accepted in other tests.
    for (SHORT length : {SHORT(0), SHORT(-1024), SHORT(1000), SHORT(16384)})
        EXPECT_EQ(t->NoiseRemove(50.0f, length), kInvalidArgument) << length;
    // The length is a valid one here, so the refusal is due to the level.
    EXPECT_EQ(t->NoiseRemove(std::nanf(""), 2048), kInvalidArgument);
    EXPECT_TRUE(DocumentBytes(e) == original);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(TempFolder(), folder);
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
}

// ---- Generators -----------------------------------------------------------------------------------

TEST_F(FamiliesTest, GenerateSilenceReplacesTheSelectionInChunks)
{
    // The 2 s selected are replaced by 2.5 s, so the document grows and the part behind the
    // selection moves.
    CComPtr<IAudioEditor3> e = Stereo(original);
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    ASSERT_EQ(InvokeMethod(Transform(e), 20, {Arg::I4(2500)}), S_OK);
    events.DispEventUnadvise();
    const std::vector<BYTE> after = DocumentBytes(e);
    const size_t S = kRate / 2, G = size_t(2.5 * kRate), rest = size_t(kRate / 2);
    // 22050 + 110250 + 22050 frames of 4 bytes are 617400 bytes, against 529200 before.
    ASSERT_EQ(after.size(), 4 * (S + G + rest));
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + long(4 * S), original.begin()));
    EXPECT_TRUE(
        std::all_of(after.begin() + long(4 * S), after.begin() + long(4 * (S + G)), [](BYTE b) { return b == 0; }));
    // Counted from the end of both buffers, because the last half second lies at different offsets
    // in them.
    EXPECT_TRUE(std::equal(after.begin() + long(4 * (S + G)), after.end(), original.end() - long(4 * rest)));
    // Two channels per chunk of 1000, 1000 and 500 ms: the generator's own progress ends at 70.
    std::vector<LONG> own;
    for (LONG p : events.blocks) own.push_back(p);
    EXPECT_NE(std::find(own.begin(), own.end(), 70), own.end());
    EXPECT_EQ(events.ends, 1);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_TRUE(DocumentBytes(e) == original);
}

TEST_F(FamiliesTest, GenerateSignalHasItsFrequencyAndPeak)
{
    struct Wave {
        LONG type;
        const char* name;
    };
    // A whole number of samples per period limits the pitch: 44 samples at 44.1 kHz are 1002.3 Hz.
    // Square and triangle therefore get a wider tolerance than the sine.
    for (const Wave& w : {Wave{1, "sine"}, Wave{2, "square"}, Wave{3, "triangle"}}) {
        SCOPED_TRACE(w.name);
        CComPtr<IAudioEditor3> e = Stereo(original);
        CComPtr<IAudioEditor3Transform> t = Transform(e);
        // Without smoothing the generated samples can be measured at their plain level.
        ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
        ASSERT_EQ(t->GenerateSignal(1000, -6.0f, 1000.0f, VARIANT_FALSE, -6.0f, 100, VARIANT_FALSE, 1.0f, 0, w.type),
                  S_OK);
        const std::vector<double> left = Channel16(DocumentBytes(e), 2, 0, kRate / 2, kRate);
        ASSERT_EQ(left.size(), size_t(kRate));
        // Square and triangle have a whole number of samples per period (44 at 44.1 kHz).
        EXPECT_NEAR(PeakHz(left, kRate, 900, 1100), 1000.0, w.type == 1 ? 1.0 : 2.5);
        double peak = 0;
        for (double v : left) peak = std::max(peak, std::abs(v));
        // -6 dB of full scale is a peak of about 16422.
        EXPECT_NEAR(20 * std::log10(peak / 32767.0), -6.0, 0.1);
    }
    CComPtr<IAudioEditor3> e = Stereo(original);
    // One above the last valid wave type. This call and the noise call after it share a document
    // that must stay unchanged.
    EXPECT_EQ(Transform(e)->GenerateSignal(1000, -6.0f, 1000.0f, VARIANT_FALSE, -6.0f, 100, VARIANT_FALSE, 1.0f, 0, 4),
              kInvalidArgument);
    EXPECT_EQ(Transform(e)->GenerateNoise(1000, -6.0f, 7), kInvalidArgument);
    EXPECT_TRUE(DocumentBytes(e) == original);
}

// DTMF symbols by an independent Goertzel detector over 10 ms steps.
std::string DecodeDtmf(const std::vector<double>& x, int rate)
{
    // The standard row and column tones. A key is one of each, sounding together.
    const double rows[4] = {697, 770, 852, 941}, cols[4] = {1209, 1336, 1477, 1633};
    // Row by row, four keys each: row 852 and column 1477 give index 4 * 2 + 2 = 10, the key 9.
    const char* keys = "123A456B789C*0#D";
    // Windows of 1102 samples, 25 ms, moved on by 441 samples, so they overlap. A window must be
    // shorter than the gap between two tones, or no window would see pure silence.
    const size_t N = size_t(rate) / 40, hop = size_t(rate) / 100;
    std::string out;
    char last = 0;
    for (size_t at = 0; at + N <= x.size(); at += hop) {
        // Goertzel's recurrence gives the squared strength of one frequency in the window without
        // a full transform.
        auto power = [&](double f) {
            double s1 = 0, s2 = 0, c = 2 * std::cos(2 * kPi * f / rate);
            for (size_t i = 0; i < N; ++i) {
                const double s0 = x[at + i] + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            // The two last states suffice for the squared magnitude, so no complex numbers are
            // needed.
            return s1 * s1 + s2 * s2 - c * s1 * s2;
        };
        int r = 0, k = 0;
        double pr[4], pc[4], energy = 0;
        for (int i = 0; i < 4; ++i) {
            pr[i] = power(rows[i]);
            pc[i] = power(cols[i]);
            if (pr[i] > pr[r]) r = i;
            if (pc[i] > pc[k]) k = i;
        }
        for (size_t i = 0; i < N; ++i) energy += x[at + i] * x[at + i];
        // The first condition rejects near silence: the mean square must be above 1000. For the
        // second, a pure sine of amplitude A has the power (A * N / 2)^2 and the energy A^2 * N /
        // 2, so 2 * power / N equals its energy. A real key comes near 1 in this ratio and must
        // exceed one half.
        const bool tone = energy > 1e3 * double(N) && 2 * (pr[r] + pc[k]) / double(N) > 0.5 * energy;
        const char key = tone ? keys[4 * r + k] : 0;
        // A tone fills several windows and is added once. A window without a tone resets `last`,
        // so the same key dialled twice is counted twice if silence lies between.
        if (key && key != last) out += key;
        last = key;
    }
    return out;
}

TEST_F(FamiliesTest, GenerateDtmfSignalDialsWhatItIsGiven)
{
    CComPtr<IAudioEditor3> e = Stereo(original);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    CComBSTR dial("159#"), pause(",");
    // Before DTMFEnabled nothing happens.
    ASSERT_EQ(t->GenerateDTMFSignal(dial, 50, 50, pause, 500, 70, 1, nullptr), S_OK);
    EXPECT_TRUE(DocumentBytes(e) == original);
    // The switch belongs to the editor and not to the transform object.
    ASSERT_EQ(e->put_DTMFEnabled(VARIANT_TRUE), S_OK);
    // Tones of 80 ms with gaps of 40 ms. The pause character does not occur in the dialled text,
    // so the 500 ms are not added to the length.
    ASSERT_EQ(InvokeMethod(t, 60,
                           {Arg::Str(dial), Arg::I4(50), Arg::I4(40), Arg::Str(pause), Arg::I4(500), Arg::I4(80),
                            Arg::I4(1), Arg::Ints(nullptr)}),
              S_OK);
    const std::vector<BYTE> after = DocumentBytes(e);
    // Gaps lie between the tones only: 4 * 80 + 3 * 40 = 440 ms, which is 19404 frames.
    const size_t S = kRate / 2, G = size_t(kRate) * (4 * 80 + 3 * 40) / 1000;
    // The 2 s selected go out and the dialled signal comes in, so the document gets shorter.
    ASSERT_EQ(after.size(), original.size() - 4 * 2 * kRate + 4 * G);
    const std::vector<double> left = Channel16(after, 2, 0, S, G), right = Channel16(after, 2, 1, S, G);
    // The right channel is not marked and still gets the same signal.
    EXPECT_EQ(left, right);
    EXPECT_EQ(DecodeDtmf(left, kRate), "159#");
    // The first tone lasts 80 ms, then 40 ms of silence.
    const size_t tone = size_t(kRate) * 80 / 1000, gap = size_t(kRate) * 40 / 1000;
    // Just before its end the tone still sounds. Together with the zeros after it, this fixes the
    // length of the tone to within two samples.
    EXPECT_NE(left[tone - 2], 0.0);
    EXPECT_TRUE(
        std::all_of(left.begin() + long(tone), left.begin() + long(tone + gap), [](double v) { return v == 0; }));
}

// ---- Trim, silence deletion and mixing ---------------------------------------------------------------

TEST_F(FamiliesTest, TrimBothEndsKeepsTheSoundWithItsFades)
{
    // 2.5 s of silence, 1 s at a constant 10000 and 1 s of silence again. The leading silence is
    // longer than two one-second blocks.
    std::vector<int> mono(size_t(2.5 * kRate), 0);
    mono.insert(mono.end(), size_t(kRate), 10000);
    mono.insert(mono.end(), size_t(kRate), 0);
    std::vector<int> stereo;
    for (int v : mono) stereo.insert(stereo.end(), {v, v});
    const std::vector<BYTE> pcm = Pcm16(stereo);
    CComPtr<IAudioEditor3> e = Document(kRate, 2, 16, pcm, 3);
    Select(e, 0, int64_t(mono.size()));
    ASSERT_EQ(InvokeMethod(Transform(e), 5, {Arg::R4(-40), Arg::R4(10), Arg::I4(2)}), S_OK);
    const std::vector<double> left = Channel16(DocumentBytes(e), 2, 0);
    // Exactly the sounding second is left. Its fades are laid over it and do not lengthen it.
    ASSERT_EQ(left.size(), size_t(kRate));
    // Counts the samples below full level from each end. The sound was constant, so they can only
    // come from the fades: 10 ms at 44.1 kHz are 441 samples.
    size_t fadeIn = 0, fadeOut = 0;
    while (fadeIn < left.size() && left[fadeIn] < 10000) ++fadeIn;
    while (fadeOut < left.size() && left[left.size() - 1 - fadeOut] < 10000) ++fadeOut;
    EXPECT_NEAR(double(fadeIn), 441, 1);
    EXPECT_NEAR(double(fadeOut), 441, 1);
    // In preview mode Trim changes nothing.
    CComPtr<IAudioEditor3> p = Document(kRate, 2, 16, pcm, 3);
    Select(p, 0, int64_t(mono.size()));
    // Has to be set before Trim is called. The call itself still succeeds.
    ASSERT_EQ(p->put_PreviewMode(1), S_OK);
    ASSERT_EQ(Transform(p)->Trim(-40, 10, 2), S_OK);
    EXPECT_TRUE(DocumentBytes(p) == pcm);
    EXPECT_EQ(Status(p), 0);
}

class GainMatrix {
public:
    // The defaults give the form MixChannels accepts. The parameters let a test deviate in size,
    // element type or lower bound.
    GainMatrix(LONG rows = 18, LONG cols = 18, VARTYPE vt = VT_R4, LONG lower = 0)
    {
        SAFEARRAYBOUND b[2] = {{ULONG(rows), lower}, {ULONG(cols), lower}};
        // The first index runs fastest in a SAFEARRAY, so channel i into j is element i + 18 * j.
        // Set relies on this, on 18 rows and on floats, and fits the default matrix only. Tests
        // set just the gains they need and count on 0 in the others.
        m_p = SafeArrayCreate(vt, 2, b);
    }
    ~GainMatrix()
    {
        if (m_p) SafeArrayDestroy(m_p);
    }
    // Source channel i into destination j, in percent.
    void Set(int i, int j, float pc) { static_cast<float*>(m_p->pvData)[i + 18 * j] = pc; }
    SAFEARRAY** ptr() { return &m_p; }

private:
    SAFEARRAY* m_p;
};

TEST_F(FamiliesTest, MixChannelsMakesTheRightChannelACopyOfTheLeft)
{
    CComPtr<IAudioEditor3> e = Stereo(original);
    // Marks select the channels that receive a mix. The left one has no gains set at all and would
    // fall silent if it were marked.
    SetOperation(e, 0, false);
    SetOperation(e, 1, true);
    GainMatrix m;
    // Element 0 + 18 * 1 = 18: the left channel at full level into the right one.
    m.Set(0, 1, 100);
    ASSERT_EQ(Transform(e)->MixChannels(m.ptr()), S_OK);
    const std::vector<BYTE> after = DocumentBytes(e);
    const size_t S = kRate / 2, N = 2 * kRate;
    EXPECT_EQ(Channel16(after, 2, 1, S, N), Channel16(original, 2, 0, S, N));
    // Compared over the full length, since the left channel was only read.
    EXPECT_EQ(Channel16(after, 2, 0), Channel16(original, 2, 0));
    EXPECT_EQ(Channel16(after, 2, 1, 0, S), Channel16(original, 2, 1, 0, S));
}

TEST_F(FamiliesTest, MalformedGainMatricesAreRefused)
{
    CComPtr<IAudioEditor3> e = Stereo(original);
    // Each entry departs from the accepted form in size, element type or lower bound.
    struct Bad {
        const char* name;
        LONG rows, cols;
        VARTYPE vt;
        LONG lower;
    };
    for (const Bad& b : {Bad{"17 x 17", 17, 17, VT_R4, 0}, Bad{"doubles", 18, 18, VT_R8, 0},
                         Bad{"from 1", 18, 18, VT_R4, 1}, Bad{"18 x 17", 18, 17, VT_R4, 0}}) {
        SCOPED_TRACE(b.name);
        GainMatrix m(b.rows, b.cols, b.vt, b.lower);
        EXPECT_EQ(Transform(e)->MixChannels(m.ptr()), kInvalidArgument);
    }
    // 324 floats are 18 * 18, so type and count are right and only the number of dimensions is
    // wrong.
    FloatArray oneDimension(std::vector<float>(324, 100.0f));
    EXPECT_EQ(Transform(e)->MixChannels(oneDimension.ptr()), kInvalidArgument);
    EXPECT_EQ(Transform(e)->MixChannels(nullptr), kInvalidArgument);
    EXPECT_TRUE(DocumentBytes(e) == original);
    EXPECT_FALSE(UndoEnabled(e));
}

TEST_F(FamiliesTest, EightBitMixingWeighsAroundTheMiddle)
{
    // Left 228 (+100), right 28 (-100); the right channel gets 50 % of each.
    std::vector<BYTE> pcm;
    for (int j = 0; j < 1000; ++j) pcm.insert(pcm.end(), {228, 28});
    CComPtr<IAudioEditor3> e = Document(8000, 2, 8, pcm, 3);
    Select(e, 0, 1000);
    SetOperation(e, 0, false);
    GainMatrix m;
    // Left into right at 50 %. The next line adds 25 % of the right channel's own signal.
    m.Set(0, 1, 50);
    m.Set(1, 1, 25);
    ASSERT_EQ(Transform(e)->MixChannels(m.ptr()), S_OK);
    const std::vector<BYTE> after = DocumentBytes(e);
    // The left channel is unmarked and keeps its byte.
    EXPECT_EQ(after[0], 228);
    // Weighing the raw bytes would give 0.5 * 228 + 0.25 * 28 = 121 instead of 153. So 128 has to
    // be taken off before the sum and added again after it.
    EXPECT_EQ(after[1], 128 + 25);  // 0.5 * 100 + 0.25 * -100
}

// ---- Cancel ---------------------------------------------------------------------------------------

TEST_F(FamiliesTest, StopInTheSecondProgressEventChangesNothing)
{
    FloatArray fft(std::vector<float>(32, 100.0f));
    GainMatrix m;
    // Mixes into the left channel, the marked one, so the call has work to do and progress to
    // report.
    m.Set(1, 0, 100);
    CComBSTR dial("123"), pause(",");
    // Each operation is wrapped with its arguments, so that one loop can put them all through the
    // same cancel checks. Those with arrays capture them by reference.
    const std::vector<std::pair<const char*, std::function<HRESULT(IAudioEditor3Transform*)>>> calls = {
        {"LowPassFilter", [](IAudioEditor3Transform* t) { return t->LowPassFilter(1000, 70); }},
        {"FFTFilter", [&](IAudioEditor3Transform* t) { return t->FFTFilter(fft.ptr()); }},
        {"Resample", [](IAudioEditor3Transform* t) { return t->Resample(22050, VARIANT_TRUE, VARIANT_TRUE, 1); }},
        {"NoiseRemove", [](IAudioEditor3Transform* t) { return t->NoiseRemove(50, 2048); }},
        {"PitchShift", [](IAudioEditor3Transform* t) { return t->PitchShift(150); }},
        {"TimeStretch", [](IAudioEditor3Transform* t) { return t->TimeStretch(150); }},
        {"Reverb", [](IAudioEditor3Transform* t) { return t->Reverb(60, 40, 50, 60, 6000, 4); }},
        {"Reverse", [](IAudioEditor3Transform* t) { return t->Reverse(); }},
        {"Silence", [](IAudioEditor3Transform* t) { return t->Silence(); }},
        {"GenerateSilence", [](IAudioEditor3Transform* t) { return t->GenerateSilence(2500); }},
        {"GenerateNoise", [](IAudioEditor3Transform* t) { return t->GenerateNoise(2500, -20, 1); }},
        {"Trim", [](IAudioEditor3Transform* t) { return t->Trim(-90, 10, 2); }},
        {"DeleteSilence", [](IAudioEditor3Transform* t) { return t->DeleteSilence(-90, 100); }},
        {"MixChannels", [&](IAudioEditor3Transform* t) { return t->MixChannels(m.ptr()); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        CComPtr<IAudioEditor3> e = Stereo(original);
        EventRecorder events;
        // The recorder needs the editor to stop the run from inside the event handler.
        events.editor = e;
        // Counted from 0, so the first progress event passes and the second one stops. By then
        // some work is done that has to be dropped.
        events.stopAtBlock = 1;
        ASSERT_EQ(events.DispEventAdvise(e), S_OK);
        // Taken per operation, so a temporary file left after the stop is reported under the name
        // of the one that left it.
        const std::set<std::string> folder = TempFolder();
        // A stop by the user is not an error: the call returns S_OK and the status stays 0.
        EXPECT_EQ(call(Transform(e)), S_OK);
        events.DispEventUnadvise();
        // The end event still comes, exactly once, so a listener learns that the run is over.
        EXPECT_EQ(events.ends, 1);
        EXPECT_EQ(Status(e), 0);
        // A cancelled run must not leave an undo step behind, not even one without effect.
        EXPECT_FALSE(UndoEnabled(e));
        EXPECT_TRUE(DocumentBytes(e) == original);
        EXPECT_EQ(TempFolder(), folder);
        EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
    }
}

}  // namespace
