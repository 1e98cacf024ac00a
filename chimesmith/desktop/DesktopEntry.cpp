// chimesmith-desktop-entry <template> <output>: writes the desktop entry, with @MIME_TYPES@ replaced
// by the MIME types (from the system's MIME database) of every extension the program opens.
#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <cstdio>

#include "chimesmith/shell/SupportedFiles.h"

namespace {

// Looks up each extension through a made-up file name, since the database matches name patterns.
// One extension can give several types and several extensions the same one, so repeats are left
// out and the order of first appearance stays. The list ends in a semicolon, as desktop entry
// lists do.
QString MimeTypeList()
{
    const QMimeDatabase database;
    QStringList types;
    for (const QString& extension : chimesmith::SupportedExtensions())
        for (const QMimeType& type : database.mimeTypesForFileName(QStringLiteral("file.") + extension))
            if (!types.contains(type.name())) types << type.name();
    return types.join(QLatin1Char(';')) + QLatin1Char(';');
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: chimesmith-desktop-entry <template> <output>\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "chimesmith-desktop-entry: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray entry = input.readAll().replace("@MIME_TYPES@", MimeTypeList().toUtf8());
    // QSaveFile writes to a temporary file and replaces the output only in commit(), so a failed
    // write leaves an earlier output as it was.
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(entry) != entry.size() || !output.commit()) {
        std::fprintf(stderr, "chimesmith-desktop-entry: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
