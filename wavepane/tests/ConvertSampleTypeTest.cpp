/*
 * Converts documents between channel layouts, sample rates and bit depths and compares the
 * resulting PCM with worked-out values or with a sox reference. A test fills an editor through
 * Make or OpenFile, fetches the conversion object with Options, calls Process with rate, channels,
 * bits and mask, and reads the samples back. An EventRecorder is attached only around the calls
 * whose events are counted, so setup events stay out of the totals. Undo then shows whether a
 * history step was made.
 */
#include "PasteFixture.h"

using namespace pastetest;

namespace {

class ConvertSampleType : public PasteTest {
protected:
    static CComPtr<IAudioEditor3ConvertSampleType> Options(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3ConvertSampleType> c;
        e->get_ConvertSampleType(&c);
        return c;
    }
    // Cuts out one interleaved frame as the half-open range f * channels to (f + 1) * channels.
    // Frame 1000 of a 4-channel vector is elements 4000 to 4003. The vector must reach the end of
    // that frame, so check its size first.
    static std::vector<int32_t> Frame(const std::vector<int32_t>& v, size_t f, int channels)
    {
        return std::vector<int32_t>(v.begin() + long(f) * channels, v.begin() + long(f + 1) * channels);
    }
};

// Level of `freq` in a block of one channel of interleaved samples (a windowed single-bin DFT).
double Level(const std::vector<int32_t>& x, int stride, double rate, double freq, size_t first, size_t n)
{
    // The Hann weights sum to n / 2 and a sine splits its amplitude between two spectral lines, so
    // a tone of amplitude A gives about A * n / 4. Taking the length of the (re, im) pair drops
    // the phase, so a delay added by a resampler does not change the result.
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
        // first counts frames, not samples, and only the first channel of each frame is read. The
        // last index, (first + n - 1) * stride, must lie inside x.
        const double v = x[(first + i) * size_t(stride)] * w;
        re += v * std::cos(2 * M_PI * freq * double(i) / rate);
        im += v * std::sin(2 * M_PI * freq * double(i) / rate);
    }
    return std::hypot(re, im);
}

}  // namespace

