// The skin's pictures, drawn in-house.
#pragma once

#include <QImage>
#include <QString>

namespace chimesmith::skinpack {

// The picture of that file name, or a null image when the packer draws no such picture.
QImage DrawSkinPicture(const QString& name);

}  // namespace chimesmith::skinpack
