#pragma once
// The program's own PNG, GIF and TIFF encoders fed from a captured bitmap.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/encoder_plan.h"
#include "capture/gif_encoder.h"
#include "capture/png_encoder.h"

namespace vellum {

// What the own encoders keep from one save to the next, for one save at a time
// (capture/png_encoder.h, capture/gif_encoder.h).
struct EncoderMemory {
    PngMemory png;
    GifMemory gif;
};

// The file's bytes for the bitmap in that format; empty when its pixels cannot be read. The
// encoding uses `memory` when given.
std::vector<uint8_t> EncodeBitmap(HBITMAP bitmap, OwnFormat format,
                                  EncoderMemory* memory = nullptr);

// Writes the bitmap as a new file in that format; false (and no file) when it cannot be done.
bool WriteWithOwnEncoder(HBITMAP bitmap, const std::wstring& fileName, OwnFormat format,
                         EncoderMemory* memory = nullptr);

}  // namespace vellum
