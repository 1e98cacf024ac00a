/*
 * Puts up a painted picture while the program starts and keeps a progress value for it, with at
 * most one splash window at a time behind a shared pointer. ShowSplash creates the window,
 * SetSplashProgress updates its bar and repaints, and CloseSplash deletes it and clears the
 * pointer, after which a new one can be shown. Progress and close calls without a splash do
 * nothing. ShowSplash needs an existing QApplication and its GUI thread, because it makes widgets
 * and a pixmap.
 */
#include "chimesmith/shell/SplashForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <cmath>

#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/SkinData.h"

namespace chimesmith {

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 250;

// Returns a reference, so ShowSplash and CloseSplash assign the shared pointer itself through the
// call.
TSplashForm*& SplashPointer()
{
    static TSplashForm* splash = nullptr;
    return splash;
}

}  // namespace

QImage SplashPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x52));
    sky.setColorAt(1, QColor(0x3f, 0x6b, 0x8f));
    // The fill covers the whole image, which QImage leaves uninitialised when it is built from a
    // size.
    p.fillRect(image.rect(), sky);
    // A waveform across the picture.
    QPainterPath wave;
    for (int x = 0; x <= kWidth; x += 2) {
        const double t = x / double(kWidth);
        // The sine half-wave fades the curve to nothing at both edges, and the second factor stays
        // within 0.35 to 1, so y stays between 95 and 205. At x = 250, t is 0.5, the envelope
        // about 0.985 and y about 133.5.
        const double envelope = std::sin(t * M_PI) * (0.35 + 0.65 * std::fabs(std::sin(t * 9.0)));
        const double y = 150 + 55 * envelope * std::sin(t * 120.0);
        x == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    // A cosmetic one-pixel pen: the rasterizer draws it directly, where a wider pen would be
    // stroked into an outline first (some milliseconds of the start-up for this curve).
    QPen pen(QColor(0xac, 0xc8, 0xe0, 230), 1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawPath(wave);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(30, 30, 440, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Chimesmith"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(15);
    p.setFont(subtitle);
    p.setPen(QColor(0xdd, 0xe8, 0xf2));
    p.drawText(QRect(32, 84, 440, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ringtones from your music"));
    return image;
}

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TSplashForm"));
    setFixedSize(kWidth, kHeight);
    pnlSplash = new QFrame(this);
    pnlSplash->setObjectName(QStringLiteral("pnlSplash"));
    pnlSplash->setGeometry(0, 0, kWidth, kHeight);
    imgSplash = new QLabel(pnlSplash);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, kWidth, kHeight);
    imgSplash->setPixmap(QPixmap::fromImage(SplashPicture()));
    lblSite = new QLabel(pnlSplash);
    lblSite->setObjectName(QStringLiteral("lblSite"));
    lblSite->setGeometry(364, 221, 126, 13);
    lblSite->setAlignment(Qt::AlignCenter);
    lblSite->setText(QStringLiteral("www.ternsuite.example"));
    lblSite->hide();
    ProgressBar = new QProgressBar(pnlSplash);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    SetSkinElement(ProgressBar, "gauge");
    ProgressBar->setGeometry(0, 235, kWidth, 15);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setEnabled(false);
    ProgressBar->hide();
    // On a 1920 x 1080 screen at the origin the centres are (959, 539) and (249, 124), so the
    // window moves to (710, 415). Without a screen it keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void ShowSplash()
{
    if (SplashPointer()) return;
    SplashPointer() = new TSplashForm;
    SplashPointer()->show();
    SetSplashProgress(0);
    SplashPointer()->repaint();
    // The event loop is not running yet at start-up, so pending window system events are handled
    // here to get the window on the screen.
    QApplication::processEvents();
}

void SetSplashProgress(int value, bool relative)
{
    TSplashForm* splash = SplashPointer();
    if (!splash) return;
    QProgressBar* bar = splash->Progress();
    const int target = relative ? bar->value() + value : value;
    // With the bar at 40, an absolute 20 changes nothing, a relative 20 gives 60 and a relative 70
    // is clamped to 100. A negative relative value moves the bar back.
    if (relative || target > bar->value()) bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
    splash->repaint();
}

// May be called again after the splash is gone: the progress call returns early and deleting null
// has no effect. The start-up's failure path relies on this.
void CloseSplash()
{
    SetSplashProgress(100);
    delete SplashPointer();
    SplashPointer() = nullptr;
}

TSplashForm* Splash() { return SplashPointer(); }

}  // namespace chimesmith
