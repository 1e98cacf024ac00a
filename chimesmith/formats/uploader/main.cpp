// chimesmith-uploader: copies a saved ringtone into a folder the user picks (a mounted phone's
// ringtone folder, for instance) and remembers the folder.
//   chimesmith-uploader <ringtone> [--folder <folder>]
// With --folder it asks nothing and reports only through its exit status (0 copied).
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>

#include "chimesmith/formats/RingtoneUploader.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chimesmith Uploader"));
    QStringList args = QApplication::arguments();
    // Drops the program's own name, so that only real arguments are counted below.
    args.removeFirst();
    QString folder;
    const int at = int(args.indexOf(QStringLiteral("--folder")));
    const bool quiet = at >= 0;
    if (quiet) {
        // The option came last and has no value.
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "chimesmith-uploader: --folder needs a folder\n");
            return 2;
        }
        folder = args.at(at + 1);
        // Option and value go together, so the ringtone may stand before or after them: "--folder
        // F tone" leaves "tone".
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: chimesmith-uploader <ringtone> [--folder <folder>]\n");
        return 2;
    }
    const QString ringtone = args.front();
    if (!quiet) {
        QString start = TRingtoneUploader::RememberedFolder();
        // A remembered folder can be gone, such as that of an unmounted phone; the dialog then
        // starts in the home folder.
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        folder = QFileDialog::getExistingDirectory(
            nullptr, QStringLiteral("Copy \"%1\" to").arg(QFileInfo(ringtone).fileName()), start);
        // Cancelling gives the same status as a failed copy and leaves the remembered folder as it
        // was.
        if (folder.isEmpty()) return 1;
    }
    // An empty string means success; otherwise it is the message to show.
    const QString error = TRingtoneUploader::CopyTo(ringtone, folder);
    if (!error.isEmpty()) {
        if (quiet)
            std::fprintf(stderr, "chimesmith-uploader: %s\n", error.toLocal8Bit().constData());
        else
            QMessageBox::critical(nullptr, QApplication::applicationName(), error);
        return 1;
    }
    // Reached only after a successful copy, so a folder that failed is not remembered. This holds
    // for --folder too.
    TRingtoneUploader::RememberFolder(folder);
    if (!quiet)
        QMessageBox::information(nullptr, QApplication::applicationName(),
                                 QStringLiteral("The ringtone was copied to %1.").arg(folder));
    return 0;
}
