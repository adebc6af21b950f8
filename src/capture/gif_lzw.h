#pragma once
// GIF's variable-width LZW coding of palette indices.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellum {

constexpr int kGifMaxCodeBits = 12;  // the code table holds 4096 entries

// The code stream for `count` indices, each below 2^minCodeSize (minCodeSize 2..8), packed least
// significant bit first, as the image data's sub-blocks carry it (without their length bytes): a
// clear code first and again whenever the table fills, the end-of-information code last.
// A large picture is coded in two parts at once, the second beginning with a table of its own
// after a clear code, which costs a few bytes.
std::vector<uint8_t> GifLzwEncode(const uint8_t* indices, size_t count, int minCodeSize);

// The same coded in `parts` parts (at most one per index; at least one), two at a time, each
// thread taking the next part when it is done with one.
std::vector<uint8_t> GifLzwEncode(const uint8_t* indices, size_t count, int minCodeSize, int parts);

// Fills `indices` with the `width` indices of row y.
using GifRowIndices = std::function<void(int y, uint8_t* indices)>;

// The code stream of `rows` rows of `width` indices each, every row's indices asked for just
// before they are coded, so that the picture's indices are never all held at once. It is begun
// in `parts` parts (at most one a row) cut between rows; a thread that has no part left to
// begin cuts off the later half of the part with the most rows left and codes that, so that
// the threads end together even when one starts late or is slowed by another process. Where
// the parts end thus depends on the threads' timing, and so do the stream's bytes (never the
// indices it gives). Parts code at once, so rowIndices is called from several threads.
std::vector<uint8_t> GifLzwEncodeRows(int width, int rows, int minCodeSize,
                                      const GifRowIndices& rowIndices);
std::vector<uint8_t> GifLzwEncodeRows(int width, int rows, int minCodeSize, int parts,
                                      const GifRowIndices& rowIndices);

// Memory the coder keeps from one picture to the next, each part's string table and codes:
// memory the process has not touched before costs a page fault a page the first time.
class GifLzwMemory {
  public:
    GifLzwMemory();
    ~GifLzwMemory();
    GifLzwMemory(const GifLzwMemory&) = delete;
    GifLzwMemory& operator=(const GifLzwMemory&) = delete;

    struct Kept;  // known to the coder only
    Kept& kept() { return *kept_; }

  private:
    std::unique_ptr<Kept> kept_;
};

// The same stream in `parts` parts into `out` (whose bytes it replaces, keeping its memory),
// coded in the memory of `memory`.
void GifLzwEncodeRows(int width, int rows, int minCodeSize, int parts,
                      const GifRowIndices& rowIndices, std::vector<uint8_t>& out,
                      GifLzwMemory& memory);

// The parts a picture of `count` indices is best begun in: one when small, else two at once.
int GifLzwParts(size_t count);

}  // namespace vellum
