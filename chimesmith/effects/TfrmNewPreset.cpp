/*
 * Asks for one name in a modal dialog and gives back the typed text, with an empty string meaning
 * that there is no name. Both public functions pass through Ask, which builds a new form, shows
 * one of two labels placed on the same spot and judges the text after the form has closed. The
 * buttons and the Return and Escape keys all end in done, so the modal result alone decides
 * whether the text is read.
 */
#include "chimesmith/effects/TfrmNewPreset.h"

#include "chimesmith/effects/EffectTexts.h"
#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/effects/FormParts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace effects {
namespace {

// Nothing left after removing leading blanks and control characters.
bool IsBlank(const QString& s)
{
    // Any character above U+0020 counts as text, so "  a" passes, while an empty string and "   "
    // are blank.
    for (QChar c : s)
        if (c > QChar(' ')) return false;
    return true;
}

QString Ask(const QString& proposal, QWidget* owner, bool favourite)
{
    TfrmNewPreset form(owner);
    form.Label1->setVisible(!favourite);
    form.Label2->setVisible(favourite);
    // Texts 3 and 4 are the titles and 1 and 2 the blank-name warnings, so the list needs at least
    // five entries.
    form.setWindowTitle(form.texts[favourite ? 4 : 3]);
    form.txtPresetName->setText(proposal);
    if (ShowModal(form) != mrOk) return {};
    const QString name = form.txtPresetName->text();
    // The form is already closed here, so a blank name ends the question instead of asking again.
    // A name that passes is returned untrimmed.
    if (IsBlank(name)) {
        ShowMessageDlg(form.texts[favourite ? 2 : 1], mtWarning, mbOK);
        return {};
    }
    return name;
}

}  // namespace

TfrmNewPreset::TfrmNewPreset(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmNewPreset");
    texts = FormTexts("TfrmNewPreset", NewPresetEnglish());
    setWindowTitle("Add Preset");
    setFixedSize(281, 72);
    Label1 = MakeChild<QLabel>(this, "Label1", 9, 11, 168, 28);
    Label1->setText("Please enter the name for the new preset");
    Label1->setWordWrap(true);
    Label2 = MakeChild<QLabel>(this, "Label2", 9, 11, 168, 28);
    Label2->setText("Please enter the name for the new favorite effect");
    Label2->setWordWrap(true);
    Label2->hide();
    txtPresetName = MakeChild<QLineEdit>(this, "txtPresetName", 8, 45, 169, 20);
    btnOK = MakeButton(this, "btnOK", "OK", 192, 8);
    btnCancel = MakeButton(this, "btnCancel", "Cancel", 192, 40);
    wireEvents();
}

void TfrmNewPreset::wireEvents()
{
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(txtPresetName, &QLineEdit::returnPressed, this, [this] { done(mrOk); });
}

void TfrmNewPreset::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmNewPreset::FormShow() { txtPresetName->setFocus(); }

void TfrmNewPreset::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        done(mrCancel);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        done(mrOk);
    else
        QDialog::keyPressEvent(event);
}

QString AskPresetName(const QString& proposal, QWidget* owner) { return Ask(proposal, owner, false); }
QString AskFavoriteName(const QString& proposal, QWidget* owner) { return Ask(proposal, owner, true); }

}  // namespace effects
