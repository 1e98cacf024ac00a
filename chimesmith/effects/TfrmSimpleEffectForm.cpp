/*
 * Describes one of two effects that take no values, 14 or 15, and lets the user hear it before
 * deciding. The caller sets the effect and the editor before showing the form, because the show
 * event takes the title, description and help page from m_effectId. The Preview button is a toggle
 * whose state is m_previewOn, and both ways of closing pass through FormClose, which switches a
 * running preview off. OK only closes the form; the effect is applied by the caller's later call
 * to ApplyEffect.
 */
#include "chimesmith/effects/TfrmSimpleEffectForm.h"

#include "chimesmith/effects/EffectTexts.h"
#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/effects/FormParts.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace effects {

TfrmSimpleEffectForm::TfrmSimpleEffectForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmSimpleEffectForm");
    texts = FormTexts("TfrmSimpleEffectForm", SimpleEffectEnglish());
    m_previewText = texts[1];
    setFixedSize(412, 129);
    gbEffectDescription = MakeChild<QGroupBox>(this, "gbEffectDescription", 8, 2, 308, 119);
    gbEffectDescription->setTitle("Effect Description");
    lblEffectDescription = MakeChild<QLabel>(gbEffectDescription, "lblEffectDescription", 13, 20, 284, 93);
    lblEffectDescription->setWordWrap(true);
    lblEffectDescription->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    btnOk = MakeButton(this, "btnOk", "OK", 324, 11);
    btnCancel = MakeButton(this, "btnCancel", "Cancel", 324, 40);
    btnPreview = MakeButton(this, "btnPreview", "Preview", 324, 69);
    btnToFavorites = MakeButton(this, "btnToFavorites", "To Favorites", 324, 98);
    // No favourites list in this program.
    btnToFavorites->hide();
    wireEvents();
}

void TfrmSimpleEffectForm::wireEvents()
{
    connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnPreview, &QPushButton::clicked, this, &TfrmSimpleEffectForm::btnPreviewClick);
    connect(btnToFavorites, &QPushButton::clicked, this, &TfrmSimpleEffectForm::btnToFavoritesClick);
}

void TfrmSimpleEffectForm::SetHelpFolder(const QString& folder)
{
    m_helpFolder = folder;
    // The folder is joined without a separator, so it must end in one: "help/" gives
    // "help/overview.htm". Showing the form for effect 14 or 15 replaces this page with the
    // effect's own.
    m_helpFile = folder + "overview.htm";
}

void TfrmSimpleEffectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSimpleEffectForm::FormShow()
{
    // isVisibleTo ignores whether the form itself is on screen yet. With the button hidden the
    // height is 101, which makes the box 91 and the label 65 high.
    const int height = btnToFavorites->isVisibleTo(this) ? 129 : 101;
    setFixedSize(412, height);
    // The description box and its label keep their distance to the bottom edge.
    gbEffectDescription->resize(308, height - 10);
    lblEffectDescription->resize(284, height - 36);
    if (m_effectId == 14 || m_effectId == 15) {
        const TEffectInfo* e = FindEffect(m_effectId);
        setWindowTitle(texts[size_t(e->titleText)]);
        lblEffectDescription->setText(texts[size_t(e->descriptionText)]);
        FitText(lblEffectDescription);
        m_helpFile = m_helpFolder + e->helpPage;
    }
    btnPreview->setText(texts[1]);
    m_previewOn = false;
}

// There are no parameter controls to disable here, so only the preview flag changes, inverted:
// enabled means no preview.
void TfrmSimpleEffectForm::EnableParameterControls(bool enable) { m_previewOn = !enable; }

void TfrmSimpleEffectForm::StopPreview()
{
    if (m_editor) m_editor->Stop();
}

void TfrmSimpleEffectForm::btnPreviewClick()
{
    if (m_previewOn) {
        btnPreview->setText(texts[1]);
        EnableParameterControls(true);
        StopPreview();
        return;
    }
    btnPreview->setText(texts[0]);
    EnableParameterControls(false);
    if (m_effectId != 14 && m_effectId != 15) return;
    // Preview mode is set inside the callback, before the transform call that it is meant to
    // affect.
    const HRESULT hr = CallOnEditor(m_editor, [&](IAudioEditor3Transform* t) {
        m_editor->put_PreviewMode(1);
        return CallTransform(t, m_effectId, {});
    });
    if (FAILED(hr)) {
        ShowMessageDlg(texts[6], mtError, mbOK);
        StopPreview();
    }
}

void TfrmSimpleEffectForm::ApplyEffect()
{
    if (m_effectId != 14 && m_effectId != 15) return;
    CallOnEditor(m_editor, [&](IAudioEditor3Transform* t) { return CallTransform(t, m_effectId, {}); });
}

void TfrmSimpleEffectForm::btnToFavoritesClick()
{
    // No favourites list is bound in this program.
}

void TfrmSimpleEffectForm::FormClose()
{
    // Acts as a second click on Preview, which clears the flag. Running twice for one close is
    // harmless, as can happen when QDialog::closeEvent rejects a visible dialog and so reaches
    // done.
    if (m_previewOn) btnPreviewClick();
}

void TfrmSimpleEffectForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TfrmSimpleEffectForm::done(int result)
{
    // The preview has to stop before the base class ends the modal loop, since the caller may
    // apply the effect right after that.
    FormClose();
    QDialog::done(result);
}

void TfrmSimpleEffectForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        done(mrCancel);
    else if (event->key() == Qt::Key_F1)
        ShowHelp(m_helpFile);
    else
        QDialog::keyPressEvent(event);
}

}  // namespace effects
