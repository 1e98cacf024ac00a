/*
 * Drives paste, mix and their from-a-file forms through the editor's interface, then reads the
 * document's samples back and compares them with values worked out in the test. Most tests copy
 * samples with Clip first and build the target with Make or New afterwards: Clip needs a document
 * of its own in the same editor, so the other order would leave the clip's document as the target.
 * Expected values are exact where no rate conversion takes place. Where one does, the tests check
 * length, level or a fitted tone within a tolerance.
 */
#include "PasteFixture.h"

#include <numeric>

using namespace pastetest;

namespace {

class PasteMix : public PasteTest {};

// The frequency of the strongest component between lo and hi Hz (1 Hz steps) over `n` samples
// of one channel.
double PeakFrequency(const std::vector<int32_t>& x, size_t first, size_t n, int stride, int channel, double rate,
                     int lo, int hi)
{
    // Correlates the samples with a cosine and a sine at each whole frequency and keeps the one
    // with the largest squared magnitude. The comparison is strict, so the lower frequency wins a
    // tie and pure silence returns 0. Nothing checks bounds: the caller must see that (first + n)
    // * stride values exist.
    double best = 0, bestF = 0;
    for (int f = lo; f <= hi; ++f) {
        double re = 0, im = 0;
        const double w = 2 * M_PI * f / rate;
        for (size_t i = 0; i < n; ++i) {
            const double v = x[(first + i) * size_t(stride) + size_t(channel)];
            re += v * std::cos(w * double(i));
            im += v * std::sin(w * double(i));
        }
        const double m = re * re + im * im;
        if (m > best) best = m, bestF = f;
    }
    return bestF;
}

}  // namespace

TEST_F(PasteMix, PasteOverASelectionFadesInAndIsOneUndoStep)
{
    auto e = NewEditor();
    // The pasted level is the negative of the document's, so the fade sweeps from 1000 to -1000
    // and each blend weight shows up as a distinct value.
    Clip(e, 44100, 1, 16, 0, Repeat(1000, -1000));
    Make(e, 44100, 1, 16, 0, Repeat(88200, 1000));
    Select(e, 10000, 20000);
    const std::vector<uint8_t> before = DocumentBytes(e);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->Paste(), S_OK);
    sink.DispEventUnadvise();
    // One end event for the whole paste, although removing the selection and inserting the clip
    // both change the document.
    EXPECT_EQ(sink.ends, 1);
    ASSERT_FALSE(sink.blocks.empty());

    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    ASSERT_EQ(v.size(), 88200u - 10000u + 1000u);
    EXPECT_EQ(Frames(e), 79200);
    // w = sin(i pi / 882): the old 1000 fades into the pasted -1000 over 441 frames.
    const std::pair<int, int> expected[] = {{0, 1000},   {1, 992},     {100, 302},  {220, -411},
                                            {440, -999}, {441, -1000}, {999, -1000}};
    // The blend is old * (1 - w) + new * w, here 1000 - 2000w. At i = 220, w is about 0.706, which
    // gives -411. From i = 441 on the clip stands alone. The tolerance of 1 allows for rounding.
    for (auto [i, value] : expected) EXPECT_NEAR(v[size_t(10000 + i)], value, 1) << "frame " << i;
    // The frames on either side of the pasted 1000 keep the old level: the fade starts inside the
    // paste, and its end has no fade back.
    EXPECT_EQ(v[9999], 1000);
    EXPECT_EQ(v[11000], 1000);
    // The selection afterwards covers what was pasted, 1000 frames, and not the 10000 frames it
    // replaced.
    EXPECT_EQ(Selection(e), (std::pair<LONGLONG, LONGLONG>{10000, 11000}));

    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
}

