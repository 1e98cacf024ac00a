#include "chimesmith/effects/EffectIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace effects {
namespace {

constexpr int kSize = 22;
const QColor kWave(40, 90, 160);
const QColor kEcho(120, 160, 210);

// A sine from x0 to x1 around y with amplitude a(x) and `cycles` periods.
template <class Amplitude>
QPainterPath Wave(double x0, double x1, double y, double cycles, Amplitude a, double phase = 0)
{
    QPainterPath path;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const double x = x0 + (x1 - x0) * t;
        const double v = y - a(t) * std::sin(2 * M_PI * cycles * t + phase);
        if (i == 0)
            path.moveTo(x, v);
        else
            path.lineTo(x, v);
    }
    return path;
}

void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - 3 * d + 2.5 * n);
    p.drawLine(to, to - 3 * d - 2.5 * n);
}

void Draw(QPainter& p, TEffectId id)
{
    QPen wave(kWave, 1.6);
    QPen echo(kEcho, 1.3);
    auto constant = [](double a) { return [a](double) { return a; }; };
    p.setPen(wave);
    switch (id) {
    case 1:  // Amplify: a wave growing
        p.drawPath(Wave(2, 20, 11, 2, [](double t) { return 2 + 6 * t; }));
        break;
    case 2:  // Fade: a ramp of loudness
        p.drawPath(Wave(2, 20, 11, 3, [](double t) { return 8 * t; }));
        p.setPen(echo);
        p.drawLine(QPointF(2, 19), QPointF(20, 3));
        break;
    case 3:  // Normalize: a wave up to two level lines
        p.setPen(echo);
        p.drawLine(QPointF(2, 3), QPointF(20, 3));
        p.drawLine(QPointF(2, 19), QPointF(20, 19));
        p.setPen(wave);
        p.drawPath(Wave(2, 20, 11, 2, constant(8)));
        break;
    case 14:  // Reverse: a wave and an arrow back
        p.drawPath(Wave(2, 20, 14, 2, [](double t) { return 5 * t; }));
        Arrow(p, QPointF(19, 4), QPointF(3, 4));
        break;
    case 6:  // Flanger and chorus: a wave with shifted copies
    case 7:
        p.setPen(echo);
        p.drawPath(Wave(2, 20, 11, 2, constant(6), 0.9));
        if (id == 7) p.drawPath(Wave(2, 20, 11, 2, constant(6), 1.8));
        p.setPen(wave);
        p.drawPath(Wave(2, 20, 11, 2, constant(6)));
        break;
    case 8:  // Delay: a wave and its quieter repeats
    case 11:  // Reverb: many of them
        p.drawPath(Wave(2, 8, 11, 1, constant(6)));
        p.setPen(echo);
        p.drawPath(Wave(8, 14, 11, 1, constant(id == 8 ? 4 : 5)));
        p.drawPath(Wave(14, 20, 11, 1, constant(id == 8 ? 2 : 4)));
        break;
    case 9:  // Phaser: a wave and its copy in opposite phase
        p.setPen(echo);
        p.drawPath(Wave(2, 20, 11, 2, constant(6), M_PI));
        p.setPen(wave);
        p.drawPath(Wave(2, 20, 11, 2, constant(6)));
        break;
    case 10:  // Vibrato: a wave whose period wobbles
        p.drawPath(Wave(2, 20, 11, 3, [](double t) { return 5 + 2 * std::sin(6 * M_PI * t); }));
        break;
    case 12:  // Time stretch: arrows apart under a wave
        p.drawPath(Wave(3, 19, 8, 2, constant(4)));
        p.setPen(echo);
        Arrow(p, QPointF(11, 17), QPointF(3, 17));
        Arrow(p, QPointF(11, 17), QPointF(19, 17));
        break;
    case 13:  // Pitch shift: arrows up and down beside a dense wave
        p.drawPath(Wave(2, 14, 11, 3, constant(6)));
        p.setPen(echo);
        Arrow(p, QPointF(18, 11), QPointF(18, 3));
        Arrow(p, QPointF(18, 11), QPointF(18, 19));
        break;
    default: p.drawPath(Wave(2, 20, 11, 2, constant(6))); break;
    }
}

}  // namespace

QIcon EffectIcon(TEffectId id)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    Draw(p, id);
    p.end();
    return QIcon(pm);
}

}  // namespace effects
