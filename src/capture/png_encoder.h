#pragma once
// PNG files of captured pictures: 8-bit RGB, filtered scanlines deflated with zlib.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/byte_sink.h"
#include "capture/fast_deflate.h"
#include "capture/pixel_view.h"

namespace vellum {

// The scanline filters by their type byte; kAdaptive picks one per row, the one whose bytes,
// read as signed, have the least sum of magnitudes (ties go to the lower type).
enum class PngFilter { kNone, kSub, kUp, kAverage, kPaeth, kAdaptive };

// zlib's strategies: Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, Z_HUFFMAN_ONLY.
enum class PngStrategy { kDefault, kFiltered, kRle, kHuffmanOnly };

// Who deflates the scanlines: the program's own fast coder, or zlib at a level and strategy.
enum class PngDeflater { kOwn, kZlib };

// Memory one encoding leaves to the next: the bands' output and their coders' windows. Fresh
// memory costs a page fault per 4 KiB touched (under Wine on the test machines, as much time as
// the coding itself), so a caller that encodes picture after picture keeps one and passes it in
// PngOptions. When asked to, it also holds the last picture the own coder encoded, whose
// unchanged bands the next encoding does not code again. One encoding uses it at a time.
class PngMemory {
  public:
    PngMemory();
    ~PngMemory();
    PngMemory(const PngMemory&) = delete;
    PngMemory& operator=(const PngMemory&) = delete;

    // Whether an encoding with the own coder keeps its picture (a copy of its pixels) for the
    // next, which does not code again the bands it finds unchanged: for picture after picture of
    // much the same screen. Off at first; turning it off lets the picture go.
    void KeepLastPicture(bool keep);

    // The next encoding codes every band, as for a screen it has not seen: for timing it.
    void ForgetPicture();

    struct Kept;  // known to the encoder only
    Kept& kept() { return *kept_; }

  private:
    std::unique_ptr<Kept> kept_;
};

// The defaults are the measured trade-off on screens grabbed under Wine (tools/capture_bench
// --keep, encoded natively by tools/encoder_bench; 1920x1080): Up filtering deflated by the own
// coder takes 0.5-0.7 of the processor time of zlib's fastest level at 0.4-9% more bytes;
// Paeth, Sub and Average are larger, the per-row adaptive choice takes half as long again for
// 1-4%. A flat interface comes out 16% smaller unfiltered, which a trial on sampled rows finds,
// and a third smaller again with the own coder's thorough search, which costs it the time of the
// fast search on a photograph. Two threads take about half the wall time where a second core is
// free.
struct PngOptions {
    PngFilter filter = PngFilter::kUp;
    PngDeflater deflater = PngDeflater::kOwn;
    // The own coder's only: its search, and the search for a picture encoded unfiltered because
    // it is flat (see unfilteredRetryBelow).
    MatchEffort effort = MatchEffort::kFast;
    MatchEffort flatEffort = MatchEffort::kThorough;
    // zlib's only:
    int level = 1;  // zlib's 0 (stored) to 9; Z_RLE and Z_HUFFMAN_ONLY take 1..9 alike
    PngStrategy strategy = PngStrategy::kDefault;
    // Threads that deflate bands of rows side by side (four bands a thread, shrinking down the
    // picture, each thread taking the next band as it finishes one), joined into one zlib
    // stream; 1 deflates in the calling thread only.
    int threads = 2;
    // When a few stripes of rows spread over the picture deflate to less than this part of their
    // scanlines, and smaller still unfiltered with flatEffort, the whole picture is encoded so;
    // 0 never tries.
    double unfilteredRetryBelow = 0.1;
    PngMemory* memory = nullptr;  // none: every encoding takes fresh memory
};

// The complete file with the default options. Empty when the view has no pixels or a stride
// shorter than its rows, or memory runs out.
std::vector<uint8_t> EncodePng(const PixelView& picture);

// The same with chosen settings; a level outside 0..9, a thread count below 1 or a filter or
// strategy or deflater outside its enumeration gives an empty result.
std::vector<uint8_t> EncodePng(const PixelView& picture, const PngOptions& options);

// The same file put into `sink` piece by piece, once every band is deflated; false when the
// request is refused, memory runs out or the sink refuses a piece (which may have taken some).
bool WritePng(const PixelView& picture, const PngOptions& options, ByteSink& sink);

}  // namespace vellum