TEST_F(PasteMix, AnInsertionAtTheCursorKeepsEveryOldFrame)
{
    auto e = NewEditor();
    Clip(e, 44100, 1, 16, 0, Repeat(1000, -3000));
    std::vector<int32_t> old(3000);
    // Each old sample equals its own frame number, so a lost, repeated or shifted frame shows up
    // at once.
    std::iota(old.begin(), old.end(), 0);
    Make(e, 44100, 1, 16, 0, old);
    Cursor(e, 1500);
    ASSERT_EQ(e->Paste(), S_OK);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    ASSERT_EQ(v.size(), 4000u);
    for (size_t i = 0; i < 1500; ++i) ASSERT_EQ(v[i], old[i]) << i;
    // The old frames after the cursor move by the clip's 1000 frames and stay unblended. The fade
    // at 1500 works on a copy of them, so old frame 1500 is found both at 1500 and at 2500.
    for (size_t i = 1500; i < 3000; ++i) ASSERT_EQ(v[i + 1000], old[i]) << i;
    EXPECT_EQ(v[1500], 1500);  // w = 0: the old frame at the cursor
    EXPECT_EQ(v[1500 + 441], -3000);
    EXPECT_EQ(Selection(e), (std::pair<LONGLONG, LONGLONG>{1500, 2500}));
}

TEST_F(PasteMix, AMonoClipboardKeepsItsLevelInAMonoDocument)
{
    auto e = NewEditor();
    std::vector<int32_t> ramp(5000);
    // A ramp in steps of 13 from -30000 that wraps once, at i = 4616 (60008 % 60000 - 30000 =
    // -29992). It uses nearly the full 16-bit range, so any change of gain would alter many
    // samples.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int32_t(i * 13 % 60000) - 30000;
    Clip(e, 22050, 1, 16, 0, ramp);
    // A document mask of 1 and the clipboard's 0 name one layout.
    Make(e, 22050, 1, 16, 1, Repeat(100, 7));
    CComPtr<IAudioEditor3Transform> t;
    ASSERT_EQ(e->get_Transform(&t), S_OK);
    // With smoothing on, the first frames would be blended with the document and the exact
    // comparison below would fail.
    ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
    Cursor(e, 100);
    ASSERT_EQ(e->Paste(), S_OK);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    ASSERT_EQ(v.size(), 5100u);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), v.begin() + 100));
}

TEST_F(PasteMix, AHighRateClipboardIsConvertedWithoutSeamsAtTheBlockJoins)
{
    // Twelve seconds: more than one paste block of ten seconds at the document's rate.
    const std::string src = Path("tone96k.wav");
    ASSERT_TRUE(testsupport::SoxSynth(src, 96000, 2, 24, 12, {"sine", "1000", "sine", "1000"}, "0.5"));
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    // The selection counts frames at the clipboard's own rate of 96000, not at the rate of the
    // document that receives them.
    Select(e, 0, 96000 * 12);
    ASSERT_EQ(e->Copy(), S_OK);
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    ASSERT_EQ(e->Paste(), S_OK);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    const size_t frames = v.size() / 2;
    EXPECT_NEAR(double(frames), 44100.0 * 12, 2.0);
    // The window is one second long and centred on the ten-second point, so it spans the block
    // join. One second also makes the 1 Hz steps distinct frequencies.
    EXPECT_EQ(PeakFrequency(v, 44100 * 10 - 22050, 44100, 2, 0, 44100, 950, 1050), 1000);
    // One sine fits the whole result: a block join that slipped by a fraction of a sample would
    // leave hundreds of steps of error behind it.
    for (int c = 0; c < 2; ++c) {
        // Sums for a least-squares fit of y = a * sin + b * cos. Fitting both terms finds the
        // tone's phase as well, which the conversion may have moved.
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        const double w = 2 * M_PI * 1000 / 44100;
        for (size_t f = 0; f < frames; ++f) {
            const double s = std::sin(w * double(f)), k = std::cos(w * double(f)), y = v[f * 2 + size_t(c)];
            ss += s * s, sc += s * k, cc += k * k, ys += y * s, yc += y * k;
        }
        // Solves the two normal equations by Cramer's rule. The determinant is far from zero
        // because the sums run over many periods of the tone.
        const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double worst = 0;
        // (Away from the tone's abrupt start and end, where a band-limited converter rings.)
        for (size_t f = 200; f + 200 < frames; ++f)
            worst = std::max(
                worst, std::abs(v[f * 2 + size_t(c)] - (a * std::sin(w * double(f)) + b * std::cos(w * double(f)))));
        // hypot(a, b) is the amplitude whatever the phase; half of full scale is 16383.
        EXPECT_NEAR(std::hypot(a, b), 16383, 50);
        EXPECT_LT(worst, 40) << "channel " << c;
    }
}

