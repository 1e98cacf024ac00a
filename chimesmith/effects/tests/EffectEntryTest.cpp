// The effect buttons and preset menus of the main window on the real control: select all, the
// dialog, the free-space question, and presets applied without a dialog.
#include "EffectsFixture.h"

#include "chimesmith/effects/PresetsStartup.h"
#include "chimesmith/effects/TEffectEntry.h"
#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmSimpleEffectForm.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

#include <cmath>

using namespace effects;
using namespace effectstest;

namespace {

// Stands in for the main window: it counts or records the requests of the entry object and gives
// answers that the test can set. Selecting all also acts on the real editor, because the tests
// read the selection back from there.
class Host : public TEffectEntryHost {
public:
    IAudioEditor3* Editor() override { return editor; }
    void SelectAll() override
    {
        ++selectAlls;
        // The namespace is needed because the member function of the same name hides the fixture's
        // function.
        effectstest::SelectAll(editor);
    }
    void StopPlayback() override { ++stops; }
    bool EnsureFreeSpace(int megabytes) override
    {
        // The question is recorded before it is answered, so a refusal is counted as well.
        spaceQuestions.push_back(megabytes);
        return enoughSpace;
    }
    void ClearOperationCancelled() override { ++cleared; }
    void ShowSaveDialog(IAudioEditor3* e, const QString& name) override
    {
        savedWith = e;
        savedName = name;
    }
    QString SavedFileName() override { return "ring.wav"; }

    IAudioEditor3* editor = nullptr;
    int selectAlls = 0, stops = 0, cleared = 0;
    std::vector<int> spaceQuestions;
    bool enoughSpace = true;
    IAudioEditor3* savedWith = nullptr;
    QString savedName;
};

// Puts the entry object on a real editor with a generated tone, a preset file of its own and both
// dialogs. The entry is declared after the bar, forms and host it is given, so it is destroyed
// before them.
class EffectEntry : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        tone = Tone("entry-tone.wav");
        ASSERT_FALSE(tone.empty());
        editor = OpenEditor(tone);
        ASSERT_TRUE(editor);
        // Starting with nothing selected makes a later selection proof that the entry object
        // selected everything.
        Position()->put_Selected(VARIANT_FALSE);
        host.editor = editor;
        static int n = 0;
        // The counter gives each test in the process another file name, entry1.xml and then
        // entry2.xml, so presets stored by one test do not show up in the next.
        doc = std::make_unique<TPresetsDocument>(QString::fromStdString(Path("entry" + std::to_string(++n) + ".xml")));
        entry = std::make_unique<TEffectEntry>(&bar, host, form, simple);
        // The entry object must exist by now, because its menus are what the presets are bound to.
        StartEffectPresets(*doc, form, entry->PresetMenus(), false);
        // Taken before any effect runs, as the baseline for the tests that expect unchanged or
        // restored samples.
        original = Samples(editor, "entry-original.wav");
    }
    CComPtr<IAudioEditor3Position> Position()
    {
        CComPtr<IAudioEditor3Position> p;
        editor->get_Position(&p);
        return p;
    }
    bool Selected()
    {
        // Preset to false, so a failed read counts as not selected.
        VARIANT_BOOL s = VARIANT_FALSE;
        Position()->get_Selected(&s);
        return s != VARIANT_FALSE;
    }
    QToolButton* Button(const char* name) { return bar.findChild<QToolButton*>(name); }
    // What the document would be after `call` on a fresh copy with everything selected.
    std::vector<uint8_t> Expected(const std::function<HRESULT(IAudioEditor3Transform*)>& call)
    {
        // The effect runs through the same kind of editor on a second copy of the tone, so the
        // tests compare whole results without storing expected samples.
        CComPtr<IAudioEditor3> e = OpenEditor(tone);
        call(Transform(e));
        return Samples(e, "entry-expected.wav");
    }

    // Declared first because Qt needs the application object before the widgets below can be
    // constructed.
    QApplication* app = App();
    QWidget bar;
    TfrmEffectForm form;
    TfrmSimpleEffectForm simple;
    Host host;
    std::string tone;
    CComPtr<IAudioEditor3> editor;
    std::unique_ptr<TPresetsDocument> doc;
    std::unique_ptr<TEffectEntry> entry;
    std::vector<uint8_t> original;
};

TEST_F(EffectEntry, TheButtonsCarryTheirEffectsAndHints)
{
    const struct {
        const char* name;
        int tag;
        const char* hint;
    } cases[] = {{"btnAmpInc", 1, "Amplify"}, {"btnFadeIn", 2, "Fade In/Fade Out"}, {"btnNormalize", 3, "Normalize"},
                 {"btnReverse", 14, ""},      {"btnFlanger", 6, "Flanger"},         {"btnChorus", 7, "Chorus"},
                 {"btnDelay", 8, "Delay"},    {"btnPhaser", 9, "Phaser"},           {"btnVibrato", 10, "Vibrato"},
                 {"btnReverb", 11, "Reverb"}, {"btnStretch", 12, "Time Stretch"},   {"btnPitch", 13, "Pitch Shift"}};
    for (const auto& c : cases) {
        QToolButton* b = Button(c.name);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->property("Tag").toInt(), c.tag);
        EXPECT_EQ(b->toolTip(), c.hint);
        EXPECT_EQ(b->size(), QSize(30, 30));
        EXPECT_EQ(entry->MenuOf(b)->property("Tag").toInt(), c.tag);
    }
    // Reverse has no preset profile, so its menu holds a single fixed item.
    EXPECT_EQ(entry->m_pmReverse->actions(), QList<QAction*>{entry->Reverse1});
    EXPECT_TRUE(entry->Reverse1->isChecked());
}

