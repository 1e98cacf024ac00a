/*
 * Shows either a folder or the mounted volumes in a list view and a details view that are stacked
 * in one frame. The file system model serves folders and m_computer serves the volumes; both views
 * are switched together, so changing the style keeps the place. An empty m_folder means the
 * volumes are shown. SetFolder and ShowMyComputer change it and then emit FolderChanged. Double
 * clicks reach Activated, which enters a directory or emits FileActivated.
 */
#include "chimesmith/shell/FileListView.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStorageInfo>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/SupportedFiles.h"

namespace chimesmith {

namespace {

// Volume rows keep their root path under this role, since the visible text may be only the
// volume's name.
constexpr int kPathRole = Qt::UserRole + 1;

// A file model whose drags carry our marker besides the file's URL.
class FileModel : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;
    QStringList mimeTypes() const override
    {
        return {QStringLiteral("text/uri-list"), QString::fromLatin1(TFileListView::DragFormat)};
    }
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        QMimeData* data = QFileSystemModel::mimeData(indexes);
        if (data) data->setData(QString::fromLatin1(TFileListView::DragFormat), QByteArray("1"));
        return data;
    }
};

// The root volume is kept whatever its type, so a system whose root is an overlay still lists "/".
// Other mounts of the listed types are dropped.
bool IsRealVolume(const QStorageInfo& volume)
{
    static const QList<QByteArray> pseudo = {"proc",    "sysfs",    "tmpfs",   "devtmpfs", "devpts",
                                             "cgroup",  "cgroup2",  "overlay", "squashfs", "securityfs",
                                             "pstore",  "debugfs",  "tracefs", "mqueue",   "hugetlbfs",
                                             "fusectl", "configfs", "bpf",     "autofs",   "binfmt_misc"};
    return volume.isValid() && volume.isReady() && (volume.isRoot() || !pseudo.contains(volume.fileSystemType()));
}

}  // namespace

// Both models must exist before the closing ShowMyComputer call, which attaches m_computer to the
// views. The FolderChanged signal it emits comes too early for outside listeners to have
// connected.
TFileListView::TFileListView(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fvFiles"));
    SetSkinElement(this, "listview");
    m_model = new FileModel(this);
    // AllDirs exempts directories from the name filters, so subfolders stay visible while files
    // must match.
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_model->setNameFilters(SupportedNameFilters());
    // With false, files that do not match are hidden instead of shown greyed out.
    m_model->setNameFilterDisables(false);
    m_model->setReadOnly(true);
    m_computer = new QStandardItemModel(this);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("lvFiles"));
    m_details = new QTreeView;
    m_details->setObjectName(QStringLiteral("lvFilesDetails"));
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setSortingEnabled(true);
    m_details->header()->setVisible(false);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_details)}) {
        SetSkinElement(view, "listview");
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(view, &QAbstractItemView::doubleClicked, this, &TFileListView::Activated);
        // This signal covers the Enter key and acts on directories only; files are reported
        // through the double click connection.
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& i) {
            if (!PathOf(i).isEmpty() && QFileInfo(PathOf(i)).isDir()) Activated(i);
        });
    }
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_details);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    SetViewStyle(vsList);
    ShowMyComputer();
}

QAbstractItemView* TFileListView::ActiveView() const
{
    return m_style == vsReport ? static_cast<QAbstractItemView*>(m_details) : m_list;
}

void TFileListView::SetViewStyle(int style)
{
    // A style outside 0 to 2 falls back to the list.
    m_style = style >= vsList && style <= vsReport ? style : vsList;
    if (m_style == vsReport) {
        m_stack->setCurrentWidget(m_details);
    } else {
        m_stack->setCurrentWidget(m_list);
        m_list->setViewMode(m_style == vsSmallIcon ? QListView::IconMode : QListView::ListMode);
        m_list->setFlow(m_style == vsSmallIcon ? QListView::LeftToRight : QListView::TopToBottom);
        m_list->setWrapping(true);
        m_list->setResizeMode(QListView::Adjust);
        // Icon mode would otherwise let the user move items about freely.
        m_list->setMovement(QListView::Static);
        // The default QSize is invalid and switches the grid off, so the list style does not keep
        // the 96 by 56 cells.
        m_list->setGridSize(m_style == vsSmallIcon ? QSize(96, 56) : QSize());
        m_list->setIconSize(m_style == vsSmallIcon ? QSize(24, 24) : QSize(16, 16));
    }
    m_details->header()->setVisible(m_style == vsReport && !AtMyComputer());
}

