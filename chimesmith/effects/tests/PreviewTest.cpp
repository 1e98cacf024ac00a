// The dialogs' preview through the control's live preview, played into the test ALSA file
// device: a slider moved during the preview reaches the device within two blocks.
#include "EffectsFixture.h"

#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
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
    const uint32_t data = uint32_t(frames * 2);
    auto le = [](std::vector<uint8_t>& b, uint32_t x, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(x >> (8 * i)));
    };
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    le(b, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    le(b, 16, 4);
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

int Sample16(const std::vector<uint8_t>& pcm, size_t i) { return int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8)); }

class Blocks : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT BlockOperation(LONG) override
    {
        ++blocks;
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
    const std::string wav = ConstantWav("constant.wav", 44100, 44100, 1000);
    CComPtr<IAudioEditor3> e = OpenEditor(wav);
    ASSERT_TRUE(e);
    const std::vector<uint8_t> before = Samples(e, "before.wav");
    Transform(e)->put_SmoothEnabled(VARIANT_FALSE);
    TPresetsDocument doc(QString::fromStdString(Path("preview-presets.xml")));
    ASSERT_TRUE(doc.Open());
    TfrmEffectForm form;
    form.BindPresets(&doc, "/h/");
    form.m_effectId = 1;
    form.m_editor = e;
    form.show();
    QSlider* level = form.findChild<QSlider*>("tbAmplifyLevel");
    level->setValue(0);

    Blocks events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    constexpr int kChangeAt = 3;
    events.onBlock = [&](int block) {
        if (block == kChangeAt) level->setValue(6);
    };
    Answerer answers;
    form.btnPreview->click();
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(' ').toStdString();
    EXPECT_EQ(form.btnPreview->text(), "Stop");
    ASSERT_TRUE(devicetest::UiApartment().PumpUntil([&] { return events.ends > 0; }, std::chrono::seconds(30)));
    events.DispEventUnadvise();
    // The editor's end of operation: the main window puts the dialog back to idle.
    form.EnableParameterControls(true);
    form.btnPreview->setText(form.m_previewText);

    const std::vector<uint8_t> played = devicetest::AfterLeadingSilence(devicetest::ReadFile(alsa.playbackFile), 2);
    ASSERT_GE(played.size(), 44100u * 2);
    const int louder = int(std::lround(1000 * std::pow(10.0, 6 * 0.05)));
    size_t first = 0;
    while (first < 44100 && Sample16(played, first) == 1000) ++first;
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

}  // namespace
