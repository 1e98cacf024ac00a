// The audio files the program opens: one table serves the file list's filter and the open check.
#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;

namespace chimesmith {

// The extensions, lower case, without the dot.
const QStringList& SupportedExtensions();
// "*.wav", "*.mp3", ... for the file list.
QStringList SupportedNameFilters();
// True when the name's extension (after its last dot, any case) is in the table.
bool IsSupportedAudioFile(const QString& name);

// The path shortened to `width` pixels of `metrics`: leading folders give way to "...".
QString MinimizeName(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace chimesmith
