/*
 * Builds a row of effect buttons from one table and turns clicks on them into editor operations. A
 * left click runs a dialog and applies the effect on OK; a right press opens the button's menu,
 * whose items act without a dialog. Each path that applies an effect stops playback first, asks
 * about free space next and clears the cancel flag last. The signal handlers capture this object,
 * so it must outlive the buttons and menus.
 */
#include "chimesmith/effects/TEffectEntry.h"

#include "chimesmith/effects/EffectIcons.h"
#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/effects/FormParts.h"
#include "chimesmith/effects/TfrmSimpleEffectForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace effects {
namespace {

constexpr TEffectId kReverse = 14;
constexpr int kFreeSpaceMegabytes = 100;

struct TButtonInfo {
    const char* button;
    const char* menu;
    TEffectId effect;
    const char* hint;
};
// Row order is the order of m_buttons and m_menus, and PresetMenus reads the effect numbers back
// by the same index. Moving the reverse row also means changing the index used for m_pmReverse.
const TButtonInfo kButtons[12] = {
    {"btnAmpInc", "m_pmAmplify", 1, "Amplify"},
    {"btnFadeIn", "m_pmFade", 2, "Fade In/Fade Out"},
    {"btnNormalize", "m_pmNormalize", 3, "Normalize"},
    {"btnReverse", "m_pmReverse", 14, ""},
    {"btnFlanger", "m_pmFlanger", 6, "Flanger"},
    {"btnChorus", "m_pmChorus", 7, "Chorus"},
    {"btnDelay", "m_pmDelay", 8, "Delay"},
    {"btnPhaser", "m_pmPhaser", 9, "Phaser"},
    {"btnVibrato", "m_pmVibrato", 10, "Vibrato"},
    {"btnReverb", "m_pmReverb", 11, "Reverb"},
    {"btnStretch", "m_pmStretch", 12, "Time Stretch"},
    {"btnPitch", "m_pmPitch", 13, "Pitch Shift"},
};

// Routes the right button's press on an effect button to the entry.
class TMouseDownFilter : public QObject {
public:
    TMouseDownFilter(QObject* parent, TEffectEntry& entry) : QObject(parent), m_entry(entry) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            m_entry.EffectButtonMouseDown(static_cast<QToolButton*>(watched), e->button(),
                                          e->globalPosition().toPoint());
            // Returning true swallows the right press, so the button itself never sees it. A left
            // press returns false and goes on to become a normal click.
            return e->button() == Qt::RightButton;
        }
        return false;
    }

private:
    TEffectEntry& m_entry;
};

}  // namespace

TEffectEntry::TEffectEntry(QWidget* bar, TEffectEntryHost& host, TfrmEffectForm& effectForm,
                           TfrmSimpleEffectForm& simpleForm)
    : m_host(host), m_effectForm(effectForm), m_simpleForm(simpleForm)
{
    auto* filter = new TMouseDownFilter(bar, *this);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const TButtonInfo& info = kButtons[i];
        QToolButton* b = MakeChild<QToolButton>(bar, info.button, 0, 0, 30, 30);
        // EffectClickExecute reads this property to learn which effect the button stands for.
        b->setProperty("Tag", info.effect);
        b->setToolTip(info.hint);
        b->setIcon(EffectIcon(info.effect));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        b->installEventFilter(filter);
        auto* menu = new QMenu(bar);
        menu->setObjectName(info.menu);
        menu->setProperty("Tag", info.effect);
        m_buttons[i] = b;
        m_menus[i] = menu;
        // Reverse has its own handler because it uses the simple form instead of the parametric
        // one.
        if (info.effect == kReverse)
            QObject::connect(b, &QToolButton::clicked, b, [this] { btnReverseClick(); });
        else
            QObject::connect(b, &QToolButton::clicked, b, [this, b] { EffectClickExecute(b); });
    }
    // Index 3 is the btnReverse row of kButtons.
    m_pmReverse = m_menus[3];
    Reverse1 = m_pmReverse->addAction("Reverse");
    Reverse1->setObjectName("Reverse1");
    Reverse1->setCheckable(true);
    Reverse1->setChecked(true);
    (new QActionGroup(m_pmReverse))->addAction(Reverse1);
    QObject::connect(Reverse1, &QAction::triggered, Reverse1, [this] { PMReverseClick(); });
}

