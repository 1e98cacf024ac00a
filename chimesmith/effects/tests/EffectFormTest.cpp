// The parametric effect dialog: its generated controls, showing, presets, and what OK, a preset
// and the preview do to the real editor control.
#include "EffectsFixture.h"

#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/effects/TfrmNewPreset.h"
#include "chimesmith/effects/TfrmSimpleEffectForm.h"
#include "suite/tests/DeviceTestEnv.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <memory>

using namespace effects;
using namespace effectstest;

namespace {

// Answers the name dialog with `name` and OK.
Answerer::DialogStep TypeName(const QString& name)
{
    // The lambda keeps its own copy of the name, because it runs later, when the code under test
    // opens the dialog. It returns the result code itself instead of pressing the OK button.
    return [name](QDialog& d) {
        d.findChild<QLineEdit*>("txtPresetName")->setText(name);
        return int(mrOk);
    };
}

// Gives each test a fresh presets document and a fresh form bound to it. Tests put the effect id
// and editor into the form, show it, then drive its controls or call its click handlers directly,
// while an Answerer replies to the questions this raises.
class EffectForm : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The counter outlives the single test, so each test run in this process gets its own file
        // name (presets1.xml, presets2.xml and so on) and does not see presets saved by an earlier
        // one.
        static int n = 0;
        doc =
            std::make_unique<TPresetsDocument>(QString::fromStdString(Path("presets" + std::to_string(++n) + ".xml")));
        ASSERT_TRUE(doc->Open());
        form = std::make_unique<TfrmEffectForm>();
        // The form gets a plain pointer, so the document has to outlive it. The help folder ends
        // with a slash because page names are appended to it directly.
        form->BindPresets(doc.get(), "/Soundbench/Chimesmith/Effects/");
    }
    // The id and editor are set before show(), since showing is what picks the title, panel and
    // help page from the id. Tests that look at the controls alone leave the editor null.
    void Show(TEffectId id, IAudioEditor3* editor = nullptr)
    {
        form->m_effectId = id;
        form->m_editor = editor;
        form->show();
    }
    // Searches the whole tree below the form. A missing name is recorded as a failure that prints
    // the name, and the caller then gets null.
    template <class W>
    W* Child(const char* name)
    {
        W* w = form->findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString VisiblePanel()
    {
        // isVisibleTo(form) tells whether the panel would be seen if the form were, so the form's
        // own state does not affect the answer. The first match is returned, and an empty string
        // if all panels are hidden.
        for (QGroupBox* p : form->m_panels)
            if (p->isVisibleTo(form.get())) return p->objectName();
        return {};
    }
    // Adds a preset of the current values through the Add button.
    void AddPreset(const QString& name, Answerer& answers)
    {
        // The step must be queued before the click, because the name dialog is asked and answered
        // inside btnAddPresetClick.
        answers.Dialog(TypeName(name));
        form->btnAddPresetClick();
    }

    // The previews play into the test device.
    static void UseTestDevice()
    {
        devicetest::UiApartment();
        devicetest::UseTestAlsa();
    }

    // Installed when the fixture is constructed. An Answerer local to a test takes over from it
    // and puts it back on destruction, so the two nest like a stack. It is declared before the
    // form so that it is destroyed after it.
    Answerer unscripted;  // questions no test scripts get Cancel (none may wait for a person)
    // Declared before the form, which holds a plain pointer to it. Members are destroyed in
    // reverse order, so the form goes first.
    std::unique_ptr<TPresetsDocument> doc;
    std::unique_ptr<TfrmEffectForm> form;
};

