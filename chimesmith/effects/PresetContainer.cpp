/*
 * Puts one list interface over either a list widget or a combo box, chosen once at construction by
 * a runtime cast. The other methods branch on whichever pointer is set; with neither set they do
 * nothing and report a count of 0 and an index of -1.
 */
#include "chimesmith/effects/PresetContainer.h"

#include <QComboBox>
#include <QListWidget>

namespace effects {

PresetContainer::PresetContainer(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        m_combo = combo;
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        m_list = list;
        m_checkList = list->property("checkList").toBool();
    }
}

int PresetContainer::Count() const
{
    if (m_list) return m_list->count();
    if (m_combo) return m_combo->count();
    return 0;
}

int PresetContainer::ItemIndex() const
{
    // A QListWidget can keep a current row after its selection is cleared, so the selection is
    // tested first. With row 2 current but not selected, the answer is -1.
    if (m_list) return m_list->selectedItems().isEmpty() ? -1 : m_list->currentRow();
    if (m_combo) return m_combo->currentIndex();
    return -1;
}

void PresetContainer::SetItemIndex(int index)
{
    if (m_list) {
        if (index < 0) {
            m_list->clearSelection();
            m_list->setCurrentRow(-1);
        } else {
            m_list->setCurrentRow(index);
        }
    } else if (m_combo) {
        m_combo->setCurrentIndex(index);
    }
}

void PresetContainer::Clear()
{
    if (m_list) m_list->clear();
    if (m_combo) m_combo->clear();
}

void PresetContainer::Add(const QString& text, bool checked)
{
    if (m_list) {
        auto* item = new QListWidgetItem(text, m_list);
        if (m_checkList) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    } else if (m_combo) {
        m_combo->addItem(text);
    }
}

void PresetContainer::Delete(int index)
{
    // The list keeps no selection after a delete.
    if (m_list) {
        // takeItem gives up ownership of the item, so it has to be deleted here.
        delete m_list->takeItem(index);
        SetItemIndex(-1);
    }
    if (m_combo) {
        m_combo->removeItem(index);
        m_combo->setCurrentIndex(-1);
    }
}

}  // namespace effects
