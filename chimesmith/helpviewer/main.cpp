// chimesmith-help [<folder or page>[::<topic>]]
#include <QApplication>

#include "chimesmith/helpviewer/HelpViewer.h"

// Qt takes the options it recognises, such as -platform, out of the list first, so entry 1 is the
// first argument left for the viewer.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("chimesmith-help"));
    const QStringList args = app.arguments();
    chimesmith::help::HelpViewerWindow window(
        chimesmith::help::ResolveHelpArgument(args.size() > 1 ? args.at(1) : QString()));
    window.show();
    return app.exec();
}
