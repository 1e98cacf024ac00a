/*
 * Decodes a raw pixel block into a locally built QImage, which replaces the caller's image only
 * after the last row is written.
 */
#include "wavepane/view/HostBitmap.h"

#include "platform/com/ByteOrder.h"
#include "wavepane/document/EditorErrors.h"

namespace wavepane {

int CopyHostBitmap(const BYTE* data, std::unique_ptr<QImage>& image)
{
    const int32_t width = int32_t(GetLE32(data));
    const int32_t height = int32_t(GetLE32(data + 4));
    if (width < 1 || height < 1 || width > kHostBitmapMaxSide || height > kHostBitmapMaxSide)
        return kErrInvalidArgument;
    auto copy = std::make_unique<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    if (copy->isNull()) return kErrMemory;
    const BYTE* pixel = data + kHostBitmapHeaderBytes;
    for (int y = 0; y < height; ++y) {
        // QImage decides its own row stride, so each row is addressed through scanLine, while the
        // source has no padding and is read straight on.
        auto* row = reinterpret_cast<QRgb*>(copy->scanLine(y));
        for (int x = 0; x < width; ++x, pixel += 4) row[x] = GetLE32(pixel);
    }
    image = std::move(copy);
    return kErrNone;
}

}  // namespace wavepane
