// The tests' application: offscreen unless told otherwise, the fixed font (DejaVu Sans at 96 DPI).
#pragma once

#include <QApplication>
#include <QFont>
#include <cstdlib>

#include "chimesmith/shell/TernApplication.h"

namespace chimesmith::test {

inline QApplication& App()
{
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QT_FONT_DPI", "96", 1);
        static int argc = 1;
        static char name[] = "chimesmith_shell_tests";
        static char* argv[] = {name, nullptr};
        auto* created = new TernApplication(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        return created;
    }();
    return *app;
}

}  // namespace chimesmith::test
