#pragma once
// GIF89a files of captured pictures, written without the platform's encoder.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/byte_sink.h"
#include "capture/pixel_view.h"

namespace vellum {

// The encoder's working memory kept from one picture to the next, for one encoding at a time: the
// colour cells, the LZW coder's tables and codes. Memory the process has not touched before costs
// a page fault a page the first time, and a screen's GIF takes some megabytes.
class GifMemory {
  public:
    GifMemory();
    ~GifMemory();
    GifMemory(const GifMemory&) = delete;
    GifMemory& operator=(const GifMemory&) = delete;

    struct Kept;  // known to the encoder only
    Kept& kept() { return *kept_; }

  private:
    std::unique_ptr<Kept> kept_;
};

// The picture as a GIF89a file: one image under a global colour table of the picture's own
// colours (all of them when it has at most 256, else an adaptive palette; see gif_palette.h).
// Empty when the picture has no pixels, a side longer than 65535 or a stride shorter than a row.
// With `memory` the encoding works in it; the file is the same.
std::vector<uint8_t> EncodeGif(const PixelView& picture, GifMemory* memory = nullptr);

// The same file put into `sink` piece by piece; false when the picture is refused, as above, or
// the sink refuses a piece (which may have taken some).
bool WriteGif(const PixelView& picture, ByteSink& sink, GifMemory* memory = nullptr);

}  // namespace vellum
