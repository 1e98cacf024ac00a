// The dialogs' preview through the control's live preview, played into the test ALSA file
// device: a slider moved during the preview reaches the device within two blocks.
#include "EffectsFixture.h"

#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/effects/TfrmSimpleEffectForm.h"
#include "suite/tests/DeviceTestEnv.h"

#include <QPushButton>
#include <QSlider>

#include <cstdio>

using namespace effects;
using namespace effectstest;

namespace {

// A mono 16-bit WAV file of `frames` frames of the value `v`.
std::string ConstantWav(const std::string& name, int rate, size_t frames, int16_t v)
{
    const std::string p = Path(name);
    // One channel of 16 bits makes two bytes a frame.
    const uint32_t data = uint32_t(frames * 2);
    // Writes the lowest n bytes of x, low byte first, as WAV files need: 44100 with n = 4 gives 44
    // AC 00 00 in hex.
    auto le = [](std::vector<uint8_t>& b, uint32_t x, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(x >> (8 * i)));
    };
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows this field: 36 bytes of header and the data. For 44100
    // frames that is 36 + 88200 = 88236.
    le(b, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    le(b, 16, 4);
    // Format 1 is plain PCM, and the second 1 is the channel count. The byte rate, the two bytes a
    // frame and the 16 bits below must agree with them.
    le(b, 1, 2);
    le(b, 1, 2);
    le(b, uint32_t(rate), 4);
    le(b, uint32_t(rate * 2), 4);
    le(b, 2, 2);
    le(b, 16, 2);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    le(b, data, 4);
    for (size_t i = 0; i < frames; ++i) le(b, uint16_t(v), 2);
    devicetest::WriteFile(p, b);
    return p;
}

// The index counts samples, not bytes. The cast to 16 bits restores the sign: bytes E8 03 give
// 1000, and FE FF give -2.
int Sample16(const std::vector<uint8_t>& pcm, size_t i) { return int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)); }

// Counts the editor's block and end events and can run a test's action at a chosen block. The
// tests wait on ends, and onBlock is where they move a slider while the preview is running.
class Blocks : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT BlockOperation(LONG) override
    {
        ++blocks;
        // The count is raised first, so the first block is reported as 1 and never as 0.
        if (onBlock) onBlock(blocks);
        return S_OK;
    }
    HRESULT EndOperation() override
    {
        ++ends;
        return S_OK;
    }
    int blocks = 0, ends = 0;
    std::function<void(int)> onBlock;
};

class Preview : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        devicetest::UiApartment();
        alsa = devicetest::UseTestAlsa();
    }
    devicetest::TestAlsa alsa;
};