TEST_F(PasteMix, AConvertedClipboardHasTheLengthOfItsTime)
{
    // 22050 Hz mono 8-bit into 44100 Hz stereo 16-bit: twice the frames.
    auto e = NewEditor();
    std::vector<int32_t> clip(2205);
    // Unsigned 8-bit silence is 128, so the sine swings between about 68 and 188.
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = 128 + int32_t(60 * std::sin(double(i) * 0.1));
    Clip(e, 22050, 1, 8, 0, clip);
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    ASSERT_EQ(e->Paste(), S_OK);
    // 2205 frames at 22050 Hz last 0.1 s, which is 4410 frames at 44100 Hz. Frames counts a stereo
    // pair once, so the second channel adds nothing.
    EXPECT_NEAR(double(Frames(e)), 4410, 4);
}

TEST_F(PasteMix, MixAddsWithGainsAndSaturatesForEachSampleSize)
{
    struct Case {
        int bits;
        std::vector<int32_t> doc, clip;
    };
    // The selection starts at frame 1, so clip sample 0 meets document sample 1. In the 16-bit row
    // -32768 + 0.5 * -2 saturates at -32768, and 7 + 0.5 * 3 = 8.5 truncates to 8.
    const Case cases[] = {
        {16, {1000, -1000, 30000, -30000, 32767, -32768, 5, 7, 9, 11}, {2000, 2000, 8000, -8000, -2, 2, 3, -3}},
        {8, {128, 200, 10, 255, 0, 128, 129, 127, 140, 150}, {128, 60, 0, 255, 255, 1, 131, 125}},
        {24,
         {1000, -1000, 8000000, -8000000, 8388607, -8388608, 6, 7, 8, 9},
         {2000, 2000, 2000000, -2000000, -3, 3, 5, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        auto e = NewEditor();
        Clip(e, 8000, 1, c.bits, 0, c.clip);
        Make(e, 8000, 1, c.bits, 0, c.doc);
        Select(e, 1, 9);
        // The first gain is the document's and the second the clipboard's, both in percent.
        ASSERT_EQ(e->Mix(100, 50), S_OK);
        const std::vector<uint8_t> bytes = DocumentBytes(e);
        const std::vector<int32_t> v =
            c.bits == 8 ? std::vector<int32_t>(bytes.begin(), bytes.end()) : Samples(bytes, c.bits);
        ASSERT_EQ(v.size(), c.doc.size());
        for (size_t i = 0; i < v.size(); ++i) {
            double m = c.doc[i];
            // Samples 0 and 9 lie outside the selection and must come back unchanged.
            if (i >= 1 && i < 9) {
                const double a = c.clip[i - 1], o = c.doc[i];
                // In 8 bits both values are taken relative to 128 before they are added: document
                // 10 and clip 60 give 128 - 34 - 118 = -24, clamped to 0. The 24-bit sum is formed
                // and clamped at 32-bit scale, then brought down by 256 with floor.
                if (c.bits == 8)
                    m = std::clamp(std::trunc(128 + 0.5 * (a - 128) + (o - 128)), 0.0, 255.0);
                else if (c.bits == 16)
                    m = std::clamp(std::trunc(0.5 * a + o), -32768.0, 32767.0);
                else
                    m = std::floor(std::clamp(std::trunc(0.5 * a * 256 + o * 256), -2147483647.0, 2147483647.0) / 256);
            }
            EXPECT_EQ(v[i], int32_t(m)) << "sample " << i;
        }
        EXPECT_EQ(Selection(e), (std::pair<LONGLONG, LONGLONG>{1, 9}));
    }
}

TEST_F(PasteMix, MixStopsAtTheSelectionEndAndRunsToTheEndWithoutOne)
{
    auto e = NewEditor();
    Clip(e, 8000, 1, 16, 0, Repeat(50, 100));
    Make(e, 8000, 1, 16, 0, Repeat(40, 1));
    // The selection holds 10 frames and the clip 50, so 40 clip frames go unused.
    Select(e, 10, 20);
    ASSERT_EQ(e->Mix(100, 100), S_OK);
    std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(v[i], i >= 10 && i < 20 ? 101 : 1) << i;
    // At a cursor the clipboard goes on to the document's end, which keeps its length.
    Cursor(e, 25);
    // Frames 25 to 39 were outside the first mix, so they too become 1 + 100 and not 201.
    ASSERT_EQ(e->Mix(100, 100), S_OK);
    v = Samples(DocumentBytes(e), 16);
    ASSERT_EQ(v.size(), 40u);
    for (size_t i = 25; i < 40; ++i) EXPECT_EQ(v[i], 101) << i;
    // A clipboard shorter than the selection leaves the rest of it as it was.
    Clip(e, 8000, 1, 16, 0, Repeat(5, 100));
    Make(e, 8000, 1, 16, 0, Repeat(40, 1));
    Select(e, 0, 30);
    ASSERT_EQ(e->Mix(100, 100), S_OK);
    v = Samples(DocumentBytes(e), 16);
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(v[i], i < 5 ? 101 : 1) << i;
}

TEST_F(PasteMix, MixFromAnMp3FileAddsWhatFfmpegDecodes)
{
    const std::string wav = Path("mix-src.wav");
    ASSERT_TRUE(testsupport::SoxSynth(wav, 44100, 1, 16, 3, {"sine", "440"}, "0.4"));
    const std::string mp3 = Ffmpeg(wav, "mix-src.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"});
    ASSERT_FALSE(mp3.empty());
    const std::string ref = Path("mix-ref.raw");
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-i", mp3, "-f", "s16le", "-ac", "1", "-ar", "44100", ref}), 0);
    const std::vector<int32_t> decoded = Samples(ReadAll(ref), 16);
    // At least two seconds of reference must exist, since the shifted indices below reach up to
    // 1200 samples past the ones compared.
    ASSERT_GT(decoded.size(), 44100u * 2);

    auto e = NewEditor();
    // A level of 20000 plus a tone peaking near 13100 passes 32767, so the mix also saturates;
    // hence the min in the expected values.
    Make(e, 44100, 1, 16, 0, Repeat(44100 * 2, 20000));
    Select(e, 0, 44100 * 2);
    ASSERT_EQ(e->MixFromFile(100, B(mp3), 100), S_OK);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    ASSERT_EQ(v.size(), 44100u * 2);
    // The decoders may differ by the codec's priming: find the shift and compare there.
    int bestShift = 0;
    double bestError = 1e300;
    // The tone nearly repeats every 100 samples, so several shifts fit fairly well. The smallest
    // total error over 1000 samples picks one of them.
    for (int shift = -1200; shift <= 1200; ++shift) {
        double error = 0;
        for (size_t i = 20000; i < 21000; ++i)
            error += std::abs(double(v[i]) - std::min(32767.0, 20000.0 + decoded[size_t(int(i) + shift)]));
        if (error < bestError) bestError = error, bestShift = shift;
    }
    EXPECT_LE(std::abs(bestShift), 1105);
    int32_t worst = 0;
    // Leaving out 2000 samples at each end keeps every shifted index inside the decoded data.
    for (size_t i = 2000; i < 44100 * 2 - 2000; ++i) {
        const int32_t expected = std::min(32767, 20000 + decoded[size_t(int(i) + bestShift)]);
        worst = std::max(worst, std::abs(v[i] - expected));
    }
    EXPECT_LE(worst, 1) << "shift " << bestShift;
}

TEST_F(PasteMix, PasteFromAFileReplacesTheSelectionInTheDocumentsFormat)
{
    const std::string src = Path("paste-src.wav");
    ASSERT_TRUE(testsupport::SoxSynth(src, 22050, 2, 16, 1, {"sine", "500", "sine", "700"}, "0.5"));
    auto e = NewEditor();
    Make(e, 44100, 1, 16, 0, Repeat(44100, 3));
    Select(e, 1000, 2000);
    const std::vector<uint8_t> before = DocumentBytes(e);
    ASSERT_EQ(e->PasteFromFile(B(src)), S_OK);
    // One second of source becomes 44100 frames in place of the 1000 selected.
    EXPECT_NEAR(double(Frames(e)), 44100 - 1000 + 44100, 50);
    const auto sel = Selection(e);
    EXPECT_EQ(sel.first, 1000);
    // Counted back from the end: 42100 old frames follow the paste, whatever exact length the
    // conversion gave.
    EXPECT_EQ(sel.second, Frames(e) - (44100 - 2000));
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
}

TEST_F(PasteMix, AnEmptyClipboardRemovesTheSelectionAsOneStep)
{
    auto e = NewEditor();
    Make(e, 8000, 1, 16, 0, Repeat(100, 5));
    // A clipboard file with a header and no samples.
    CAudioTempFile empty;
    // Overwrites the editor's own clipboard file, so Paste finds a clipboard that exists but holds
    // no frames.
    ASSERT_TRUE(empty.Create(BstrToUtf8(Impl(e).ClipboardFile()).c_str(), 8000, 1, 16, 0));
    empty.Close();
    Select(e, 10, 30);
    ASSERT_EQ(e->Paste(), S_OK);
    EXPECT_EQ(Frames(e), 80);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(Frames(e), 100);
}

TEST_F(PasteMix, MixFromAFileWithoutASelectionRunsToTheEnd)
{
    const std::string src = Path("mix-cursor.wav");
    ASSERT_TRUE(testsupport::SoxSynth(src, 8000, 1, 16, 1, {"sine", "300"}, "0.5"));
    const std::vector<int32_t> added = Samples(WavData(src), 16);
    auto e = NewEditor();
    Make(e, 8000, 1, 16, 0, Repeat(3000, 10));
    Cursor(e, 1000);
    ASSERT_EQ(e->MixFromFile(100, B(src), 100), S_OK);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    ASSERT_EQ(v.size(), 3000u);
    // Source and document share rate, channels and sample size, so the sums are exact. Only the
    // first 2000 of the source's 8000 samples fit behind the cursor.
    for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(v[i], i < 1000 ? 10 : 10 + added[i - 1000]) << i;
}

TEST_F(PasteMix, AClipboardAtACloseRateKeepsItsLevel)
{
    // 44.1 kHz into 48 kHz: the tone's amplitude stays (within 0.1 dB) and so does its length.
    std::vector<int32_t> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int32_t(std::lrint(10000 * std::sin(2 * M_PI * 1000 * double(i) / 44100)));
    auto e = NewEditor();
    Clip(e, 44100, 1, 16, 0, tone);
    ASSERT_EQ(e->New(48000, 1, 16, 0), S_OK);
    ASSERT_EQ(e->Paste(), S_OK);
    EXPECT_EQ(Frames(e), 48000);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    int32_t peak = 0;
    // Skips both ends, where the paste fade and the converter's edges change the level. At 48
    // frames a period some frame lies within 3.75 degrees of each crest, which costs only about
    // 0.02 dB of the 0.1 allowed.
    for (size_t f = 1000; f + 1000 < v.size(); ++f) peak = std::max(peak, std::abs(v[f]));
    EXPECT_NEAR(20 * std::log10(peak / 10000.0), 0.0, 0.1);
}