TEST_F(ConvertSampleType, ChannelLayoutsAreMixedAsTheMixerDoes)
{
    struct Case {
        int channels, mask;
        std::vector<int32_t> in;
        int toChannels, toMask;
        std::vector<int32_t> out;
    };
    // For the first row the left result is 1000 + 0.7071 * 1000 + 100 = 1807 and the right one
    // 2000 + 707 + 200 = 2907: centre at -3 dB, back channels at full level, and the 5000 of the
    // low-frequency channel dropped. In the second row the front pair passes unchanged.
    const Case cases[] = {
        {6, 0x3F, {1000, 2000, 1000, 5000, 100, 200}, 2, 3, {1807, 2907}},
        {2, 3, {10000, 4000}, 4, 0x33, {10000, 4000, 8976, 1122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        auto e = NewEditor();
        std::vector<int32_t> doc;
        // A constant signal makes the expected mix the same in every settled frame, so the two
        // frames sampled below can stand for the rest.
        for (int f = 0; f < 4410; ++f) doc.insert(doc.end(), c.in.begin(), c.in.end());
        Make(e, 44100, c.channels, 16, c.mask, doc);
        ASSERT_EQ(Options(e)->Process(44100, c.toChannels, 16, c.toMask), S_OK);
        const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
        // The rate stays at 44100, so the frame count must not change. As an assertion this also
        // guards the iterator arithmetic in Frame, which reads up to frame 4000.
        ASSERT_EQ(v.size(), 4410u * size_t(c.toChannels));
        // Past the mixer's first frames, every frame is the mix.
        for (size_t f : {size_t(1000), size_t(4000)})
            for (int k = 0; k < c.toChannels; ++k)
                EXPECT_NEAR(Frame(v, f, c.toChannels)[size_t(k)], c.out[size_t(k)], 1)
                    << "frame " << f << " channel " << k;
        // The file information has to follow the conversion as well, not just the stored samples.
        LONG n = 0;
        CComPtr<IAudioEditor3FileInfo> info;
        e->get_FileInfo(&info);
        info->get_Channels(&n);
        EXPECT_EQ(n, c.toChannels);
    }
}

TEST_F(ConvertSampleType, ARateChangeKeepsTheToneAndScalesTheMarkers)
{
    const std::string src = Path("conv-44k.wav");
    ASSERT_TRUE(testsupport::SoxSynth(src, 44100, 1, 16, 10, {"sine", "1000"}, "0.5"));
    const std::string soxOut = Path("conv-sox-48k.wav");
    // The -D switch turns off sox's own dither, leaving plain rounding in the reference. With
    // dither the noise floor would be higher and the comparison looser.
    ASSERT_EQ(RunTool({"sox", "-D", src, "-r", "48000", soxOut}), 0);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    CComPtr<IAudioEditor3Markers> markers;
    ASSERT_EQ(e->get_Markers(&markers), S_OK);
    // The marker starts at 1 s and lasts 0.1 s. At 48 kHz the same times are 48000 and 4800
    // samples, which is what is read back below.
    ASSERT_EQ(markers->Insert(44100, 4410, CComBSTR("a"), CComBSTR("")), S_OK);
    const std::vector<uint8_t> before = DocumentBytes(e);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(Options(e)->Process(48000, 1, 16, 0), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    // 441000 * 48000 / 44100 = 480000 frames, give or take one for rounding at the end.
    EXPECT_NEAR(double(Frames(e)), 480000, 1);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    const std::vector<int32_t> s = Samples(WavData(soxOut), 16);
    // The tone at 1 kHz at its level; what lies elsewhere (aliases, images) no higher than sox's.
    const size_t first = 48000 * 4, n = 48000;
    const double tone = Level(v, 1, 48000, 1000, first, n), soxTone = Level(s, 1, 48000, 1000, first, n);
    auto dB = [](double a, double ref) { return 20 * std::log10(a / ref); };
    EXPECT_NEAR(dB(tone, soxTone), 0.0, 0.05);
    double worst = 0, soxWorst = 0;
    // Steps over 220 frequencies from 2000 to 23900 Hz. Starting at 2 kHz keeps the tone itself
    // out of the search for the worst line.
    for (double f = 2000; f < 24000; f += 100) {
        worst = std::max(worst, Level(v, 1, 48000, f, first, n));
        soxWorst = std::max(soxWorst, Level(s, 1, 48000, f, first, n));
    }
    // Recorded before the checks that follow, so the measured figures reach the report when one of
    // those checks fails.
    RecordProperty("spurious_db", std::to_string(20 * std::log10(worst / tone)));
    RecordProperty("sox_spurious_db", std::to_string(20 * std::log10(soxWorst / soxTone)));
    // The image of the tone (44.1 - 1 kHz, folded to 4.9 kHz) and the strongest spurious line
    // lie as low as sox's, at the floor of 16-bit rounding (about -105 dB).
    EXPECT_LE(dB(Level(v, 1, 48000, 4900, first, n), tone), dB(Level(s, 1, 48000, 4900, first, n), soxTone) + 1.0);
    EXPECT_LE(dB(worst, tone), dB(soxWorst, soxTone) + 1.0);
    // Markers are numbered from 1, and the getters work on the selected one. The interface was
    // fetched before the conversion and is still used after it.
    markers->put_Num(1);
    LONG position = 0, length = 0;
    markers->get_Position(&position);
    markers->get_Length(&length);
    EXPECT_EQ(position, 48000);
    EXPECT_EQ(length, 4800);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
    EXPECT_EQ(Frames(e), 441000);
}

TEST_F(ConvertSampleType, LoweringTheRateRemovesWhatLiesAboveTheNewNyquist)
{
    // 48 kHz stereo to 22050 Hz: a 15 kHz tone in the left channel goes, a 2 kHz tone in the right stays.
    std::vector<int32_t> in;
    // Two seconds of interleaved frames, left sample first. The new Nyquist limit is 11025 Hz, so
    // 15 kHz that was not filtered out would fold to 22050 - 15000 = 7050 Hz and show up in the
    // peak.
    for (int i = 0; i < 48000 * 2; ++i) {
        in.push_back(int32_t(std::lrint(16000 * std::sin(2 * M_PI * 15000 * i / 48000.0))));
        in.push_back(int32_t(std::lrint(16000 * std::sin(2 * M_PI * 2000 * i / 48000.0))));
    }
    auto e = NewEditor();
    Make(e, 48000, 2, 16, 3, in);
    ASSERT_EQ(Options(e)->Process(22050, 2, 16, 3), S_OK);
    EXPECT_EQ(Frames(e), 44100);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    std::vector<int32_t> left, right;
    for (size_t f = 0; f < v.size() / 2; ++f) left.push_back(v[2 * f]), right.push_back(v[2 * f + 1]);
    int32_t peak = 0;
    // Skips 1000 frames at both ends, where the filter runs over the edge of the signal. Writing
    // the bound as f + 1000 avoids an unsigned wrap if the result were shorter than that.
    for (size_t f = 1000; f + 1000 < left.size(); ++f) peak = std::max(peak, std::abs(left[f]));
    EXPECT_LE(peak, 2);  // below -78 dB of the tone: what is left is rounding
    // Measures one second from 0.5 s on. By the A * n / 4 rule a full-level tone gives 16000 *
    // 22050 / 4 = 88200000, so the ratio must be 1 within one percent.
    EXPECT_NEAR(Level(right, 1, 22050, 2000, 11025, 22050) / (16000 * 22050 / 4.0), 1.0, 0.01);
}

TEST_F(ConvertSampleType, SixteenToEightBitsWithTriangularDither)
{
    // Values near half a step of 8 bits, where the noise decides.
    const std::vector<int32_t> in = {129, 130, 128, 387, -129, -130, 100, -100, 1000, -1000, 32767, -32768};
    // The plain row fits 128 + round(v * 127 / 32767): 129 gives 0.49998 and stays at 128, 130
    // gives 0.504 and becomes 129, and -32768 ends at 1, not 0. Dither changes just two entries
    // here, those of 130 and -130. Its row is exact, so the noise has to be the same on every run.
    for (bool dither : {false, true}) {
        SCOPED_TRACE(dither);
        auto e = NewEditor();
        Make(e, 44100, 1, 16, 0, in);
        auto o = Options(e);
        o->SetDitheringEnabled(dither ? VARIANT_TRUE : VARIANT_FALSE);
        // The type is set in both rounds, which also shows that it has no effect while dithering
        // is disabled.
        o->SetDitheringType(1);
        ASSERT_EQ(o->Process(44100, 1, 8, 0), S_OK);
        const std::vector<uint8_t> v = DocumentBytes(e);
        const std::vector<uint8_t> expected =
            dither ? std::vector<uint8_t>{128, 128, 128, 129, 128, 128, 128, 128, 132, 124, 255, 1}
                   : std::vector<uint8_t>{128, 129, 128, 129, 128, 127, 128, 128, 132, 124, 255, 1};
        EXPECT_EQ(v, expected);
    }
    // Dithering on with the default type 0 is no dither.
    auto e = NewEditor();
    Make(e, 44100, 1, 16, 0, in);
    Options(e)->SetDitheringEnabled(VARIANT_TRUE);
    ASSERT_EQ(Options(e)->Process(44100, 1, 8, 0), S_OK);
    EXPECT_EQ(DocumentBytes(e), (std::vector<uint8_t>{128, 129, 128, 129, 128, 127, 128, 128, 132, 124, 255, 1}));
}

TEST_F(ConvertSampleType, NothingToDoAndBadFormats)
{
    auto e = NewEditor();
    // Without a document: nothing, S_OK.
    EXPECT_EQ(Options(e)->Process(22050, 1, 8, 0), S_OK);
    Make(e, 44100, 2, 16, 3, Repeat(200, 5));
    const std::vector<uint8_t> before = DocumentBytes(e);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // Rate, channels and bits match the document, so a different mask is not a conversion: S_OK,
    // no event and no history step.
    EXPECT_EQ(Options(e)->Process(44100, 2, 16, 0x30), S_OK);  // the mask alone
    // Columns are rate, channels, bits and mask. Each row breaks one value and keeps the others
    // usable, so a refusal can be tied to that value.
    const LONG bad[][4] = {{44100, 0, 16, 3}, {44100, 19, 16, 0}, {44100, 2, 12, 3}, {0, 2, 16, 3}, {-5, 2, 16, 3}};
    for (const auto& f : bad) EXPECT_EQ(Options(e)->Process(f[0], f[1], f[2], f[3]), wavepane::kHrInvalidArgument);
    sink.DispEventUnadvise();
    // The sink was attached across the no-op and the refusals, so neither kind of call may raise
    // an end event.
    EXPECT_EQ(sink.ends, 0);
    EXPECT_EQ(DocumentBytes(e), before);
    // No step was made: one undo goes back to the empty document.
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(Frames(e), 0);
}

TEST_F(ConvertSampleType, ACancelInTheFirstBlockLeavesTheDocumentAndHistory)
{
    auto e = NewEditor();
    Make(e, 44100, 2, 16, 3, Repeat(2 * 44100, 1234));
    const std::vector<uint8_t> before = DocumentBytes(e);
    EventRecorder sink;
    sink.editor = e;
    // Stops at the first block event, while the document still has to be exactly as before.
    sink.stopAtBlock = 0;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // A cancelled conversion still returns S_OK. A caller learns of it from the unchanged
    // document, not from the result code.
    ASSERT_EQ(Options(e)->Process(22050, 1, 16, 0), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(DocumentBytes(e), before);
    EXPECT_EQ(Frames(e), 44100);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(Frames(e), 0);  // the step before was the empty New
}