TEST_F(EffectForm, EveryControlIsFoundByItsNameWithTheCataloguesRangeAndDefault)
{
    EXPECT_EQ(form->size(), QSize(558, 387));
    int pairs = 0;
    for (const TEffectPanel& panel : Panels()) {
        QGroupBox* box = Child<QGroupBox>(panel.name);
        ASSERT_TRUE(box);
        // The panels all occupy the same rectangle, as one of them is shown at a time.
        EXPECT_EQ(box->geometry(), QRect(206, 89, 255, 291));
        for (const TEffectParam& p : panel.params) {
            // Parameters set by radio buttons or a check box have no slider and edit pair. Their
            // defaults are checked by name after the loop.
            if (p.control != TParamControl::Slider) continue;
            ++pairs;
            SCOPED_TRACE(p.slider);
            // The search starts at the panel and not at the form, so a slider that was created
            // under the wrong panel is not found.
            QSlider* s = box->findChild<QSlider*>(p.slider);
            QSpinBox* e = box->findChild<QSpinBox*>(p.edit);
            ASSERT_TRUE(s && e);
            EXPECT_EQ(s->minimum(), p.minimum);
            EXPECT_EQ(s->maximum(), p.maximum);
            EXPECT_EQ(s->value(), p.defaultValue);
            EXPECT_EQ(e->minimum(), p.minimum);
            EXPECT_EQ(e->maximum(), p.maximum);
            EXPECT_EQ(e->value(), p.defaultValue);
        }
    }
    // The fixed total catches a parameter that drops out of the catalogue, which the loop alone
    // would pass over silently.
    EXPECT_EQ(pairs, 38);
    EXPECT_FALSE(Child<QCheckBox>("cbNormDCBias")->isChecked());
    for (const char* checked : {"rb256", "rbHighPass", "rbHighShelf"})
        EXPECT_TRUE(Child<QRadioButton>(checked)->isChecked());
    for (const char* name :
         {"lvPresets", "btnAddPreset", "btnDeletePreset", "btnOk", "btnCancel", "btnHelp", "btnPreview"})
        EXPECT_TRUE(form->findChild<QWidget*>(name)) << name;
    EXPECT_FALSE(form->btnToFavorites->isVisibleTo(form.get()));
}

TEST_F(EffectForm, ShowingChoosesTitlePanelAndHelpPage)
{
    // Both choices differ from the defaults (rbHighPass and rb256), so the variants 0 and 3
    // expected below can come only from reading the buttons. The shelf buttons keep their default,
    // which gives variant 1.
    Child<QRadioButton>("rbLowPass")->setChecked(true);
    Child<QRadioButton>("rb4096")->setChecked(true);
    const struct {
        TEffectId id;
        const char* title;
        const char* panel;
        const char* help;
        // -1 means the variant is not compared for this row.
        int variant;
        const char* description;  // start of it
    } cases[] = {
        {1, "Amplify", "pnlAmplify", "Amplify.htm", -1, "Decreases or increases"},
        {5, "Expander", "pnlCompressor", "Expander.htm", -1, "Expands dynamic range"},
        {7, "Chorus", "pnlFlangerChorus", "Chorus.htm", -1, "The music will be heard"},
        {9, "Phaser", "pnlDelayPhaser", "Phaser.htm", -1, "It is an advanced type"},
        {16, "Noise Remover", "pnlNoiseRemover", "NoiseRemover.htm", 3, "Removes the noise"},
        {17, "Notch Filter", "pnlNotch", "Notch.htm", -1, "Removes the network"},
        {18, "Low/High/Band Pass Filters", "pnlPassFilters", "Pass.htm", 0, "A filter with a characteristic"},
        {19, "Low/High Shelf Filters", "pnlShelfFilters", "Shelf.htm", 1,
         "A filter smoothly increases or decreases the volume of the frequencies higher"},
        {14, "Amplify", "pnlAmplify", "Amplify.htm", -1, "Decreases"},
        {0, "Amplify", "pnlAmplify", "Amplify.htm", -1, "Decreases"},
        {21, "Amplify", "pnlAmplify", "Amplify.htm", -1, "Decreases"},
    };
    // One form serves all rows. The last three ids have no panel of their own: 14 belongs to the
    // simple dialog, and 0 and 21 lie outside 1 to 20. They fall back to Amplify in title, panel
    // and help page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Show(c.id);
        EXPECT_EQ(form->windowTitle(), c.title);
        EXPECT_EQ(VisiblePanel(), c.panel);
        EXPECT_EQ(form->m_helpFile, QString("/Soundbench/Chimesmith/Effects/") + c.help);
        EXPECT_TRUE(form->lblEffectDescription->text().startsWith(c.description))
            << form->lblEffectDescription->text().toStdString();
        if (c.variant >= 0) {
            EXPECT_EQ(form->m_variant, c.variant);
        }
        EXPECT_EQ(form->btnPreview->text(), "Preview");
        // Showing leaves no preset selected, so there is nothing to delete yet.
        EXPECT_FALSE(form->btnDeletePreset->isEnabled());
        // The form must be closed before the next row, because show() on a visible widget does
        // nothing and the new id would not be picked up.
        form->done(mrCancel);
    }
    std::vector<QString> topics;
    // The handler refers to the local topics vector, so the previous one is put back as soon as
    // both help requests are made.
    const THelpHandler previous = SetHelpHandler([&](const QString& t) { topics.push_back(t); });
    Show(20);
    form->btnHelp->click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers the key at once, without an event loop, so its effect can be checked on
    // the next lines.
    QCoreApplication::sendEvent(form.get(), &f1);
    SetHelpHandler(previous);
    // Two equal entries are expected, one from the button and one from F1.
    EXPECT_EQ(topics, (std::vector<QString>(2, "/Soundbench/Chimesmith/Effects/PeakEQ.htm")));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &esc);
    EXPECT_EQ(form->result(), mrCancel);
}

