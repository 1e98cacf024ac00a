// TernHelp: opens the help in our own viewer program (chimesmith-help, beside the program) as a
// separate process, at a topic when one is given and the help type is not 0. At most one viewer
// of ours is open: each Show ends the one it started before. Only our own child is ever ended.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace TernHelp {

void Initialize(const QString& path, int type);
void Show(const QString& topic);
void Deinitialize();
QString GetPath();

// The viewer program; the default is "chimesmith-help" beside the program.
void SetViewerProgram(const QString& program);
QString ViewerProgram();
// The running viewer of ours, or null.
QProcess* Viewer();
// The argument the viewer gets: the path, and "::" and the topic with a topic and a type not 0.
QString ViewerArgument(const QString& path, int type, const QString& topic);

}  // namespace TernHelp
