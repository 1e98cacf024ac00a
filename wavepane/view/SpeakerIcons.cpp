// The channel icons of the view: a loudspeaker with the speaker position's short name, one per
// position, drawn once.
#include "wavepane/view/ViewDrawing.h"

#include <QGuiApplication>

#include <map>

namespace wavepane::view {
namespace {

constexpr int kIconSize = 32;

struct SpeakerName {
    int speaker;  // bit of the channel mask
    const char* name;
};

constexpr SpeakerName kSpeakers[] = {
    {0x1, "L"},   {0x2, "R"},    {0x4, "C"},    {0x8, "LFE"},  {0x10, "BL"},
    {0x20, "BR"}, {0x100, "BC"}, {0x200, "SL"}, {0x400, "SR"},
};

QImage DrawIcon(const char* name)
{
    QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(230, 230, 230));
    // The speaker: a box and a cone.
    const QPointF cone[] = {{4, 5}, {9, 5}, {15, 1}, {15, 14}, {9, 10}, {4, 10}};
    p.drawPolygon(cone, 6);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font;
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(240, 240, 240));
        p.drawText(QRect(0, 15, kIconSize, 17), Qt::AlignCenter, QString::fromLatin1(name));
    }
    return icon;
}

}  // namespace

const QImage* SpeakerIcon(int speaker)
{
    static std::map<int, QImage> icons;
    for (const auto& s : kSpeakers) {
        if (s.speaker != speaker) continue;
        auto it = icons.find(speaker);
        if (it == icons.end()) it = icons.emplace(speaker, DrawIcon(s.name)).first;
        return &it->second;
    }
    return nullptr;
}

}  // namespace wavepane::view