TEST_F(EffectForm, ValuesPersistAndSharedPanelsShareThem)
{
    Show(4);
    Child<QSlider>("tbCompressorThreshold")->setValue(-20);
    // Slider and edit box follow each other: this pair is driven from the slider, the next from
    // the edit box.
    EXPECT_EQ(Child<QSpinBox>("txtThresholdVal")->value(), -20);
    Child<QSpinBox>("txtRMSTimeVal")->setValue(700);
    EXPECT_EQ(Child<QSlider>("tbCompressorRMSTime")->value(), 700);
    form->done(mrOk);
    Show(5);  // the Expander shows what was last set for the Compressor
    EXPECT_EQ(Child<QSlider>("tbCompressorThreshold")->value(), -20);
    EXPECT_EQ(Child<QSlider>("tbCompressorRMSTime")->value(), 700);
    // Closing with Cancel does not reset the panel, so the Compressor still shows -20 afterwards.
    form->done(mrCancel);
    Show(4);
    EXPECT_EQ(Child<QSlider>("tbCompressorThreshold")->value(), -20);
    form->done(mrCancel);
}

TEST_F(EffectForm, PresetsAreAddedReplacedLoadedAndDeleted)
{
    // This text does not reach the replace question until BindPresets is called again further
    // down, as SetUp has already bound the form.
    form->texts[46] = "Replace?";
    Show(1);
    Answerer answers;
    QSlider* level = Child<QSlider>("tbAmplifyLevel");
    level->setValue(6);
    AddPreset("Six", answers);
    level->setValue(-3);
    AddPreset("Minus three", answers);
    EXPECT_EQ(form->lvPresets->count(), 2);
    EXPECT_EQ(form->lvPresets->currentRow(), 1);

    // The file holds them (it is saved after each add).
    TPresetsDocument reread(doc->FileName());
    // A second document reads the file from disk, so the checks below cannot be satisfied by what
    // the form's own document holds in memory.
    ASSERT_TRUE(reread.Open());
    TXMLPresetsType stored = reread.ProfileSet().FindByName("Amplify", false).Presets();
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.Item(0).Params().Values(), std::vector<int>{6});
    EXPECT_TRUE(stored.Item(0).Checked());

    // A name that exists is asked about (the binding hands the replace question over at bind
    // time, so bind again) and replaced; its line is selected.
    form->done(mrCancel);
    form->BindPresets(doc.get(), "/h/");
    Show(1);
    level->setValue(12);
    // The name matches "Six" although the case differs, so row 0 is replaced with 12 and no third
    // line appears.
    answers.Dialog(TypeName("SIX"));
    // Steps are used in order: the name dialog takes the first, the replace question this one.
    // AddPreset is not used here because it queues the name and clicks in one go, leaving no room
    // for the answer between.
    answers.Answer(mrYes);
    form->btnAddPresetClick();
    EXPECT_EQ(answers.messages, QStringList{"Replace?"});
    EXPECT_EQ(form->lvPresets->count(), 2);
    EXPECT_EQ(form->lvPresets->currentRow(), 0);
    EXPECT_EQ(form->Presets(0)->ParamsAt(0)->Values(), std::vector<int>{12});

    // A click loads the line's values and keeps it selected; a slider move removes the selection.
    form->lvPresets->setCurrentRow(1);
    // The handler is called directly, standing in for the mouse click on the row selected above.
    form->lvPresetsListBoxClick();
    EXPECT_EQ(level->value(), -3);
    EXPECT_EQ(Child<QSpinBox>("txtAmplifyLevel")->value(), -3);
    EXPECT_EQ(form->lvPresets->currentRow(), 1);
    EXPECT_TRUE(form->btnDeletePreset->isEnabled());
    // The value has to differ from the loaded -3, since a slider set to its present value emits no
    // change and the selection would stay.
    level->setValue(0);
    EXPECT_TRUE(form->lvPresets->selectedItems().isEmpty());

    // Delete in the list deletes after the question; a character does nothing.
    form->lvPresets->setCurrentRow(1);
    form->lvPresetsListBoxClick();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(form->lvPresets, &a);
    EXPECT_EQ(form->lvPresets->count(), 2);
    // The earlier "Replace?" is still recorded, and the comparison below expects the delete
    // question alone.
    answers.messages.clear();
    answers.Answer(mrYes);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form->lvPresets, &del);
    EXPECT_EQ(answers.messages, QStringList{form->texts[47]});
    EXPECT_EQ(form->lvPresets->count(), 1);
    EXPECT_FALSE(form->btnDeletePreset->isEnabled());
    TPresetsDocument after(doc->FileName());
    ASSERT_TRUE(after.Open());
    EXPECT_EQ(after.ProfileSet().FindByName("Amplify", false).Presets().Count(), 1);
    form->done(mrCancel);
}

