/*
 * Turns a captured bitmap into the program's own PNG, GIF or TIFF, as bytes in memory or written
 * straight to a file. Both paths first get a PixelView of 32-bit rows from ReadPixels, which
 * points into the bitmap's own memory when it can and otherwise copies the rows into a local
 * vector that must outlive the encoding. With an EncoderMemory, the PNG and GIF encoders each get
 * their own part of it.
 */
#include "capture/own_encoders.h"

#include <optional>

#include "capture/byte_sink.h"
#include "capture/dib_pixels.h"
#include "capture/file_sink.h"
#include "capture/gif_encoder.h"
#include "capture/pixel_view.h"
#include "capture/png_encoder.h"
#include "capture/tiff_encoder.h"
#include "platform/scoped_win.h"

namespace vellum {
namespace {

// The bitmap's pixels as 32-bit rows: where they lie in a DIB section, else read into `pixels`.
bool ReadPixels(HBITMAP bitmap, std::vector<uint8_t>& pixels, PixelView& view) {
    // A view from DibSectionPixels is used as it is, with no copy; `pixels` then stays empty and
    // the view lasts as long as the bitmap.
    if (const std::optional<PixelView> inPlace = DibSectionPixels(bitmap)) {
        view = *inPlace;
        return true;
    }
    BITMAP bm{};
    if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    // The negative height makes GetDIBits deliver the top row first, so the view keeps bottomUp
    // false.
    info.bmiHeader.biHeight = -bm.bmHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t stride = static_cast<size_t>(bm.bmWidth) * 4;
    pixels.resize(stride * static_cast<size_t>(bm.bmHeight));
    const ScopedGetDC screen(nullptr);
    // GetDIBits returns the number of rows it copied, so anything short of the full height counts
    // as a failure.
    if (!screen.get() || GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(),
                                   &info, DIB_RGB_COLORS) != bm.bmHeight)
        return false;
    view = PixelView{pixels.data(), bm.bmWidth, bm.bmHeight, stride};
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeBitmap(HBITMAP bitmap, OwnFormat format, EncoderMemory* memory) {
    std::vector<uint8_t> pixels;
    PixelView view;
    if (!ReadPixels(bitmap, pixels, view))
        return {};
    switch (format) {
        case OwnFormat::Png: {
            PngOptions options;
            options.memory = memory ? &memory->png : nullptr;
            return EncodePng(view, options);
        }
        case OwnFormat::Gif:
            return EncodeGif(view, memory ? &memory->gif : nullptr);
        case OwnFormat::Tiff:
            return EncodeTiff(view);
    }
    return {};
}

bool WriteWithOwnEncoder(HBITMAP bitmap, const std::wstring& fileName, OwnFormat format,
                         EncoderMemory* memory) {
    std::vector<uint8_t> pixels;
    PixelView view;
    if (!ReadPixels(bitmap, pixels, view))
        return false;
    bool written = false;
    {
        UniqueHandle file(CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        FileSink sink(file.get());
        switch (format) {
            case OwnFormat::Png: {
                PngOptions options;
                options.memory = memory ? &memory->png : nullptr;
                written = WritePng(view, options, sink);
                break;
            }
            case OwnFormat::Gif:
                written = WriteGif(view, sink, memory ? &memory->gif : nullptr);
                break;
            case OwnFormat::Tiff:
                written = WriteTiff(view, sink);
                break;
        }
        // A failed close fails the write even when every encoder call succeeded.
        if (!file.Close())
            written = false;
    }
    // This runs after the inner scope has closed the handle, because the file opened with share
    // mode 0 could not be deleted while that handle was open.
    if (!written)
        DeleteFileW(fileName.c_str());
    return written;
}

}  // namespace vellum
