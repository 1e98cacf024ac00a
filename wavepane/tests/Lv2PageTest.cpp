// The property page of Hollowbrim's LV2 plug-ins through VSTTransform, on the offscreen platform.
#include "GuiApplication.h"
#include "TransformFixture.h"

#include <QSlider>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

using namespace transformtest;

class Lv2PageTest : public TransformTest {
protected:
    void TearDown() override
    {
        unsetenv("LV2_PATH");
        TransformTest::TearDown();
    }
    // The VSTTransform of a new document with the system's LV2 plug-ins loaded, and the number of
    // the plug-in of that name (-1 if missing).
    LONG Loaded(const std::string& plugin, CComPtr<IAudioEditor3VSTTransform>& v)
    {
        setenv("LV2_PATH", "/usr/lib/lv2", 1);
        m_Editor = Document(44100, 2, 16, {});
        EXPECT_EQ(m_Editor->put_VSTTransformEnabled(VARIANT_TRUE), S_OK);
        EXPECT_EQ(m_Editor->get_VSTTransform(&v), S_OK);
        if (!v || FAILED(v->LoadLibraries())) return -1;
        LONG count = 0;
        v->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            CComBSTR name;
            v->get_Name(i, &name);
            if (name.Utf8() == plugin) return i;
        }
        return -1;
    }
    // Once the modal page is up: `move` gets its sliders, then the page is accepted or cancelled.
    static void AnswerPage(std::function<void(const QList<QSlider*>&)> move, bool accept)
    {
        QTimer::singleShot(0, [move, accept] {
            QWidget* page = QApplication::activeModalWidget();
            ASSERT_TRUE(page);
            move(page->findChildren<QSlider*>());
            QMetaObject::invokeMethod(page, accept ? "accept" : "reject");
        });
    }
    CComPtr<IAudioEditor3> m_Editor;
};

TEST_F(Lv2PageTest, ThePageHasASliderPerControlAndMovesTheParameters)
{
    ASSERT_TRUE(guitest::GuiApplication());
    CComPtr<IAudioEditor3VSTTransform> v;
    const LONG limiter = Loaded("Fast Lookahead limiter", v);
    ASSERT_GE(limiter, 0);
    // Three input controls: gain -20..20 dB, limit -20..0 dB, release 0.01..2 s; the outputs
    // (attenuation, latency) get no slider.
    QStringList names;
    AnswerPage(
        [&](const QList<QSlider*>& sliders) {
            for (QSlider* s : sliders) {
                names << s->objectName();
                if (s->objectName() == "Input gain (dB)") s->setValue(s->maximum());
                if (s->objectName() == "Limit (dB)") s->setValue(s->minimum());
            }
        },
        true);
    ASSERT_EQ(v->PropertyPage(limiter), S_OK);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Input gain (dB)", "Limit (dB)", "Release time (s)"}));
    ASSERT_EQ(v->put_Num(limiter), S_OK);
    double gain = 0, limit = 0, release = 0;
    v->GetParameter(0, &gain);
    v->GetParameter(1, &limit);
    v->GetParameter(2, &release);
    EXPECT_EQ(gain, 20.0);
    EXPECT_EQ(limit, -20.0);
    EXPECT_NEAR(release, 0.5075, 1e-4) << "an untouched slider keeps its value";
}

TEST_F(Lv2PageTest, CancellingThePageKeepsTheParameters)
{
    ASSERT_TRUE(guitest::GuiApplication());
    CComPtr<IAudioEditor3VSTTransform> v;
    const LONG amp = Loaded("Simple amplifier", v);
    ASSERT_GE(amp, 0);
    int count = -1;
    AnswerPage(
        [&](const QList<QSlider*>& sliders) {
            count = int(sliders.size());
            for (QSlider* s : sliders) s->setValue(s->maximum());
        },
        false);
    ASSERT_EQ(v->PropertyPage(amp), S_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(v->put_Num(amp), S_OK);
    double gain = -1;
    v->GetParameter(0, &gain);
    EXPECT_EQ(gain, 0.0);
}

}  // namespace