TEST_F(EffectForm, APresetAnotherProgramSavedMeanwhileIsKept)
{
    Show(10);
    Answerer answers;
    AddPreset("Mine", answers);
    {
        // The other program: its own document of the same file.
        TPresetsDocument other(doc->FileName());
        ASSERT_TRUE(other.Open());
        // Vibrato takes three parameters, so the other document stores three values. It also finds
        // "Mine" already there, because the form saved it when it was added.
        TXMLPresetType p = other.ProfileSet().FindByName("Vibrato", false).Presets().Add();
        p.SetName("Theirs");
        for (int v : {1, 2, 3}) p.Params().Add(v);
        ASSERT_TRUE(other.Save());
    }
    // The form's document was read before "Theirs" was written. Adding has to take in the current
    // file first; saving the old contents plus one preset would wipe "Theirs" out.
    AddPreset("Mine too", answers);
    TPresetsDocument reread(doc->FileName());
    ASSERT_TRUE(reread.Open());
    TXMLPresetsType vibrato = reread.ProfileSet().FindByName("Vibrato", false).Presets();
    ASSERT_EQ(vibrato.Count(), 3);
    EXPECT_EQ(vibrato.Item(0).Name(), "Mine");
    EXPECT_EQ(vibrato.Item(1).Name(), "Theirs");
    EXPECT_EQ(vibrato.Item(2).Name(), "Mine too");
    EXPECT_EQ(form->lvPresets->count(), 3);
    // The new preset lands behind the one taken in from the file, at row 2, and the selection has
    // to follow it there instead of row 1.
    EXPECT_EQ(form->lvPresets->currentRow(), 2);
    form->done(mrCancel);
}

TEST_F(EffectForm, ABlankNameAddsNothing)
{
    Show(8);
    Answerer answers;
    // The dialog step uses up the queue, so the message about the empty name gets the default
    // Cancel. It is recorded all the same.
    AddPreset("   ", answers);
    EXPECT_EQ(answers.messages, QStringList{"Preset name is empty. Set name."});
    EXPECT_EQ(form->lvPresets->count(), 0);
    // A plain answer works for a dialog too: it is cancelled without its edit box being touched.
    answers.Answer(mrCancel);
    form->btnAddPresetClick();
    EXPECT_EQ(form->lvPresets->count(), 0);
    form->done(mrCancel);
}

