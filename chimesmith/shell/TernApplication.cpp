/*
 * Wraps Qt's event delivery so that an exception thrown by a handler ends in a message box.
 */
#include "chimesmith/shell/TernApplication.h"

#include <exception>

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/TernException.h"

namespace chimesmith {

TernApplication::TernApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("chimesmith"));
    setApplicationDisplayName(ApplicationTitle);
}

bool TernApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(CurrentExceptionText());
        // Reports the event as not handled.
        return false;
    }
}

// Call it only inside a catch block: the bare throw ends the program when no exception is active.
QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace chimesmith
