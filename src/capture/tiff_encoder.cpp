/*
 * Writes an uncompressed baseline TIFF. The whole layout is worked out first: header, a 13-entry
 * directory, the values too long for their entries, and the strips, so the file size is known and
 * given to sink.Expect. Everything before the pixels is built in one buffer. The BGRX rows are
 * then converted to RGB a strip at a time in one reused buffer, and each strip is handed to the
 * sink.
 */
#include "capture/tiff_encoder.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "capture/byte_sink.h"

namespace vellum {
namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kRational = 5;
constexpr uint32_t kEntryCount = 13;
constexpr uint32_t kIfdOffset = 8;
// A 2-byte entry count, 12 bytes per entry and a 4-byte next-directory offset: 162 bytes, so with
// the 8-byte header the directory ends at 170.
constexpr uint32_t kIfdBytes = 2 + 12 * kEntryCount + 4;
constexpr uint32_t kPixelsPerInch = 96;

// Writes little-endian values at a cursor that moves on.
class Writer {
  public:
    explicit Writer(uint8_t* at) : at_(at) {}

    void Put16(uint32_t v) {
        *at_++ = static_cast<uint8_t>(v);
        *at_++ = static_cast<uint8_t>(v >> 8);
    }

    void Put32(uint32_t v) {
        Put16(v & 0xFFFF);
        Put16(v >> 16);
    }

    // A value of four bytes or less sits in the entry itself, from its first byte; for a single
    // SHORT that is the low half of a little-endian LONG.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueOrOffset) {
        Put16(tag);
        Put16(type);
        Put32(count);
        Put32(valueOrOffset);
    }

  private:
    uint8_t* at_;
};

}  // namespace

std::vector<uint8_t> EncodeTiff(const PixelView& picture) {
    std::vector<uint8_t> file;
    VectorSink sink(file);
    if (!WriteTiff(picture, sink))
        return {};
    return file;
}

bool WriteTiff(const PixelView& picture, ByteSink& sink) {
    // Dividing the stride rather than multiplying the width cannot overflow.
    if (!picture.bgrx || picture.width <= 0 || picture.height <= 0 ||
        picture.stride / 4 < static_cast<size_t>(picture.width))
        return false;
    const uint64_t rowBytes = uint64_t{3} * picture.width;
    const uint64_t height = static_cast<uint64_t>(picture.height);
    // Example: a width of 1920 gives 5760 bytes a row, and 65536 / 5760 gives 11 rows a strip. A
    // height of 1080 then needs 99 strips, the last holding 2 rows. A row over 64 KiB still gets a
    // strip of its own.
    const uint64_t rowsPerStrip =
        std::min(height, std::max<uint64_t>(1, kTiffStripBytes / rowBytes));
    const uint64_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const uint64_t pixelBytes = rowBytes * height;

    // Header, directory, the values too long for their entries (all at even offsets), pixels.
    const uint64_t bitsAt = kIfdOffset + kIfdBytes;
    // BitsPerSample's three SHORTs take 6 bytes from 170. The two RATIONALs follow at 176 and 184,
    // and the strip tables start at 192.
    const uint64_t xResolutionAt = bitsAt + 6;
    const uint64_t yResolutionAt = xResolutionAt + 8;
    const uint64_t offsetsAt = yResolutionAt + 8;
    // A single strip's offset and count fit in their entries, so no tables are written and the
    // pixels start at 192.
    const uint64_t countsAt = offsetsAt + (strips > 1 ? 4 * strips : 0);
    const uint64_t pixelsAt = countsAt + (strips > 1 ? 4 * strips : 0);
    const uint64_t fileBytes = pixelsAt + pixelBytes;
    // Every offset in the directory is 32 bits, so a larger file cannot be described.
    if (fileBytes > std::numeric_limits<uint32_t>::max() || fileBytes > SIZE_MAX)
        return false;
    const auto at32 = [](uint64_t v) { return static_cast<uint32_t>(v); };

    // Everything before the pixels, then the pixels a strip at a time.
    std::vector<uint8_t> head, strip;
    // A failed allocation is caught here and reported as false, before the sink is told to expect
    // anything.
    try {
        head.resize(static_cast<size_t>(pixelsAt));
        strip.resize(static_cast<size_t>(rowsPerStrip * rowBytes));
    } catch (const std::exception&) {
        return false;  // out of memory
    }
    sink.Expect(fileBytes);
    Writer w(head.data());
    // "II" marks little-endian, and 42 identifies the format.
    w.Put16('I' | 'I' << 8);
    w.Put16(42);
    w.Put32(kIfdOffset);

    w.Put16(kEntryCount);
    w.Entry(256, kLong, 1, at32(picture.width));  // ImageWidth
    w.Entry(257, kLong, 1, at32(height));         // ImageLength
    w.Entry(258, kShort, 3, at32(bitsAt));        // BitsPerSample
    w.Entry(259, kShort, 1, 1);                   // Compression: none
    w.Entry(262, kShort, 1, 2);                   // PhotometricInterpretation: RGB
    // With several strips the entry points to the offset table; with one it holds the pixels'
    // offset itself.
    w.Entry(273, kLong, at32(strips), at32(strips > 1 ? offsetsAt : pixelsAt));   // StripOffsets
    w.Entry(277, kShort, 1, 3);                                                   // SamplesPerPixel
    w.Entry(278, kLong, 1, at32(rowsPerStrip));                                   // RowsPerStrip
    w.Entry(279, kLong, at32(strips), at32(strips > 1 ? countsAt : pixelBytes));  // StripByteCounts
    w.Entry(282, kRational, 1, at32(xResolutionAt));                              // XResolution
    w.Entry(283, kRational, 1, at32(yResolutionAt));                              // YResolution
    w.Entry(284, kShort, 1, 1);  // PlanarConfiguration: RGB together
    w.Entry(296, kShort, 1, 2);  // ResolutionUnit: inch
    w.Put32(0);                  // no further directory

    // 8 bits for each of the three samples, then 96/1 for both resolutions.
    for (int i = 0; i < 3; ++i) w.Put16(8);
    for (int i = 0; i < 2; ++i) {
        w.Put32(kPixelsPerInch);
        w.Put32(1);
    }
    if (strips > 1) {
        for (uint64_t s = 0; s < strips; ++s) w.Put32(at32(pixelsAt + s * rowsPerStrip * rowBytes));
        for (uint64_t s = 0; s < strips; ++s) {
            // The last strip may hold fewer rows, as in the 2-row example above.
            const uint64_t rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
            w.Put32(at32(rows * rowBytes));
        }
    }

    if (!sink.Put(head.data(), head.size()))
        return false;

    for (int first = 0; first < picture.height; first += static_cast<int>(rowsPerStrip)) {
        const int end = static_cast<int>(std::min<uint64_t>(height, first + rowsPerStrip));
        uint8_t* rgb = strip.data();
        for (int y = first; y < end; ++y) {
            const uint8_t* bgrx = picture.Row(y);
            for (int x = 0; x < picture.width; ++x, bgrx += 4, rgb += 3) {
                // Blue and red swap places, and the fourth byte is dropped.
                rgb[0] = bgrx[2];
                rgb[1] = bgrx[1];
                rgb[2] = bgrx[0];
            }
        }
        // The size comes from the cursor, because the last strip may be shorter than the buffer.
        if (!sink.Put(strip.data(), static_cast<size_t>(rgb - strip.data())))
            return false;
    }
    return true;
}

}  // namespace vellum
