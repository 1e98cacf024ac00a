// Pictures of the effect dialogs for a person to look at (kept under test-artefacts/).
#include "EffectsFixture.h"

#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/effects/TfrmSimpleEffectForm.h"

#include <QDir>
#include <QPixmap>

using namespace effects;
using namespace effectstest;

namespace {

// Shows each dialog, lets Qt handle its pending events so that the layout and painting are done,
// and writes a picture of it to the artefact folder. The helper reads the saved picture back and
// compares its size with the widget's, so an unreadable or cut file fails the test; this holds at
// a device pixel ratio of 1.
bool Keep(QWidget& w, const QString& name)
{
    QCoreApplication::processEvents();
    QDir().mkpath(CHIMESMITH_ARTEFACTS);
    // One file per platform: the offscreen and the X server runs may go at once.
    const QString file = QString(CHIMESMITH_ARTEFACTS) + "/" + name + "-" + QGuiApplication::platformName() + ".png";
    return w.grab().save(file) && QPixmap(file).size() == w.size();
}

TEST(Screenshots, EffectDialogs)
{
    App();
    TPresetsDocument doc(QString::fromStdString(Path("shots.xml")));
    ASSERT_TRUE(doc.Open());
    TXMLPresetsType presets = doc.ProfileSet().FindByName("Reverb", true).Presets();
    for (const char* name : {"Small room", "Hall", "Bathroom"}) {
        TXMLPresetType p = presets.Add();
        p.SetName(name);
    }
    TfrmEffectForm form;
    form.BindPresets(&doc, "/h/");
    const struct {
        TEffectId id;
        const char* file;
    } shots[] = {{1, "effect-amplify"}, {11, "effect-reverb"}, {19, "effect-shelf-filters"}};
    for (const auto& s : shots) {
        // The id is set before show, and the dialog is closed after each picture so that the next
        // effect is shown afresh.
        form.m_effectId = s.id;
        form.show();
        EXPECT_TRUE(Keep(form, s.file)) << s.file;
        form.done(mrCancel);
    }
    TfrmSimpleEffectForm simple;
    simple.m_effectId = 14;
    simple.show();
    EXPECT_TRUE(Keep(simple, "effect-simple-reverse"));
    EXPECT_EQ(simple.size(), QSize(412, 101));
}

}  // namespace
