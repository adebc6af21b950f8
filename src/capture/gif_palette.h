#pragma once
// A captured picture brought down to at most 256 colours for GIF, without dithering, so that text
// and edges stay crisp.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/pixel_view.h"

namespace vellum {

constexpr size_t kGifMaxPalette = 256;

struct GifIndexedPicture {
    std::vector<uint32_t> palette;  // 0xRRGGBB, 1 to 256 entries
    std::vector<uint8_t> indices;   // one per pixel, rows from the top
    bool exact = false;             // the palette holds every colour of the picture
};

// The colours chosen for a picture: the palette, and the index of each of the picture's colours
// in it.
class GifColours {
  public:
    const std::vector<uint32_t>& palette() const;  // 0xRRGGBB, 1 to 256 entries
    bool exact() const;                            // the palette holds every colour of the picture

    // The palette indices of a row of `width` pixels of the picture (blue, green, red, unused).
    // From several threads at once.
    void MapRow(const uint8_t* bgrx, int width, uint8_t* indices) const;

    struct Lookup;  // known to the palette's code only
    explicit GifColours(std::unique_ptr<Lookup> lookup);
    GifColours(GifColours&&) noexcept;
    GifColours& operator=(GifColours&&) noexcept;
    ~GifColours();

  private:
    std::unique_ptr<Lookup> lookup_;
};

// Memory that a many-coloured picture's colour cells are counted in, kept from one picture to the
// next: memory the process has not touched before costs a page fault a page the first time.
class GifCellMemory {
  public:
    GifCellMemory();
    ~GifCellMemory();
    GifCellMemory(const GifCellMemory&) = delete;
    GifCellMemory& operator=(const GifCellMemory&) = delete;

    struct Kept;  // known to the palette's code only
    Kept& kept() { return *kept_; }

  private:
    std::unique_ptr<Kept> kept_;
};

// A picture of at most 256 colours keeps exactly those, in the order they first appear. Any
// other gets an adaptive palette (median cut on its colours, or on 5-bit-per-channel cells of
// them when it has thousands), each pixel mapped to a palette colour nearest to it.
// The picture must have a positive size and a stride of at least width * 4 bytes. With `memory`
// the cells are counted in it.
GifColours ChooseGifColours(const PixelView& picture, GifCellMemory* memory = nullptr);

// The same with every pixel's index.
GifIndexedPicture QuantizeForGif(const PixelView& picture);

}  // namespace vellum