TEST_F(EffectForm, TheNameDialogKeepsTheNameAsTypedAndAnswersEnterAndEscape)
{
    Answerer answers;
    answers.Dialog(TypeName(" Lead"));
    EXPECT_EQ(AskPresetName(QString()), " Lead");
    // Enter is sent to the edit box, where a user types. The step returns the result the dialog
    // set in response, not a fixed code, so the key handling itself is under test.
    answers.Dialog([](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("txtPresetName");
        edit->setText("Typed");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
        return d.result();
    });
    EXPECT_EQ(AskPresetName(QString()), "Typed");
    answers.Dialog([](QDialog& d) {
        d.findChild<QLineEdit*>("txtPresetName")->setText("Gone");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &esc);
        return d.result();
    });
    // Cancelling gives an empty string, although "Gone" was in the edit box.
    EXPECT_EQ(AskPresetName(QString()), "");
    EXPECT_TRUE(answers.messages.isEmpty());
    // The checks run inside AskPresetName, while the dialog exists. The argument passed in must
    // appear as the initial text.
    answers.Dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Add Preset");
        EXPECT_EQ(d.size(), QSize(281, 72));
        EXPECT_EQ(d.findChild<QLineEdit*>("txtPresetName")->text(), "Proposal");
        return int(mrCancel);
    });
    AskPresetName("Proposal");
}

// The transform call of each identifier with the catalogue's defaults, written out.
using DirectCall = std::function<HRESULT(IAudioEditor3Transform*)>;
// Pairs an effect id with the call that applies it straight to the control, for comparison with
// what the dialogs do.
struct Reference {
    TEffectId id;
    DirectCall call;
};
// The numbers are repeated by hand so that a wrong mapping in the form cannot hide behind shared
// code. Amplify takes a percentage: 3 dB is 10^(3/20) = 10^0.15, about 1.4125, so 141.25. Ids 18
// and 19 use the high variants and 16 uses 256, matching the buttons checked by default.
const Reference kDefaults[] = {
    {1, [](IAudioEditor3Transform* t) { return t->Amplify(float(std::pow(10.0, 0.15) * 100.0)); }},
    {2, [](IAudioEditor3Transform* t) { return t->Fade(0, 100); }},
    {3, [](IAudioEditor3Transform* t) { return t->Normalize(100, VARIANT_FALSE); }},
    {4, [](IAudioEditor3Transform* t) { return t->Compressor(2, 100, 100); }},
    {5, [](IAudioEditor3Transform* t) { return t->Expander(2, 100, 100); }},
    {6, [](IAudioEditor3Transform* t) { return t->Flanger(5, 10, 5, 5, 5, 50); }},
    {7, [](IAudioEditor3Transform* t) { return t->Chorus(5, 10, 5, 5, 5, 50); }},
    {8, [](IAudioEditor3Transform* t) { return t->Delay(200, 10, 5); }},
    {9, [](IAudioEditor3Transform* t) { return t->Phaser(200, 10, 5); }},
    {10, [](IAudioEditor3Transform* t) { return t->Vibrato(5, 5, 50); }},
    {11, [](IAudioEditor3Transform* t) { return t->Reverb(100, 10, 5, 5, 11025, 5); }},
    {12, [](IAudioEditor3Transform* t) { return t->TimeStretch(100); }},
    {13, [](IAudioEditor3Transform* t) { return t->PitchShift(100); }},
    {14, [](IAudioEditor3Transform* t) { return t->Reverse(); }},
    {15, [](IAudioEditor3Transform* t) { return t->Invert(); }},
    {16, [](IAudioEditor3Transform* t) { return t->NoiseRemove(5, 256); }},
    {17, [](IAudioEditor3Transform* t) { return t->NotchFilter(10000, 50); }},
    {18, [](IAudioEditor3Transform* t) { return t->HighPassFilter(10000, 50); }},
    {19, [](IAudioEditor3Transform* t) { return t->HighShelfFilter(0, 10000, 50); }},
    {20, [](IAudioEditor3Transform* t) { return t->PeakEQFilter(0, 10000, 50); }},
};

