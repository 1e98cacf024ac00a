/*
 * Keeps a list control and a popup menu in step with the presets of one profile. The document
 * nodes hold the data; list lines and menu items are copies, tied to presets only by position, so
 * additions and deletions touch all of them. A menu click reaches the handler given at
 * construction, while questions go through the shell's message dialog before anything changes.
 * Without a menu, the menu steps are skipped.
 */
#include "chimesmith/effects/JXPresets.h"

#include "chimesmith/effects/EffectsShell.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace effects {

JXPresets::JXPresets(TXMLprofileType profile, QWidget* list, QMenu* menu, ClickHandler onClick)
    : m_onClick(std::move(onClick)), m_list(list), m_menu(menu), m_profile(profile)
{
    m_profile.Presets();  // a bound profile always has its Presets element
    if (m_menu) {
        m_group = new QActionGroup(m_menu);
        m_group->setExclusive(true);
    }
    FillMenu();
}

// The items' click lambdas capture this object, so the items must be gone before it is.
JXPresets::~JXPresets()
{
    ClearMenu();
    m_list.Clear();
}

// The old handle points into the previous document and must be replaced after a reload. List lines
// stay as they were until FillList runs.
void JXPresets::Rebind(TXMLprofileType profile)
{
    m_profile = profile;
    FillMenu();
}

QString JXPresets::MenuCaption(const QString& name)
{
    QString caption = name;
    return caption.replace('&', "&&");
}

QAction* JXPresets::NewMenuItem(const QString& name)
{
    auto* item = new QAction(MenuCaption(name), m_menu);
    item->setToolTip(name);
    item->setCheckable(true);
    m_group->addAction(item);
    QObject::connect(item, &QAction::triggered, item, [this, item] {
        if (m_onClick) m_onClick(item);
    });
    return item;
}

void JXPresets::ClearMenu()
{
    if (!m_menu) return;
    for (QAction* a : m_menu->actions()) {
        m_menu->removeAction(a);
        if (a->parent() == m_menu) delete a;
    }
}

void JXPresets::FillList()
{
    if (m_list.HoldsControl()) {
        m_list.Clear();
        TXMLPresetsType presets = m_profile.Presets();
        for (int i = 0; i < presets.Count(); ++i) {
            const TXMLPresetType p = presets.Item(i);
            m_list.Add(p.Name(), p.Checked());
        }
        m_list.SetItemIndex(-1);
    }
    FillMenu();
}

void JXPresets::FillMenu()
{
    if (!m_menu) return;
    ClearMenu();
    TXMLPresetsType presets = m_profile.Presets();
    for (int i = 0; i < presets.Count(); ++i) m_menu->addAction(NewMenuItem(presets.Item(i).Name()));
    // The first item is checked whatever the presets' Checked values say. setChecked does not emit
    // triggered, so the click handler stays silent.
    if (presets.Count() > 0) m_menu->actions().first()->setChecked(true);
}

std::optional<TXMLPresetType> JXPresets::AddPreset(int index, const QString& name, bool force)
{
    TXMLPresetsType presets = m_profile.Presets();
    const int found = presets.FindByName(name);
    // With an empty replace question the check is off and a second preset of the same name is
    // inserted. A replaced preset keeps its position, stored spelling and Checked value.
    if (found >= 0 && !m_replaceText.isEmpty()) {
        if (!force && ShowMessageDlg(m_replaceText, mtWarning, mbYesNo) != mrYes) return std::nullopt;
        TXMLPresetType p = presets.Item(found);
        p.Params().Clear();
        return p;
    }
    TXMLPresetType p = presets.Insert(index);
    p.SetName(name);
    p.SetChecked(true);
    m_list.Add(name, true);
    if (m_menu) {
        QAction* item = NewMenuItem(name);
        const QList<QAction*> items = m_menu->actions();
        // Follows the document's insertion rule: among three items, index 1 lands second, while 3
        // or -1 goes to the end.
        m_menu->insertAction(index >= 0 && index < items.size() ? items[index] : nullptr, item);
        if (presets.Count() == 1) item->setChecked(true);
    }
    return p;
}

bool JXPresets::DeleteSelected()
{
    // The line number also serves as the index in the document and the menu, so their orders must
    // match.
    const int selected = m_list.ItemIndex();
    if (m_list.Count() == 0 || selected < 0) return false;
    if (ShowMessageDlg(m_deleteText, mtConfirmation, mbYesNo) != mrYes) return false;
    m_profile.Presets().Delete(selected);
    if (m_menu) {
        const QList<QAction*> items = m_menu->actions();
        if (selected < items.size()) {
            m_menu->removeAction(items[selected]);
            delete items[selected];
        }
    }
    m_list.Delete(selected);
    return true;
}

std::optional<TXMLParamsType> JXPresets::SelectedParams()
{
    const int selected = m_list.ItemIndex();
    if (!m_list.HoldsControl() || selected < 0) return std::nullopt;
    return ParamsAt(selected);
}

std::optional<TXMLParamsType> JXPresets::ParamsAt(int index)
{
    TXMLPresetsType presets = m_profile.Presets();
    if (index < 0 || index >= presets.Count()) return std::nullopt;
    return presets.Item(index).Params();
}

void JXPresets::SetConfirmTexts(const QString& replaceText, const QString& deleteText)
{
    m_replaceText = replaceText;
    m_deleteText = deleteText;
}

bool JXPresets::Exists(const QString& name) { return m_profile.Presets().FindByName(name) >= 0; }

}  // namespace effects
