// The test programs' application: offscreen unless the run names another platform, the fixed
// test font (DejaVu Sans at 96 dpi), and the folder where screenshots are kept.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFont>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/testsupport/testsupport.h"

namespace guitest {

inline QApplication* App()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    static int argc = 1;
    static char name[] = "chimesmith-test";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    return app;
}

// A fixture base that makes the application before the fixture's widgets.
class GuiFixture : public ::testing::Test {
protected:
    GuiFixture() { App(); }
};

// The fixed test font at a pixel size.
inline QFont Font(int pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    return f;
}

inline QString SourceDir() { return QStringLiteral(CHIMESMITH_SOURCE_DIR); }

// Saves a picture of the widget into the build's artefacts folder.
inline bool Screenshot(QWidget& widget, const QString& name)
{
    const QString dir = QString::fromStdString(testsupport::BuildDir()) + QStringLiteral("/artefacts/screenshots");
    QDir().mkpath(dir);
    return widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs the event loop until `done` holds or `ms` pass.
template <class F>
bool WaitFor(F done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace guitest
