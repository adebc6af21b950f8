#include "capture/bmp_writer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "capture/bmp_format.h"
#include "capture/dib_pixels.h"
#include "capture/file_sink.h"
#include "platform/scoped_win.h"

namespace vellum {
namespace {

// BITMAPINFO with room for the largest colour table (256 entries) or the three masks.
struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// Reads the pixel rows (bottom-up) and the colour table or masks of the bitmap at layout's depth.
bool ReadBits(HBITMAP bitmap, const BmpLayout& layout, std::vector<uint8_t>& pixels,
              std::vector<uint32_t>& table) {
    BitmapInfo256 info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = layout.width;
    info.header.biHeight = layout.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = layout.bitCount;
    info.header.biCompression = layout.compression;
    pixels.assign(layout.imageSize, 0);

    const ScopedGetDC screen(nullptr);
    if (!screen.get())
        return false;
    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(layout.height), pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    if (lines != layout.height)
        return false;

    table.clear();
    if (layout.maskCount != 0) {
        uint32_t masks[3];
        std::memcpy(masks, info.colors, sizeof masks);
        if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0) {
            // No masks reported: the rows are in the 5-5-5 layout of a plain 16-bit DIB.
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
        table.assign(masks, masks + 3);
    }
    for (uint32_t i = 0; i < layout.colorTableEntries; ++i) {
        const RGBQUAD& q = info.colors[i];
        table.push_back(static_cast<uint32_t>(q.rgbRed) << 16 |
                        static_cast<uint32_t>(q.rgbGreen) << 8 | q.rgbBlue);
    }
    if (layout.bitCount == 32) {
        // The fourth byte of a BI_RGB pixel is unused; keep it zero so no reader takes it as alpha.
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    }
    return true;
}

// Writes the rows of a 32-bit picture bottom-up, the unused fourth byte zeroed, through a buffer
// of a few rows: no copy of the whole picture.
bool WriteRows32(ByteSink& file, const PixelView& picture) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    const int rowsPerPiece = static_cast<int>(std::max<size_t>(1, (256u << 10) / rowBytes));
    std::vector<uint8_t> piece(rowBytes *
                               static_cast<size_t>(std::min(rowsPerPiece, picture.height)));
    for (int done = 0; done < picture.height;) {
        const int rows = std::min(rowsPerPiece, picture.height - done);
        uint8_t* out = piece.data();
        for (int i = 0; i < rows; ++i, out += rowBytes) {
            std::memcpy(out, picture.Row(picture.height - 1 - done - i), rowBytes);
            for (size_t b = 3; b < rowBytes; b += 4) out[b] = 0;
        }
        if (!file.Put(piece.data(), rowBytes * static_cast<size_t>(rows)))
            return false;
        done += rows;
    }
    return true;
}

}  // namespace

bool WriteBmpFile(HBITMAP bitmap, const std::wstring& fileName) {
    if (!bitmap)
        return false;
    BITMAP bm{};
    if (GetObjectW(bitmap, sizeof bm, &bm) != sizeof bm)
        return false;
    const auto layout = PlanBmp(
        bm.bmWidth, bm.bmHeight,
        BmpBitCountFor(static_cast<uint32_t>(bm.bmBitsPixel) * static_cast<uint32_t>(bm.bmPlanes)));
    if (!layout)
        return false;

    // A 32-bit DIB section is written from its own memory; any other bitmap is read first.
    std::optional<PixelView> inPlace;
    if (layout->bitCount == 32 && layout->colorTableEntries == 0 && layout->maskCount == 0)
        inPlace = DibSectionPixels(bitmap);
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> table;
    if (!inPlace && !ReadBits(bitmap, *layout, pixels, table))
        return false;
    const std::vector<uint8_t> headers = BmpHeaders(*layout, table);
    if (headers.size() != layout->pixelOffset)
        return false;

    UniqueHandle file(CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    FileSink sink(file.get());
    const bool written =
        sink.Put(headers.data(), headers.size()) &&
        (inPlace ? WriteRows32(sink, *inPlace) : sink.Put(pixels.data(), pixels.size())) &&
        file.Close();
    if (!written) {
        file.reset();
        DeleteFileW(fileName.c_str());
    }
    return written;
}

}  // namespace vellum
