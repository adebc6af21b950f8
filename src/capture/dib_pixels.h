#pragma once
// The pixels of a captured bitmap read where they lie, without a copy.
#include <windows.h>

#include <optional>

#include "capture/pixel_view.h"

namespace vellum {

// The rows of a 32-bit DIB section (what the grab makes on a 32-bit display) in its own memory;
// none for any other bitmap, or when the order of its rows cannot be told. The view is valid
// while the bitmap lives and nothing draws on it.
std::optional<PixelView> DibSectionPixels(HBITMAP bitmap);

}  // namespace vellum
