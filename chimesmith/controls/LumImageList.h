// A list of pictures of one size, with their alpha channel (the image lists the in-house controls
// take their button pictures from). Emits Changed when pictures are added or removed.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <vector>

class TLumImageList : public QObject {
    Q_OBJECT
public:
    // Pictures of another size are scaled to `size`.
    explicit TLumImageList(QSize size, QObject* parent = nullptr);

    void Add(const QImage& picture);
    void Clear();
    int Count() const { return static_cast<int>(m_pictures.size()); }
    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    // The picture at `index`, or a null image.
    QImage Picture(int index) const;

Q_SIGNALS:
    void Changed();

private:
    QSize m_size;
    std::vector<QImage> m_pictures;
};
