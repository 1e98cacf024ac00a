/*
 * Decides by extension which files count as audio, and shortens paths for display. The name
 * filters and the open check read the same list, so an extension added there reaches both.
 */
#include "chimesmith/shell/SupportedFiles.h"

#include <QFileInfo>
#include <QFontMetrics>

namespace chimesmith {

const QStringList& SupportedExtensions()
{
    static const QStringList extensions = {"wav", "mp3",  "aac",  "m4a", "mp+",   "awb", "amr",
                                           "mp2", "mp1",  "mpc",  "ogg", "mpeg3", "wma", "au",
                                           "aif", "aiff", "aifc", "mp4", "3gp",   "3g2", "ac3"};
    return extensions;
}

QStringList SupportedNameFilters()
{
    QStringList filters;
    for (const QString& e : SupportedExtensions()) filters << QStringLiteral("*.") + e;
    return filters;
}

bool IsSupportedAudioFile(const QString& name)
{
    const QString file = QFileInfo(name).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // The dot must not come first: ".mp3" is refused, as is a name without a dot (-1), while
    // "Song.MP3" passes as "mp3". Folder dots do not count, since only the file name is searched.
    return dot > 0 && SupportedExtensions().contains(file.mid(dot + 1).toLower());
}

QString MinimizeName(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width) return path;
    const QString ellipsis = QStringLiteral("...");
    QStringList parts = path.split(QLatin1Char('/'));
    const QString file = parts.takeLast();
    // Drop leading folders one by one: "/home/...", then ".../music/song.mp3", then the name alone.
    while (!parts.isEmpty()) {
        parts.removeFirst();
        const QString candidate = ellipsis + QLatin1Char('/') +
                                  (parts.isEmpty() ? QString() : parts.join(QLatin1Char('/')) + QLatin1Char('/')) +
                                  file;
        if (metrics.horizontalAdvance(candidate) <= width) return candidate;
    }
    // A path without folders skips the loop and arrives here directly. A name that is still too
    // wide loses its end.
    if (metrics.horizontalAdvance(file) <= width) return file;
    return metrics.elidedText(file, Qt::ElideRight, width);
}

}  // namespace chimesmith