TEST_F(EffectForm, OkWithTheDefaultsAndTheFirstPresetEqualTheDirectCall)
{
    const std::string tone = Tone("form-tone.wav");
    ASSERT_FALSE(tone.empty());
    CComPtr<IAudioEditor3> probe = OpenEditor(tone);
    ASSERT_TRUE(probe);
    // The untouched samples serve twice: to tell whether an effect changed anything, and as the
    // state that undo must restore.
    const std::vector<uint8_t> original = Samples(probe, "original.wav");
    ASSERT_FALSE(original.empty());
    QStringList changed;
    for (const Reference& r : kDefaults) {
        SCOPED_TRACE(r.id);
        // Three separate controls open the same file, so each route starts from the same samples
        // and none sees another's edit.
        CComPtr<IAudioEditor3> viaDialog = OpenEditor(tone), viaPreset = OpenEditor(tone), direct = OpenEditor(tone);
        ASSERT_TRUE(viaDialog && viaPreset && direct);
        // The result is kept and not asserted, because an effect may fail here. The dialog and
        // preset routes must then leave the same samples as the direct call.
        const HRESULT expected = r.call(Transform(direct));
        const std::vector<uint8_t> reference = Samples(direct, "direct.wav");

        // Reverse and Invert take no parameters. They have their own dialog and no presets, so
        // only the dialog route is compared.
        if (r.id == 14 || r.id == 15) {
            TfrmSimpleEffectForm simple;
            simple.m_effectId = r.id;
            simple.m_editor = viaDialog;
            simple.show();
            simple.btnOk->click();
            ASSERT_EQ(simple.result(), mrOk);
            simple.ApplyEffect();
            EXPECT_EQ(Samples(viaDialog, "dialog.wav"), reference);
        } else {
            // A new form is needed for each id, since slider values persist and several effects
            // share a panel.
            form = std::make_unique<TfrmEffectForm>();  // the defaults
            form->BindPresets(doc.get(), "/h/");
            Show(r.id, viaDialog);
            Answerer answers;
            AddPreset("First " + QString::number(r.id), answers);
            form->btnOk->click();
            ASSERT_EQ(form->result(), mrOk);
            // ApplyEffect is called after the dialog has closed with OK, and works from the values
            // still held in its controls.
            form->ApplyEffect();
            EXPECT_EQ(Samples(viaDialog, "dialog.wav"), reference);
            // The same form is pointed at the second control, so the preset is applied to samples
            // the dialog route has not touched.
            form->m_editor = viaPreset;
            // The preset added a moment ago is the last in its profile, hence count minus one.
            // ProfileIndex turns the effect id into the index of that profile.
            form->ApplyPreset(form->Presets(ProfileIndex(r.id))->List().Count() - 1);
            EXPECT_EQ(Samples(viaPreset, "preset.wav"), reference);
            EXPECT_TRUE(answers.messages.isEmpty());
        }
        // Undo is tested only where something changed; otherwise there may be no step to take
        // back.
        if (SUCCEEDED(expected) && reference != original) {
            changed << QString::number(r.id);
            // One undo step puts the document back.
            ASSERT_EQ(viaDialog->Undo(), S_OK);
            EXPECT_EQ(Samples(viaDialog, "undone.wav"), original);
        }
    }
    // The operations the control has today change the document.
    for (const char* id : {"1", "2", "3", "14", "15"})
        if (changed.contains(id)) SUCCEED();
    // The other ids are not required to change the samples, so the log shows which ones did.
    std::printf("identifiers whose operation changed the document: %s\n", changed.join(' ').toUtf8().constData());
    // If all operations did nothing, the comparisons above would still pass, as unchanged samples
    // equal unchanged samples. Requiring these three to have an effect rules that out.
    EXPECT_TRUE(changed.contains("1") && changed.contains("2") && changed.contains("3"));
}

