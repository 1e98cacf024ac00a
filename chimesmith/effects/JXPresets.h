// Ties one effect profile of the presets document to a list control and a popup menu: fills
// them, adds a preset (or readies a same-named one for new values), deletes the selected one
// after a question and hands out a preset's values.
#pragma once

#include "chimesmith/effects/JXPresetsXml.h"
#include "chimesmith/effects/PresetContainer.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace effects {

class JXPresets {
public:
    using ClickHandler = std::function<void(QAction* item)>;

    // `list` and `menu` may be null; neither is owned.
    JXPresets(TXMLprofileType profile, QWidget* list, QMenu* menu, ClickHandler onClick);
    ~JXPresets();
    JXPresets(const JXPresets&) = delete;
    JXPresets& operator=(const JXPresets&) = delete;

    // The profile again after the document was reloaded; refills the menu.
    void Rebind(TXMLprofileType profile);
    TXMLprofileType Profile() const { return m_profile; }

    void FillList();
    void FillMenu();
    // Adds a preset named `name` at `index` (checked, with a list line at the end and a menu item
    // at `index`), or, when one of that name exists and a replace question is set, asks it
    // (unless `force`) and returns that preset with its values emptied. Nothing when declined.
    std::optional<TXMLPresetType> AddPreset(int index, const QString& name, bool force);
    // Deletes the preset of the selected line after the delete question.
    bool DeleteSelected();
    std::optional<TXMLParamsType> SelectedParams();
    std::optional<TXMLParamsType> ParamsAt(int index);
    void SetConfirmTexts(const QString& replaceText, const QString& deleteText);
    bool Exists(const QString& name);
    PresetContainer& List() { return m_list; }

    // A menu caption for a preset name: "&" doubled so it shows as itself.
    static QString MenuCaption(const QString& name);

private:
    QAction* NewMenuItem(const QString& name);
    void ClearMenu();

    ClickHandler m_onClick;
    PresetContainer m_list;
    QPointer<QMenu> m_menu;
    QActionGroup* m_group = nullptr;  // the menu's radio group, owned by the menu
    TXMLprofileType m_profile;
    QString m_replaceText;
    QString m_deleteText;
};

}  // namespace effects
