// The list control a presets controller fills: a list box (QListWidget), a combo box
// (QComboBox) or a check list box (a QListWidget whose "checkList" property is true); any other
// control is held as nothing, with no lines and no selection. The control is not owned.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QString>

namespace effects {

class PresetContainer {
public:
    explicit PresetContainer(QWidget* control);
    bool HoldsControl() const { return m_list || m_combo; }
    int Count() const;
    int ItemIndex() const;  // -1 for none
    void SetItemIndex(int index);
    void Clear();
    void Add(const QString& text, bool checked);
    void Delete(int index);

private:
    QPointer<QListWidget> m_list;
    QPointer<QComboBox> m_combo;
    bool m_checkList = false;
};

}  // namespace effects
