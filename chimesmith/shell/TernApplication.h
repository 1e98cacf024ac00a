// The application object: no exception crosses Qt's event loop; one that reaches it is shown in
// the application's exception box and the program goes on.
#pragma once

#include <QApplication>

namespace chimesmith {

class TernApplication : public QApplication {
public:
    TernApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The text an escaped exception shows: the program's message, what(), or "Unknown error".
QString CurrentExceptionText();

}  // namespace chimesmith
