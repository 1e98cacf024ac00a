// The main window's test fixture: the servers registered, an empty home, the Options key cleared,
// modal questions answered by the test (every one kept in m_asked) and free space set by it.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <optional>

#include "TestApp.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/shell/MainQZ.h"
#include "platform/testsupport/testsupport.h"

namespace chimesmith::test {

inline QString TempPath(const QString& name) { return QString::fromStdString(testsupport::TempDir()) + "/" + name; }

class MainWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        for (const char* server : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
            ASSERT_EQ(testsupport::RegisterServer(server), S_OK);
    }
    void SetUp() override
    {
        static int n = 0;
        m_home = TempPath(QStringLiteral("home%1").arg(n++));
        QDir(m_home).removeRecursively();
        QDir().mkpath(m_home);
        qputenv("HOME", m_home.toUtf8());
        qunsetenv("XDG_MUSIC_DIR");
        qputenv("XDG_CONFIG_HOME", (m_home + "/.config").toUtf8());
        RegDeleteTree(HKEY_CURRENT_USER, (ProductKey + "Options").toUtf8().constData());
        m_previousAnswerer = SetAnswerer([this](const ModalRequest& r) -> std::optional<int> {
            m_asked << r;
            return m_answer ? m_answer(r) : 1;
        });
        m_previousSpace = SetFreeSpaceQuery([this](const QString&) -> std::optional<uint64_t> { return m_free; });
    }
    void TearDown() override
    {
        SetAnswerer(m_previousAnswerer);
        SetFreeSpaceQuery(m_previousSpace);
    }
    // A shown, active window after its deferred start-up.
    std::unique_ptr<TfrmMainVX> Started(const QStringList& arguments = {})
    {
        auto window = std::make_unique<TfrmMainVX>(arguments);
        window->show();
        QApplication::setActiveWindow(window.get());
        // The deferred start-up has run when the hourglass is gone.
        QElapsedTimer clock;
        clock.start();
        while (QGuiApplication::overrideCursor() && clock.elapsed() < 20000) QTest::qWait(10);
        QTest::qWait(20);
        return window;
    }

    QString m_home;
    QList<ModalRequest> m_asked;
    std::function<int(const ModalRequest&)> m_answer;
    std::optional<uint64_t> m_free = uint64_t(1) << 40;

private:
    Answerer m_previousAnswerer;
    FreeSpaceQuery m_previousSpace;
};

}  // namespace chimesmith::test