TEST_F(Preview, ASliderMovedDuringThePreviewIsHeardWithinTwoBlocks)
{
    // With a constant input, each played sample shows directly which gain was applied to it.
    const std::string wav = ConstantWav("constant.wav", 44100, 44100, 1000);
    CComPtr<IAudioEditor3> e = OpenEditor(wav);
    ASSERT_TRUE(e);
    const std::vector<uint8_t> before = Samples(e, "before.wav");
    // The check further down wants the exact new value from the first changed frame on, which
    // leaves no room for a smoothed transition.
    Transform(e)->put_SmoothEnabled(VARIANT_FALSE);
    TPresetsDocument doc(QString::fromStdString(Path("preview-presets.xml")));
    ASSERT_TRUE(doc.Open());
    TfrmEffectForm form;
    form.BindPresets(&doc, "/h/");
    form.m_effectId = 1;
    form.m_editor = e;
    form.show();
    QSlider* level = form.findChild<QSlider*>("tbAmplifyLevel");
    // At 0 dB the samples are played unchanged, so anything other than 1000 marks the slider
    // change.
    level->setValue(0);

    Blocks events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    constexpr int kChangeAt = 3;
    events.onBlock = [&](int block) {
        if (block == kChangeAt) level->setValue(6);
    };
    Answerer answers;
    // The click returns while the preview is still running, which the caption Stop shows. The
    // events then arrive through the message pump.
    form.btnPreview->click();
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(' ').toStdString();
    EXPECT_EQ(form.btnPreview->text(), "Stop");
    ASSERT_TRUE(devicetest::UiApartment().PumpUntil([&] { return events.ends > 0; }, std::chrono::seconds(30)));
    events.DispEventUnadvise();
    // The editor's end of operation: the main window puts the dialog back to idle.
    form.EnableParameterControls(true);
    form.btnPreview->setText(form.m_previewText);

    // The device file starts with silence that is not part of the sound, so it is cut before
    // frames are counted. The step is 2 for a mono frame and 4 in the stereo tests.
    const std::vector<uint8_t> played = devicetest::AfterLeadingSilence(devicetest::ReadFile(alsa.playbackFile), 2);
    ASSERT_GE(played.size(), 44100u * 2);
    // 6 dB is a factor of 10^0.3, about 1.9953, so 1000 becomes 1995.
    const int louder = int(std::lround(1000 * std::pow(10.0, 6 * 0.05)));
    size_t first = 0;
    while (first < 44100 && Sample16(played, first) == 1000) ++first;
    // A block is 100 ms, 4410 frames at 44100 Hz. The change may be heard from frame 8820, one
    // block early for the way blocks are counted, up to frame 22050.
    const size_t block = 4410;
    EXPECT_GE(first, kChangeAt * block - block);
    EXPECT_LE(first, (kChangeAt + 2) * block);
    for (size_t i = first; i < 44100; ++i)
        if (Sample16(played, i) != louder) {
            ADD_FAILURE() << "frame " << i << ": " << Sample16(played, i);
            break;
        }
    std::printf("the new gain was heard from frame %zu (block %zu)\n", first, first / block);
    // A preview edits nothing.
    EXPECT_EQ(Samples(e, "after.wav"), before);
    LONG mode = -1;
    e->get_PreviewMode(&mode);
    EXPECT_EQ(mode, 0);
}

// What the device played for a preview of `id` (first slider of its panel moved to `to` at
// block `changeAt`, or never when 0), without the priming silence.
std::vector<uint8_t> PlayedPreview(const std::string& tone, const devicetest::TestAlsa& alsa, TEffectId id,
                                   int changeAt, int to, std::vector<uint8_t>* documentAfter = nullptr)
{
    // Removed first, so a preview that plays nothing cannot be mistaken for the recording of the
    // run before.
    std::remove(alsa.playbackFile.c_str());
    CComPtr<IAudioEditor3> e = EditorTest::OpenEditorFor(tone);
    if (!e) return {};
    TPresetsDocument doc(QString::fromStdString(Path("preview-all.xml")));
    doc.Open();
    TfrmEffectForm form;
    form.BindPresets(&doc, "/h/");
    form.m_effectId = id;
    form.m_editor = e;
    form.show();
    QSlider* slider = nullptr;
    for (const TEffectParam& p : EffectParams(id))
        if (!slider && p.control == TParamControl::Slider) slider = form.findChild<QSlider*>(p.slider);
    Blocks events;
    events.DispEventAdvise(e);
    events.onBlock = [&](int block) {
        // Blocks are counted from 1, so a changeAt of 0 never matches and gives an undisturbed
        // run.
        if (block == changeAt && slider) slider->setValue(to);
    };
    Answerer answers;
    form.btnPreview->click();
    devicetest::UiApartment().PumpUntil([&] { return events.ends > 0; }, std::chrono::seconds(30));
    events.DispEventUnadvise();
    form.EnableParameterControls(true);
    if (documentAfter) *documentAfter = EditorTest::SamplesOf(e, "preview-doc.wav");
    EXPECT_TRUE(answers.messages.isEmpty()) << id;
    return devicetest::AfterLeadingSilence(devicetest::ReadFile(alsa.playbackFile), 4);
}

