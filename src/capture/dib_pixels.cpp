/*
 * Finds the pixels of a 32-bit uncompressed DIB section in its own memory and works out whether
 * its rows run bottom-up or top-down. It asks GDI for the probed scan line counted from the bottom
 * and lets the comparison with the bitmap's memory set the view's row order; any other bitmap, or
 * one whose order stays unknown, gives no view.
 */
#include "capture/dib_pixels.h"

#include <vector>

#include "capture/row_order.h"
#include "platform/scoped_win.h"

namespace vellum {

std::optional<PixelView> DibSectionPixels(HBITMAP bitmap) {
    DIBSECTION section{};
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != sizeof section)
        return std::nullopt;
    const BITMAP& bm = section.dsBm;
    // Each row needs 4 bytes a pixel within the stride: a width of 100 needs bmWidthBytes of at
    // least 400.
    if (!bm.bmBits || bm.bmBitsPixel != 32 || bm.bmPlanes != 1 ||
        section.dsBmih.biCompression != BI_RGB || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        bm.bmWidthBytes / 4 < bm.bmWidth)
        return std::nullopt;
    GdiFlush();  // drawing of this thread still batched

    // Taken as bottom-up until the probed line shows otherwise.
    PixelView view{static_cast<const uint8_t*>(bm.bmBits), bm.bmWidth, bm.bmHeight,
                   static_cast<size_t>(bm.bmWidthBytes), true};
    const std::optional<int> probe =
        RowUnlikeItsMirror(view.bgrx, view.width, view.height, view.stride);
    if (!probe)
        return view;  // reads the same either way

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;  // bottom-up: scan lines counted from the bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> line(static_cast<size_t>(bm.bmWidth) * 4);
    const ScopedGetDC screen(nullptr);
    // Copies just the one probed line; any count but 1 gives no view.
    if (!screen.get() || GetDIBits(screen, bitmap, static_cast<UINT>(*probe), 1, line.data(), &info,
                                   DIB_RGB_COLORS) != 1)
        return std::nullopt;
    switch (RowOrderFrom(view.bgrx, view.width, view.height, view.stride, *probe, line.data())) {
        case RowOrder::kBottomUp:
            return view;
        case RowOrder::kTopDown:
            view.bottomUp = false;
            return view;
        case RowOrder::kUnknown:
            break;
    }
    return std::nullopt;
}

}  // namespace vellum
