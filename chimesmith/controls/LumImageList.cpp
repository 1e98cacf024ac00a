/*
 * Holds pictures that are all brought to one size and to premultiplied ARGB as they are added, and
 * signals each change.
 */
#include "chimesmith/controls/LumImageList.h"

TLumImageList::TLumImageList(QSize size, QObject* parent) : QObject(parent), m_size(size) {}

void TLumImageList::Add(const QImage& picture)
{
    QImage p = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Stretches to the exact size, giving up the aspect ratio.
    if (p.size() != m_size) p = p.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pictures.push_back(p);
    Q_EMIT Changed();
}

void TLumImageList::Clear()
{
    m_pictures.clear();
    Q_EMIT Changed();
}

QImage TLumImageList::Picture(int index) const
{
    return index >= 0 && index < Count() ? m_pictures[size_t(index)] : QImage();
}
