// A spectrum image handed over by the host (SetSpectralBitmap, SetDarkBitmap), as laid out in
// interfaces/wavepane.idl: width and height as little-endian 32-bit integers (1 to 32767 each),
// then width x height premultiplied ARGB pixels, rows top to bottom, each a little-endian 32-bit
// 0xAARRGGBB value.
#pragma once

#include "platform/com/com.h"

#include <QImage>

#include <memory>

namespace wavepane {

inline constexpr int kHostBitmapHeaderBytes = 8;
inline constexpr int kHostBitmapMaxSide = 32767;

// Copies the host's image into `image`: 0, 8 for a size outside the limits, 2 when no image of
// that size can be had. `image` is unchanged on failure.
int CopyHostBitmap(const BYTE* data, std::unique_ptr<QImage>& image);

}  // namespace wavepane