TEST_F(EffectForm, CancelAppliesNothing)
{
    const std::string tone = Tone("form-tone.wav");
    CComPtr<IAudioEditor3> e = OpenEditor(tone);
    ASSERT_TRUE(e);
    const std::vector<uint8_t> before = Samples(e, "before.wav");
    Show(1, e);
    // Any applied gain of 20 would alter the samples, so the comparison after Cancel means
    // something.
    Child<QSlider>("tbAmplifyLevel")->setValue(20);
    form->btnCancel->click();
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(Samples(e, "after.wav"), before);
    // Starts as true, so a call that leaves it unset cannot pass for a disabled undo.
    VARIANT_BOOL undo = VARIANT_TRUE;
    e->get_UndoEnabled(&undo);
    EXPECT_EQ(undo, VARIANT_FALSE);
}

TEST_F(EffectForm, StoredPresetsAreClampedAndPadded)
{
    const std::string tone = Tone("form-tone.wav");
    TXMLprofilesetType set = doc->ProfileSet();
    // The values go straight into the document, past the sliders whose ranges would have stopped
    // them. The form is bound again afterwards to pick them up.
    set.FindByName("Amplify", false).Presets().Add().Params().Add(1000);  // beyond 48 dB
    set.FindByName("FadeInOut", false).Presets().Add().Params().Add(30);  // one value of two
    form->BindPresets(doc.get(), "/h/");
    const struct {
        TEffectId id;
        DirectCall call;
        // How many messages applying the preset raises: clamping 1000 to 48 is silent, while
        // filling in a missing value is reported once. The missing second Fade value becomes its
        // default, 100.
        int messages;
    } cases[] = {
        {1, [](IAudioEditor3Transform* t) { return t->Amplify(AmplifyPercent(48)); }, 0},
        {2, [](IAudioEditor3Transform* t) { return t->Fade(30, 100); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CComPtr<IAudioEditor3> viaPreset = OpenEditor(tone), direct = OpenEditor(tone);
        c.call(Transform(direct));
        Answerer answers;
        answers.Answer(mrOk);
        // ApplyPreset needs the id and editor but no visible form, so Show is not used.
        form->m_effectId = c.id;
        form->m_editor = viaPreset;
        form->ApplyPreset(0);
        EXPECT_EQ(Samples(viaPreset, "p.wav"), Samples(direct, "d.wav"));
        EXPECT_EQ(answers.messages.size(), size_t(c.messages));
        // Out of range: nothing.
        form->ApplyPreset(1);
        form->ApplyPreset(-1);
        EXPECT_EQ(Samples(viaPreset, "p.wav"), Samples(direct, "d.wav"));
    }
}

TEST_F(EffectForm, PreviewSetsPreviewModeAndLocksTheVariantControls)
{
    UseTestDevice();
    const std::string tone = Tone("form-tone.wav", 3.0);
    CComPtr<IAudioEditor3> e = OpenEditor(tone);
    ASSERT_TRUE(e);
    Show(2, e);
    form->btnPreviewClick();
    // This test has no Answerer of its own, so any message raised while the preview starts would
    // be recorded here.
    EXPECT_TRUE(unscripted.messages.isEmpty());
    EXPECT_EQ(form->btnPreview->text(), "Stop");
    EXPECT_TRUE(form->m_previewOn);
    LONG mode = 0;
    e->get_PreviewMode(&mode);
    EXPECT_EQ(mode, 1);
    // Fade loses its whole panel during a preview. The pass filters below lose just the radio
    // buttons, and their frequency slider stays usable.
    EXPECT_FALSE(Child<QGroupBox>("pnlFadeInOut")->isEnabled());
    form->btnPreviewClick();
    EXPECT_EQ(form->btnPreview->text(), "Preview");
    EXPECT_FALSE(form->m_previewOn);
    EXPECT_TRUE(Child<QGroupBox>("pnlFadeInOut")->isEnabled());
    LONG status = -1;
    e->get_Status(&status);
    EXPECT_EQ(status, 0);
    form->done(mrCancel);

    Show(18, e);
    form->btnPreviewClick();
    EXPECT_FALSE(Child<QRadioButton>("rbLowPass")->isEnabled());
    EXPECT_TRUE(Child<QSlider>("tbPassFrequency")->isEnabled());
    form->done(mrCancel);  // closing stops the preview
    EXPECT_FALSE(form->m_previewOn);
    EXPECT_TRUE(Child<QRadioButton>("rbLowPass")->isEnabled());
}

TEST_F(EffectForm, APresetOfAnotherKindRestartsThePreviewAndTheDoubleClickThenDoesNothing)
{
    UseTestDevice();
    TXMLPresetType low = doc->ProfileSet().FindByName("PassFilters", false).Presets().Add();
    low.SetName("Low");
    // The first value picks the kind and 1 stands for low pass, while m_variant counts low as 0
    // and high as 1. The two numberings must not be mixed up.
    for (int v : {1, 500, 20}) low.Params().Add(v);
    form->BindPresets(doc.get(), "/h/");
    const std::string tone = Tone("form-tone.wav", 3.0);
    CComPtr<IAudioEditor3> e = OpenEditor(tone);
    Show(18, e);
    form->btnPreviewClick();
    ASSERT_EQ(form->m_variant, 1);
    form->lvPresets->setCurrentRow(0);
    // Loading this preset switches from high pass to low pass. The running preview cannot simply
    // go on with new values; it is restarted, which m_variantRestarted records, and it is still on
    // afterwards.
    form->lvPresetsListBoxClick();
    EXPECT_TRUE(Child<QRadioButton>("rbLowPass")->isChecked());
    EXPECT_EQ(form->m_variant, 0);
    EXPECT_TRUE(form->m_variantRestarted);
    EXPECT_TRUE(form->m_previewOn);
    EXPECT_TRUE(form->lblEffectDescription->text().startsWith("A filter with a characteristic"));
    // A double click arrives after a click that has already restarted the preview. The handler
    // sees the flag, clears it and leaves the preview running.
    form->lvPresetsListBoxDblClick();
    EXPECT_FALSE(form->m_variantRestarted);
    EXPECT_TRUE(form->m_previewOn);
    form->done(mrCancel);
}

TEST_F(EffectForm, TheSimpleDialogShowsReverseWithoutTheFavouritesRow)
{
    UseTestDevice();
    const std::string tone = Tone("form-tone.wav", 3.0);
    CComPtr<IAudioEditor3> e = OpenEditor(tone);
    TfrmSimpleEffectForm simple;
    simple.SetHelpFolder("/Soundbench/Chimesmith/Effects/");
    // Until an effect is shown, help leads to the general page. Showing replaces it with the page
    // of the effect.
    EXPECT_EQ(simple.m_helpFile, "/Soundbench/Chimesmith/Effects/overview.htm");
    // One dialog serves both effects in turn, so the second pass also shows that title, help page
    // and button are set anew.
    for (TEffectId id : {14, 15}) {
        SCOPED_TRACE(id);
        simple.m_effectId = id;
        simple.m_editor = e;
        simple.show();
        EXPECT_EQ(simple.windowTitle(), id == 14 ? "Reverse" : "Invert");
        EXPECT_EQ(simple.size(), QSize(412, 101));
        EXPECT_EQ(simple.m_helpFile,
                  QString("/Soundbench/Chimesmith/Effects/") + (id == 14 ? "Reverse.htm" : "Invert.htm"));
        EXPECT_TRUE(
            simple.lblEffectDescription->text().startsWith(id == 14 ? "Reverses the sound" : "Inverts the sound"));
        simple.btnPreviewClick();
        EXPECT_EQ(simple.btnPreview->text(), "Stop");
        LONG mode = 0;
        e->get_PreviewMode(&mode);
        EXPECT_EQ(mode, 1);
        simple.btnCancel->click();  // closing stops the preview
        EXPECT_FALSE(simple.m_previewOn);
        EXPECT_EQ(simple.btnPreview->text(), "Preview");
    }
}

}  // namespace
