// TSplashForm: the borderless picture shown in the centre of the screen while the program starts,
// driven through the three free functions (one splash at a time).
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

namespace chimesmith {

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();
    QProgressBar* Progress() const { return ProgressBar; }

private:
    QFrame* pnlSplash;
    QLabel* imgSplash;
    QLabel* lblSite;
    QProgressBar* ProgressBar;
};

void ShowSplash();
// Relative adds to the progress; absolute moves it only forward.
void SetSplashProgress(int value, bool relative = false);
void CloseSplash();
// The splash, or null.
TSplashForm* Splash();
// The splash picture (500 x 250), drawn in-house.
QImage SplashPicture();

}  // namespace chimesmith
