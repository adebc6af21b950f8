#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture/byte_sink.h"
#include "capture/gif_encoder.h"
#include "capture/png_encoder.h"
#include "capture/tiff_encoder.h"
#include "synthetic_pictures.h"

namespace vellum {
namespace {

using testing::Picture;
using testing::XorShift;

// Keeps what it takes, and refuses from piece number `refuseAt` on (none: -1).
class CountingSink : public ByteSink {
  public:
    explicit CountingSink(int refuseAt = -1) : refuseAt_(refuseAt) {}
    bool Put(const uint8_t* data, size_t size) override {
        if (pieces == refuseAt_)
            return false;
        ++pieces;
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    void Expect(uint64_t size) override { expected = size; }

    int pieces = 0;
    uint64_t expected = 0;
    std::vector<uint8_t> bytes;

  private:
    int refuseAt_;
};

using Writer = std::function<bool(const PixelView&, ByteSink&)>;
using Encoder = std::function<std::vector<uint8_t>(const PixelView&)>;

TEST(ByteSink, PiecesMakeTheFileAndARefusedPieceFailsTheWrite) {
    XorShift junk(7);
    // Noise over several IDAT chunks, GIF writes of sub-blocks and TIFF strips.
    const Picture large(700, 600, 4, junk);
    // Under 2^18 pixels, in one LZW part: a larger picture's parts are cut where the threads'
    // timing has it, so that its codes are not the same from one encoding to the next.
    const Picture oneGifPart(500, 500, 4, junk);
    const struct {
        const char* name;
        const Picture& picture;
        Writer write;
        Encoder encode;
    } formats[] = {
        {"png", large, [](const PixelView& v, ByteSink& s) { return WritePng(v, PngOptions{}, s); },
         [](const PixelView& v) { return EncodePng(v); }},
        {"gif", oneGifPart, [](const PixelView& v, ByteSink& s) { return WriteGif(v, s); },
         [](const PixelView& v) { return EncodeGif(v); }},
        {"tiff", large, [](const PixelView& v, ByteSink& s) { return WriteTiff(v, s); },
         [](const PixelView& v) { return EncodeTiff(v); }},
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        const Picture& picture = format.picture;
        CountingSink whole;
        ASSERT_TRUE(format.write(picture.View(), whole));
        EXPECT_EQ(whole.bytes, format.encode(picture.View()));
        // PNG goes out band by band as each is deflated, before its length is known.
        if (std::string(format.name) != "png") {
            EXPECT_EQ(whole.expected, whole.bytes.size()) << "the length told before";
        }
        EXPECT_GT(whole.pieces, 4);
        for (const int refuseAt : {0, 1, whole.pieces / 2, whole.pieces - 1}) {
            SCOPED_TRACE("refused at piece " + std::to_string(refuseAt));
            CountingSink refusing(refuseAt);
            EXPECT_FALSE(format.write(picture.View(), refusing));
            EXPECT_EQ(refusing.pieces, refuseAt) << "went on after a refusal";
        }
    }
}

}  // namespace
}  // namespace vellum
