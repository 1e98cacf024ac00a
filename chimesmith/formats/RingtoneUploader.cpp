/*
 * Copies a ringtone block by block into a chosen folder and keeps the path of that folder in the
 * current user's registry. The two jobs are independent: CopyTo neither reads nor updates the
 * remembered folder, so the caller does both.
 */
#include "chimesmith/formats/RingtoneUploader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/TernRegistry.h"

QString TRingtoneUploader::RememberedFolder()
{
    return chimesmith::TernRegistry(HKEY_CURRENT_USER, chimesmith::UploaderKey)
        .ReadStringOr(QStringLiteral("Folder"), QString());
}

void TRingtoneUploader::RememberFolder(const QString& folder)
{
    chimesmith::TernRegistry(HKEY_CURRENT_USER, chimesmith::UploaderKey).WriteString(QStringLiteral("Folder"), folder);
}

QString TRingtoneUploader::CopyTo(const QString& file, const QString& folder)
{
    const QFileInfo source(file);
    if (!source.isFile()) return QStringLiteral("The ringtone \"%1\" does not exist.").arg(file);
    if (!QFileInfo(folder).isDir()) return QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("The ringtone \"%1\" cannot be read.").arg(file);
    QSaveFile out(QDir(folder).filePath(source.fileName()));
    if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("The folder \"%1\" cannot be written.").arg(folder);
    while (!in.atEnd()) {
        // At most 1 MiB (1 << 20 bytes) is held at a time; a 2.5 MiB file takes three rounds, an
        // empty one none.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFile::NoError) {
            out.cancelWriting();
            return QStringLiteral("The ringtone \"%1\" cannot be read.").arg(file);
        }
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return QStringLiteral("The ringtone could not be written into \"%1\".").arg(folder);
        }
    }
    // Only the commit puts the copy in place under the target name, so a failure here still counts
    // as a failed write.
    if (!out.commit()) return QStringLiteral("The ringtone could not be written into \"%1\".").arg(folder);
    return {};
}