// Rebuilds the rows from scratch, so volumes mounted or removed since the last call are picked up.
void TFileListView::FillMyComputer()
{
    m_computer->clear();
    const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!IsRealVolume(volume)) continue;
        const QString name = volume.isRoot() ? QStringLiteral("/") : volume.displayName();
        auto* item = new QStandardItem(drive, name);
        item->setData(volume.rootPath(), kPathRole);
        item->setToolTip(volume.rootPath());
        m_computer->appendRow(item);
    }
    m_computer->sort(0);
}

void TFileListView::ShowMyComputer()
{
    FillMyComputer();
    m_folder.clear();
    // setModel also resets the root index and gives the view a new selection model, so a selection
    // made in a folder does not carry over.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_details)})
        view->setModel(m_computer);
    m_details->header()->setVisible(false);
    Q_EMIT FolderChanged(m_folder);
}

bool TFileListView::SetFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) return false;
    // Cleaning turns "/music/../audio/" into "/audio". LevelUp compares this text with cleaned
    // volume roots, so the form must stay the same in both places.
    m_folder = QDir::cleanPath(info.absoluteFilePath());
    // The model reads the directory in the background, so rows may still arrive after this method
    // returns.
    const QModelIndex root = m_model->setRootPath(m_folder);
    m_model->sort(0);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_details)}) {
        // A root index is valid only for the view's own model, so the model is switched first.
        // Skipping the call when it is already set keeps the selection model.
        if (view->model() != m_model) view->setModel(m_model);
        view->setRootIndex(root);
    }
    m_details->header()->setVisible(m_style == vsReport);
    Q_EMIT FolderChanged(m_folder);
    return true;
}

// From "/home/music" this goes to "/home". From a volume mounted at "/media/disk" it goes to the
// volume list instead of "/media", and so does "/" through the isRoot test below.
void TFileListView::LevelUp()
{
    if (AtMyComputer()) return;
    QDir dir(m_folder);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (IsRealVolume(volume) && QDir::cleanPath(volume.rootPath()) == m_folder && !volume.isRoot()) {
            ShowMyComputer();
            return;
        }
    // cdUp fails when the parent does not exist or cannot be read; the volume list is then the way
    // out.
    if (dir.isRoot() || !dir.cdUp())
        ShowMyComputer();
    else
        SetFolder(dir.absolutePath());
}

// Each index must be read by the model it came from: volume rows hold their path as data, while
// the file system model computes it.
QString TFileListView::PathOf(const QModelIndex& index) const
{
    if (!index.isValid()) return {};
    if (index.model() == m_computer) return index.data(kPathRole).toString();
    return m_model->filePath(index);
}

QString TFileListView::SelectedFile() const
{
    const QModelIndexList selected =
        ActiveView()->selectionModel() ? ActiveView()->selectionModel()->selectedIndexes() : QModelIndexList();
    // Volume rows belong to the other model and never count as files. In the details view a row
    // has one index per column, all for the same item, so the first is enough.
    if (selected.isEmpty() || selected.first().model() != m_model) return {};
    const QString path = m_model->filePath(selected.first());
    return QFileInfo(path).isFile() ? path : QString();
}

bool TFileListView::Select(const QString& path)
{
    const QModelIndex index = m_model->index(path);
    // At the volume list the views use m_computer, so an index of the file system model must not
    // reach them.
    if (!index.isValid() || AtMyComputer()) return false;
    ActiveView()->setCurrentIndex(index);
    // Rows extends the selection over all columns of the details view.
    ActiveView()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

void TFileListView::Activated(const QModelIndex& index)
{
    const QString path = PathOf(index);
    if (path.isEmpty()) return;
    if (QFileInfo(path).isDir()) {
        SetFolder(path);
        return;
    }
    Q_EMIT FileActivated(path);
}

}  // namespace chimesmith
