/*
 * Runs the help viewer as a child process kept in one static state. Initialize stores the path and
 * type that Show later reads, so it has to run first: with an empty path Show returns before it
 * starts anything. The state owns a started process until the next Show or Deinitialize takes it
 * out.
 */
#include "chimesmith/shell/TernHelp.h"

#include <QCoreApplication>
#include <QProcess>
#include <memory>

#include "chimesmith/shell/TernUtils.h"

namespace TernHelp {

namespace {

struct State {
    QString path;
    int type = 0;
    QString program;
    std::unique_ptr<QProcess> viewer;
};

State& Module()
{
    static State state;
    return state;
}

}  // namespace

void Initialize(const QString& path, int type)
{
    Module().path = path;
    Module().type = type;
}

QString GetPath() { return Module().path; }

void SetViewerProgram(const QString& program) { Module().program = program; }

QString ViewerProgram()
{
    if (!Module().program.isEmpty()) return Module().program;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/chimesmith-help");
}

QProcess* Viewer()
{
    QProcess* viewer = Module().viewer.get();
    return viewer && viewer->state() != QProcess::NotRunning ? viewer : nullptr;
}

QString ViewerArgument(const QString& path, int type, const QString& topic)
{
    // Path "a.hlp", topic "intro" and type 1 give "a.hlp::intro"; type 0 gives "a.hlp".
    return !topic.isEmpty() && type != 0 ? path + QStringLiteral("::") + topic : path;
}

void Deinitialize()
{
    // Moving the pointer out empties the state on every return path, and the local then destroys
    // the process object.
    std::unique_ptr<QProcess> viewer = std::move(Module().viewer);
    if (!viewer || viewer->state() == QProcess::NotRunning) return;  // closed by the user already
    viewer->terminate();
    if (!viewer->waitForFinished(2000)) {
        viewer->kill();
        viewer->waitForFinished(2000);
    }
}

void Show(const QString& topic)
{
    Deinitialize();
    const State& state = Module();
    // This check follows Deinitialize, so a missing help file still closes the earlier viewer.
    if (TERNUTILS::FileExists(state.path) == TERNUTILS::NothingThere) return;
    auto viewer = std::make_unique<QProcess>();
    viewer->setProgram(ViewerProgram());
    viewer->setArguments({ViewerArgument(state.path, state.type, topic)});
    viewer->setProcessChannelMode(QProcess::ForwardedChannels);
    viewer->start();
    if (!viewer->waitForStarted(5000)) return;  // no viewer, no message
    Module().viewer = std::move(viewer);
}

}  // namespace TernHelp