TEST_F(Preview, EveryEffectPreviewsAndItsSliderReachesTheDeviceWithinTwoBlocks)
{
    const std::string tone = Tone("preview-tone.wav", 3.0);
    ASSERT_FALSE(tone.empty());
    const std::vector<uint8_t> document = SamplesOf(OpenEditorFor(tone), "preview-original.wav");
    constexpr int kChangeAt = 3;
    // A player buffer: 100 ms of stereo 16-bit; 300 ms for the noise remover; time stretch reads
    // five times as much.
    auto blockBytes = [](TEffectId id) { return size_t(4410 * 4) * (id == 16 ? 3 : id == 12 ? 5 : 1); };
    QStringList live, notLive;
    for (TEffectId id = 1; id <= 20; ++id) {
        if (id == 14 || id == 15) continue;  // the simple dialog's
        SCOPED_TRACE(id);
        std::vector<uint8_t> after;
        // The undisturbed run is the reference: the first byte where the second run differs is the
        // moment the slider was heard.
        const std::vector<uint8_t> plain = PlayedPreview(tone, alsa, id, 0, 0, &after);
        // Half the document's size is enough here, which leaves room for an effect whose output is
        // shorter than its input.
        EXPECT_GE(plain.size(), document.size() / 2) << "the preview played";
        EXPECT_EQ(after, document) << "a preview edits nothing";
        const auto params = EffectParams(id);
        const TEffectParam* first = nullptr;
        for (const TEffectParam& p : params)
            if (!first && p.control == TParamControl::Slider) first = &p;
        if (!first || !first->live) continue;
        // The end of the range farther from the default.
        const int to = first->defaultValue - first->minimum > first->maximum - first->defaultValue ? first->minimum
                                                                                                   : first->maximum;
        // Moving to the farther end makes the difference as large as it can be: in a range of 0 to
        // 10 with default 3 the slider goes to 10. The other settings are those of the reference
        // run.
        const std::vector<uint8_t> changed = PlayedPreview(tone, alsa, id, kChangeAt, to);
        size_t differ = 0;
        while (differ < plain.size() && differ < changed.size() && plain[differ] == changed[differ]) ++differ;
        // Equal bytes and equal length mean that the slider had no audible effect. The id is
        // collected and the loop goes on, so one run reports all such effects.
        if (differ == plain.size() && differ == changed.size()) {
            notLive << QString::number(id);
            continue;
        }
        // The limits scale with the effect's own buffer: 17640 bytes normally, 52920 for id 16 and
        // 88200 for id 12. Id 1 must therefore first differ between byte 35280 and byte 88200.
        const size_t block = blockBytes(id);
        live << QString::number(id) + "@" + QString::number(differ / block);
        EXPECT_GE(differ, (kChangeAt - 1) * block);
        EXPECT_LE(differ, (kChangeAt + 2) * block) << "first difference in block " << differ / block;
    }
    std::printf("a slider change was heard for %s; not for %s\n", live.join(' ').toUtf8().constData(),
                notLive.join(' ').toUtf8().constData());
    EXPECT_TRUE(notLive.isEmpty());
}

TEST_F(Preview, TheSimpleDialogPreviewsReverseAndInvert)
{
    const std::string tone = Tone("preview-tone.wav", 3.0);
    for (TEffectId id : {14, 15}) {
        SCOPED_TRACE(id);
        std::remove(alsa.playbackFile.c_str());
        CComPtr<IAudioEditor3> e = OpenEditor(tone);
        const std::vector<uint8_t> before = Samples(e, "simple-before.wav");
        TfrmSimpleEffectForm simple;
        simple.m_effectId = id;
        simple.m_editor = e;
        simple.show();
        Blocks events;
        events.DispEventAdvise(e);
        Answerer answers;
        simple.btnPreview->click();
        ASSERT_TRUE(devicetest::UiApartment().PumpUntil([&] { return events.ends > 0; }, std::chrono::seconds(30)));
        events.DispEventUnadvise();
        EXPECT_TRUE(answers.messages.isEmpty());
        // Reverse and invert keep the length, so at least nine tenths of the document must have
        // reached the device.
        EXPECT_GE(devicetest::AfterLeadingSilence(devicetest::ReadFile(alsa.playbackFile), 4).size(),
                  before.size() * 9 / 10);
        EXPECT_EQ(Samples(e, "simple-after.wav"), before);
    }
}

}  // namespace
