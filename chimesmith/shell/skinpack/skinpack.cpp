// chimesmith-skinpack <skin.ini> <output>: draws the pictures the INI's [PICTURES] section names
// and packs them with the INI text into one skin container.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "chimesmith/shell/SkinContainer.h"
#include "chimesmith/shell/skinpack/SkinPictures.h"

namespace {

// The file names of the [PICTURES] section, in order.
QStringList PictureNames(const QByteArray& ini)
{
    QStringList names;
    bool inPictures = false;
    for (const QByteArray& raw : ini.split('\n')) {
        // Trimming also removes the CR that splitting at line feeds leaves on CR LF lines.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each section head decides anew, so any other section switches collecting off again.
            inPictures = line.compare(QLatin1String("[PICTURES]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Within the section the "count" entry and lines without a key are passed over; "p1 =
        // msg_error.png" gives "msg_error.png".
        if (!inPictures || eq <= 0 || line.left(eq).compare(QLatin1String("count"), Qt::CaseInsensitive) == 0) continue;
        names << line.mid(eq + 1).trimmed();
    }
    return names;
}

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text with QFont needs a QGuiApplication, so it exists before the first picture is
    // made.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: chimesmith-skinpack <skin.ini> <output>\n");
        // Wrong usage returns 2; a file that fails or a picture without a drawing returns 1.
        return 2;
    }
    QFile iniFile(QString::fromLocal8Bit(argv[1]));
    if (!iniFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "chimesmith-skinpack: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray ini = iniFile.readAll();
    // The INI text goes in first and unchanged; the pictures follow in the order it names them.
    QList<chimesmith::SkinContainer::Entry> entries{{QStringLiteral("skin.ini"), ini}};
    for (const QString& name : PictureNames(ini)) {
        const QImage picture = chimesmith::skinpack::DrawSkinPicture(name);
        // This stops before the output is opened, so an existing container is left as it was.
        if (picture.isNull()) {
            std::fprintf(stderr, "chimesmith-skinpack: no drawing for %s\n", qPrintable(name));
            return 1;
        }
        QByteArray png;
        // The buffer writes into png, so the picture is encoded in memory without a temporary
        // file.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        entries.append({name, png});
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(chimesmith::SkinContainer::Pack(entries)) < 0) {
        std::fprintf(stderr, "chimesmith-skinpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
