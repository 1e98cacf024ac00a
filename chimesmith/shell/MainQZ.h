// TfrmMainVX: the program's main window.
#pragma once

#include <QMainWindow>

namespace chimesmith {

class TfrmMainVX : public QMainWindow {
    Q_OBJECT
public:
    TfrmMainVX();
};

}  // namespace chimesmith
