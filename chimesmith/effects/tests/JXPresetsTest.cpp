// The preset controller: its list and menu mirror the profile through adds and deletes.
#include "EffectsFixture.h"

#include "chimesmith/effects/JXPresets.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

using namespace effects;
using namespace effectstest;

namespace {

// Runs a preset controller against a real list widget, a real menu and a profile node in an
// in-memory XML document. The tests change presets through the controller and then read all three
// back, because list rows, menu actions and stored presets are expected to keep the same order.
// SetUp makes the document and its Amplify profile first, since the controller is given that
// profile when it is constructed. The controller in a test is declared after the fixture's widgets
// and so is destroyed before them, which lets its destructor still reach the menu and the list.
class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewProfileSetDocument(doc);
        // The true argument creates the profile when the new document has none, so each test
        // starts with an empty Amplify profile.
        profile = BindProfileSet(doc).FindByName("Amplify", true);
    }
    QStringList MenuCaptions() const
    {
        QStringList c;
        for (QAction* a : menu.actions()) c << a->text();
        return c;
    }
    QStringList Lines() const
    {
        QStringList l;
        for (int i = 0; i < list.count(); ++i) l << list.item(i)->text();
        return l;
    }
    int CheckedItem() const
    {
        const QList<QAction*> items = menu.actions();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isChecked()) return i;
        return -1;
    }

    // Members are constructed in declaration order and Qt refuses to build a widget without an
    // application object, so this line has to stay above list and menu.
    QApplication* app = App();  // before the widgets
    pugi::xml_document doc;
    TXMLprofileType profile;
    QListWidget list;
    QMenu menu;
};

TEST_F(Controller, AddingMirrorsTheProfileInListAndMenuAndChecksTheFirstItemOnly)
{
    std::vector<QAction*> clicked;
    JXPresets c(profile, &list, &menu, [&](QAction* a) { clicked.push_back(a); });
    // The insert position is the current row count, so this also relies on each add having put a
    // row in the list.
    for (const char* name : {"One", "Two", "one"}) ASSERT_TRUE(c.AddPreset(list.count(), name, false));
    // No replace question: a second preset of the same name (any case) goes to the end.
    EXPECT_EQ(Lines(), (QStringList{"One", "Two", "one"}));
    EXPECT_EQ(MenuCaptions(), (QStringList{"One", "Two", "one"}));
    EXPECT_EQ(CheckedItem(), 0);
    // The stored flag and the menu's check mark are separate: the third preset is saved as checked
    // although only the first action shows a mark.
    EXPECT_TRUE(profile.Presets().Item(2).Checked());
    menu.actions()[1]->trigger();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(menu.actions().indexOf(clicked[0]), 1);
    EXPECT_EQ(CheckedItem(), 1);  // one radio group
    EXPECT_TRUE(c.Exists("TWO"));
}

TEST_F(Controller, ASameNamedPresetIsReplacedAfterTheQuestion)
{
    JXPresets c(profile, &list, &menu, {});
    c.SetConfirmTexts("Replace?", "Delete?");
    TXMLPresetType first = *c.AddPreset(0, "Loud", false);
    // The value 3 is a marker: it must survive the answer No and be gone after Yes.
    first.Params().Add(3);
    {
        Answerer answers;
        answers.Answer(mrNo);
        EXPECT_FALSE(c.AddPreset(1, "LOUD", false));
        EXPECT_EQ(answers.messages, QStringList{"Replace?"});
        EXPECT_EQ(first.Params().Values(), std::vector<int>{3});
    }
    Answerer answers;
    answers.Answer(mrYes);
    const std::optional<TXMLPresetType> again = c.AddPreset(1, "loud", false);
    ASSERT_TRUE(again);
    // The same node is reused, so handles taken before the replacement stay usable and the old
    // spelling "Loud" is kept.
    EXPECT_EQ(again->Node(), first.Node());
    EXPECT_EQ(first.Params().Count(), 0);
    EXPECT_EQ(first.Name(), "Loud");
    EXPECT_EQ(Lines(), QStringList{"Loud"});
    // Forced: no question.
    EXPECT_TRUE(c.AddPreset(1, "Loud", true));
    EXPECT_EQ(answers.messages.size(), 1u);
}

TEST_F(Controller, DeletingTheSelectedPresetAsksFirst)
{
    JXPresets c(profile, &list, &menu, {});
    for (const char* name : {"A", "B", "C"}) c.AddPreset(list.count(), name, false);
    EXPECT_FALSE(c.DeleteSelected());  // nothing selected
    list.setCurrentRow(0);
    {
        Answerer answers;
        answers.Answer(mrNo);
        EXPECT_FALSE(c.DeleteSelected());
        // No confirm texts were set in this test, so the message that arrives is empty.
        EXPECT_EQ(answers.messages, QStringList{""});  // the empty delete question is still asked
    }
    Answerer answers;
    answers.Answer(mrYes);
    EXPECT_TRUE(c.DeleteSelected());
    EXPECT_EQ(Lines(), (QStringList{"B", "C"}));
    EXPECT_EQ(MenuCaptions(), (QStringList{"B", "C"}));
    EXPECT_EQ(profile.Presets().Count(), 2);
    EXPECT_EQ(CheckedItem(), -1);  // the checked item went with its preset
}

TEST_F(Controller, ValuesByIndexAndBySelection)
{
    JXPresets c(profile, &list, &menu, {});
    c.AddPreset(0, "A", false)->Params().Add(7);
    EXPECT_FALSE(c.ParamsAt(-1));
    EXPECT_FALSE(c.ParamsAt(1));
    EXPECT_EQ(c.ParamsAt(0)->Values(), std::vector<int>{7});
    EXPECT_FALSE(c.SelectedParams());
    list.setCurrentRow(0);
    EXPECT_EQ(c.SelectedParams()->Values(), std::vector<int>{7});
    // Refilling rebuilds the rows and drops the selection, so the selected parameters are empty
    // again although the preset still exists.
    c.FillList();
    EXPECT_FALSE(c.SelectedParams());
}

TEST_F(Controller, OtherControlsFillNoListButTheMenuStillFollows)
{
    QLineEdit edit;
    TXMLPresetType p = profile.Presets().Add();
    p.SetName("Rock & Roll");
    JXPresets c(profile, &edit, &menu, {});
    // Qt reads a single ampersand in an action's text as a mnemonic mark, so the caption doubles
    // it while the tooltip keeps the plain name.
    EXPECT_EQ(MenuCaptions(), QStringList{"Rock && Roll"});
    EXPECT_EQ(menu.actions()[0]->toolTip(), "Rock & Roll");
    c.FillList();
    EXPECT_FALSE(c.DeleteSelected());
    EXPECT_FALSE(c.SelectedParams());

    QComboBox combo;
    JXPresets onCombo(profile, &combo, nullptr, {});
    onCombo.FillList();
    EXPECT_EQ(combo.count(), 1);
    // A filled combo box starts with no current entry instead of the first one.
    EXPECT_EQ(combo.currentIndex(), -1);

    QListWidget checks;
    checks.setProperty("checkList", true);
    p.SetChecked(true);
    JXPresets onChecks(profile, &checks, nullptr, {});
    onChecks.FillList();
    EXPECT_EQ(checks.item(0)->checkState(), Qt::Checked);
}

TEST_F(Controller, DestroyingEmptiesMenuAndList)
{
    {
        JXPresets c(profile, &list, &menu, {});
        c.AddPreset(0, "A", false);
    }
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(list.count(), 0);
    // Only the views are emptied; the preset itself stays in the profile.
    EXPECT_EQ(profile.Presets().Count(), 1);
}

}  // namespace
