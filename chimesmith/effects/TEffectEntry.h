// The main window's way into the effects: the twelve effect buttons of its top bar with their
// right-click preset menus, and the Save and Upload entry. What the main window itself does around
// them (select all, stop playback, the free-space question, the cancel flag, the save dialog)
// comes through TEffectEntryHost.
#pragma once

#include "chimesmith/effects/TfrmEffectForm.h"

#include <QString>

#include <array>

class QMenu;
class QPoint;
class QToolButton;
class QWidget;

namespace effects {

class TfrmSimpleEffectForm;

class TEffectEntryHost {
public:
    virtual ~TEffectEntryHost() = default;
    virtual IAudioEditor3* Editor() = 0;
    // Select all (when the editor's Selected is false the entry calls it).
    virtual void SelectAll() = 0;
    // The Stop button's handler.
    virtual void StopPlayback() = 0;
    // False when the user cancels the low-space question.
    virtual bool EnsureFreeSpace(int megabytes) = 0;
    virtual void ClearOperationCancelled() = 0;
    // The save dialog with the editor and the name of the file being saved (status panel 3).
    virtual void ShowSaveDialog(IAudioEditor3* editor, const QString& fileName) = 0;
    virtual QString SavedFileName() = 0;
};

class TEffectEntry {
public:
    // Makes the buttons (30 x 30, children of `bar`) and the menus. The dialogs are the main
    // window's; none is owned.
    TEffectEntry(QWidget* bar, TEffectEntryHost& host, TfrmEffectForm& effectForm, TfrmSimpleEffectForm& simpleForm);

    // The preset menus and their item handlers in profile order, for BindPresets.
    std::array<TPresetMenu, kProfileCount> PresetMenus();

    void EffectClickExecute(QToolButton* button);
    void btnReverseClick();
    // The mouse-down handler of every effect button: the right button pops up its menu.
    void EffectButtonMouseDown(QToolButton* button, Qt::MouseButton mouseButton, const QPoint& screenPos);
    // An item of the preset menu of `effect`.
    void PresetItemClick(TEffectId effect, QAction* item);
    void PMReverseClick();
    void btnUploadClick();

    // Buttons in top-bar order: btnAmpInc, btnFadeIn, btnNormalize, btnReverse, btnFlanger,
    // btnChorus, btnDelay, btnPhaser, btnVibrato, btnReverb, btnStretch, btnPitch.
    const std::array<QToolButton*, 12>& Buttons() const { return m_buttons; }
    QMenu* MenuOf(QToolButton* button) const;
    QMenu* m_pmReverse;
    QAction* Reverse1;

private:
    void SelectAllWhenNothingIs();

    TEffectEntryHost& m_host;
    TfrmEffectForm& m_effectForm;
    TfrmSimpleEffectForm& m_simpleForm;
    std::array<QToolButton*, 12> m_buttons{};
    std::array<QMenu*, 12> m_menus{};
};

}  // namespace effects
