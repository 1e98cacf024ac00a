/*
 * Reads and writes the clipboard through QMimeData. Each call first goes through
 * SystemClipboard(), whose null result becomes false or an empty list. Put merges new bytes into
 * the present content, while Get and LocalFiles only read.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QUrl>

namespace platform::ui {

namespace {

QClipboard* SystemClipboard()
{
    // The cast gives null for a plain QCoreApplication as well as for no application.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    return QGuiApplication::clipboard();
}

}  // namespace

bool Clipboard::Available() { return SystemClipboard() != nullptr; }

bool Clipboard::Put(const std::vector<std::string>& types, const std::vector<uint8_t>& bytes)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    // setMimeData replaces the whole content, so the present formats are copied over first. The
    // new block is set after them and wins where a type is in both.
    if (const QMimeData* had = clipboard->mimeData())
        for (const QString& f : had->formats()) data->setData(f, had->data(f));
    const QByteArray block(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    for (const std::string& t : types) data->setData(QString::fromStdString(t), block);
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

bool Clipboard::Get(const std::vector<std::string>& types, size_t limit, std::vector<uint8_t>& bytes, std::string* type,
                    bool* tooLarge)
{
    if (tooLarge) *tooLarge = false;
    bytes.clear();
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return false;
    for (const std::string& t : types) {
        const QString name = QString::fromStdString(t);
        if (!data->hasFormat(name)) continue;
        const QByteArray block = data->data(name);
        // The first type on offer decides: when it is too large, later types are not tried. With a
        // limit of 4, 4 bytes pass and 5 fail, leaving bytes empty and type untouched.
        if (size_t(block.size()) > limit) {
            if (tooLarge) *tooLarge = true;
            return false;
        }
        bytes.assign(block.constBegin(), block.constEnd());
        if (type) *type = t;
        return true;
    }
    return false;
}

std::vector<std::string> Clipboard::LocalFiles()
{
    std::vector<std::string> files;
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    return files;
}

}  // namespace platform::ui