TEST_F(EffectEntry, AnEffectButtonWithNothingSelectedAppliesToTheWholeDocument)
{
    Answerer answers;
    // This runs while the dialog is open, which is how the test can see the state between the
    // click and the answer.
    answers.Dialog([&](QDialog& d) {
        EXPECT_EQ(&d, &form);
        EXPECT_EQ(form.windowTitle(), "Amplify");
        EXPECT_TRUE(Selected());  // select all came before the dialog
        return int(mrOk);
    });
    Button("btnAmpInc")->click();
    EXPECT_EQ(host.selectAlls, 1);
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.spaceQuestions, std::vector<int>{100});
    EXPECT_EQ(host.cleared, 1);
    EXPECT_TRUE(Selected());
    // No slider was moved, so the dialog applies its default of 3 dB.
    EXPECT_EQ(Samples(editor, "entry-after.wav"),
              Expected([](IAudioEditor3Transform* t) { return t->Amplify(AmplifyPercent(3)); }));
}

TEST_F(EffectEntry, CancelAndALowSpaceAnswerApplyNothing)
{
    {
        // The inner scope ends the first set of answers before the second one is made.
        Answerer answers;
        answers.Answer(mrCancel);
        Button("btnFadeIn")->click();
        EXPECT_TRUE(host.spaceQuestions.empty());  // no space question after Cancel
    }
    Answerer answers;
    answers.Answer(mrOk);
    host.enoughSpace = false;
    Button("btnNormalize")->click();
    EXPECT_EQ(host.spaceQuestions.size(), 1u);
    // The cancelled state is cleared only after the space question is answered with yes, so zero
    // shows that the work never began.
    EXPECT_EQ(host.cleared, 0);
    // One comparison covers both halves, since both ran on the same editor.
    EXPECT_EQ(Samples(editor, "entry-after.wav"), original);
}

TEST_F(EffectEntry, ThePresetMenusApplyAStoredPresetWithoutTheDialog)
{
    // Two presets of the Amplify profile, made in the dialog.
    Answerer answers;
    // The form is opened directly, not by a button, so the effect has to be set by hand before it
    // is shown.
    form.m_effectId = 1;
    form.show();
    for (int db : {6, -6}) {
        form.findChild<QSlider*>("tbAmplifyLevel")->setValue(db);
        // The answer is queued before the click because adding a preset opens the modal name
        // dialog, which would otherwise wait for a user.
        answers.Dialog([db](QDialog& d) {
            d.findChild<QLineEdit*>("txtPresetName")->setText(QString::number(db) + " dB");
            return int(mrOk);
        });
        form.btnAddPresetClick();
    }
    // Closed here so that the visibility check at the end can tell whether a menu item opened the
    // dialog.
    form.done(mrCancel);
    QMenu* menu = entry->MenuOf(Button("btnAmpInc"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "-6 dB");

    // The right button selects all and pops the menu up, even if nothing is then chosen.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(100, 100), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the selection and the menu can be checked
    // at once.
    QCoreApplication::sendEvent(Button("btnAmpInc"), &right);
    EXPECT_TRUE(Selected());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // Low space: the item is checked but nothing is applied.
    host.enoughSpace = false;
    menu->actions()[1]->trigger();
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_EQ(Samples(editor, "entry-after.wav"), original);
    host.enoughSpace = true;
    menu->actions()[1]->trigger();
    EXPECT_EQ(Samples(editor, "entry-after.wav"),
              Expected([](IAudioEditor3Transform* t) { return t->Amplify(AmplifyPercent(-6)); }));
    EXPECT_FALSE(form.isVisible());
    // The item was triggered twice, but only the run with enough space got as far as clearing the
    // cancelled state.
    EXPECT_EQ(host.cleared, 1);
}

TEST_F(EffectEntry, ReverseFromTheButtonAndFromItsMenu)
{
    Answerer answers;
    answers.Dialog([&](QDialog& d) {
        EXPECT_EQ(&d, &simple);
        EXPECT_EQ(simple.windowTitle(), "Reverse");
        return int(mrOk);
    });
    Button("btnReverse")->click();
    const std::vector<uint8_t> reversed = Expected([](IAudioEditor3Transform* t) { return t->Reverse(); });
    EXPECT_EQ(Samples(editor, "entry-after.wav"), reversed);
    // The menu item reverses at once: back to the original.
    entry->Reverse1->trigger();
    // Reversing twice must restore every byte, which also shows that the item worked on the same
    // range as the button.
    EXPECT_EQ(Samples(editor, "entry-after.wav"), original);
    EXPECT_EQ(host.cleared, 2);
}

TEST_F(EffectEntry, SaveAndUploadStopsTheEditorAndOpensTheSaveDialog)
{
    entry->btnUploadClick();
    // The save dialog has to receive the very editor that the host handed out, so the raw pointers
    // are compared.
    EXPECT_EQ(host.savedWith, editor.p);
    EXPECT_EQ(host.savedName, "ring.wav");
}

}  // namespace
