// The main window's file list: a folder's subfolders and supported audio files, or "My Computer"
// (the mounted volumes); three views (list, small icons, details); double click enters a folder
// and reports a file; files drag out as text/uri-list.
#pragma once

#include <QFrame>
#include <QString>

class QAbstractItemView;
class QFileSystemModel;
class QListView;
class QModelIndex;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

namespace chimesmith {

class TFileListView : public QFrame {
    Q_OBJECT
public:
    // The drag format that marks a drag from this list.
    static constexpr const char* DragFormat = "application/x-chimesmith-file-list";
    enum ViewStyle { vsList = 0, vsSmallIcon = 1, vsReport = 2 };

    explicit TFileListView(QWidget* parent = nullptr);

    // Shows the folder; false (and nothing changes) when it is no folder.
    bool SetFolder(const QString& folder);
    void ShowMyComputer();
    bool AtMyComputer() const { return m_folder.isEmpty(); }
    // The folder shown, empty at My Computer.
    const QString& CurrentFolder() const { return m_folder; }
    // The parent of the folder; a volume's root goes up to My Computer.
    void LevelUp();
    // The selected item's full path when it is a file, else empty.
    QString SelectedFile() const;
    // Selects the item of that path in the current folder.
    bool Select(const QString& path);
    void SetViewStyle(int style);
    int ViewStyleIndex() const { return m_style; }
    QAbstractItemView* ActiveView() const;

Q_SIGNALS:
    void FolderChanged(const QString& folder);
    void FileActivated(const QString& file);

private:
    void Activated(const QModelIndex& index);
    void FillMyComputer();
    QString PathOf(const QModelIndex& index) const;

    QFileSystemModel* m_model;
    QStandardItemModel* m_computer;
    QStackedWidget* m_stack;
    QListView* m_list;
    QTreeView* m_details;
    QString m_folder;
    int m_style = vsList;
};

}  // namespace chimesmith