// Searches by pointer; a button that is not in the row gives null, which EffectButtonMouseDown
// checks for.
QMenu* TEffectEntry::MenuOf(QToolButton* button) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == button) return m_menus[i];
    return nullptr;
}

std::array<TPresetMenu, kProfileCount> TEffectEntry::PresetMenus()
{
    std::array<TPresetMenu, kProfileCount> menus;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const TEffectId effect = kButtons[i].effect;
        const int profile = ProfileIndex(effect);
        // An effect without a profile has no slot in the result. The others land at their profile
        // index, which need not be their button index.
        if (profile < 0) continue;
        menus[size_t(profile)] = {m_menus[i], [this, effect](QAction* item) { PresetItemClick(effect, item); }};
    }
    return menus;
}

// The flag starts as false, so a missing editor, a missing position or a failed call counts as
// nothing selected and leads to SelectAll.
void TEffectEntry::SelectAllWhenNothingIs()
{
    IAudioEditor3* e = m_host.Editor();
    CComPtr<IAudioEditor3Position> position;
    VARIANT_BOOL selected = VARIANT_FALSE;
    if (e && SUCCEEDED(e->get_Position(&position)) && position) position->get_Selected(&selected);
    if (!selected) m_host.SelectAll();
}

// The form reads the effect number and the editor while it is being shown, so both are set before
// ShowModal. Cancelling either the dialog or the space question returns before anything is applied
// and leaves the cancel flag as it was.
void TEffectEntry::EffectClickExecute(QToolButton* button)
{
    SelectAllWhenNothingIs();
    m_host.StopPlayback();
    button->raise();
    m_effectForm.m_effectId = button->property("Tag").toInt();
    m_effectForm.m_editor = m_host.Editor();
    if (ShowModal(m_effectForm) != mrOk) return;
    if (!m_host.EnsureFreeSpace(kFreeSpaceMegabytes)) return;
    m_effectForm.ApplyEffect();
    m_host.ClearOperationCancelled();
}

void TEffectEntry::btnReverseClick()
{
    SelectAllWhenNothingIs();
    m_host.StopPlayback();
    m_simpleForm.m_effectId = kReverse;
    m_simpleForm.m_editor = m_host.Editor();
    if (ShowModal(m_simpleForm) != mrOk) return;
    if (!m_host.EnsureFreeSpace(kFreeSpaceMegabytes)) return;
    m_simpleForm.ApplyEffect();
    m_host.ClearOperationCancelled();
}

void TEffectEntry::EffectButtonMouseDown(QToolButton* button, Qt::MouseButton mouseButton, const QPoint& screenPos)
{
    if (mouseButton != Qt::RightButton) return;
    SelectAllWhenNothingIs();
    if (QMenu* menu = MenuOf(button)) menu->popup(screenPos);
}

// Applies a preset straight from the menu. The selection was already dealt with by the right press
// that opened the menu, so it is not checked again here.
void TEffectEntry::PresetItemClick(TEffectId effect, QAction* item)
{
    item->setChecked(true);
    m_host.StopPlayback();
    m_effectForm.m_effectId = effect;
    m_effectForm.m_editor = m_host.Editor();
    if (!m_host.EnsureFreeSpace(kFreeSpaceMegabytes)) return;
    const QMenu* menu = qobject_cast<QMenu*>(item->parent());
    // The item's position in its menu serves as the preset index: the third item gives 2. The menu
    // must therefore list the presets in profile order with nothing before them. An item whose
    // parent is not a menu gives -1.
    m_effectForm.ApplyPreset(menu ? int(menu->actions().indexOf(item)) : -1);
    m_host.ClearOperationCancelled();
}

// Reverse from the menu calls the editor directly, with no dialog. As with presets, the right
// press has already made sure of a selection.
void TEffectEntry::PMReverseClick()
{
    m_host.StopPlayback();
    if (!m_host.EnsureFreeSpace(kFreeSpaceMegabytes)) return;
    CallOnEditor(m_host.Editor(), [](IAudioEditor3Transform* t) { return t->Reverse(); });
    m_host.ClearOperationCancelled();
}

void TEffectEntry::btnUploadClick()
{
    // Stops the editor itself instead of going through StopPlayback. The save dialog is opened
    // even when there is no editor, in which case it receives null.
    if (IAudioEditor3* e = m_host.Editor()) e->Stop();
    m_host.ShowSaveDialog(m_host.Editor(), m_host.SavedFileName());
}

}  // namespace effects
