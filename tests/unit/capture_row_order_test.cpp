#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture/gif_encoder.h"
#include "capture/png_encoder.h"
#include "capture/row_order.h"
#include "capture/tiff_encoder.h"
#include "synthetic_pictures.h"

namespace vellum {
namespace {

using testing::Picture;
using testing::XorShift;

// The same picture with its rows stored bottom row first, as in a bottom-up DIB.
Picture StoredBottomUp(const Picture& picture) {
    Picture flipped(picture.width, picture.height, picture.stride - picture.width * 4u, 0);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(flipped.At(0, picture.height - 1 - y), picture.At(0, y), picture.stride);
    return flipped;
}

TEST(RowOrder, FindsTheFirstRowUnlikeItsMirror) {
    Picture picture(5, 6, 4, 0x40);
    EXPECT_FALSE(RowUnlikeItsMirror(picture.bytes.data(), 5, 6, picture.stride).has_value());
    picture.At(4, 4)[3] = 0x99;  // the unused byte is no colour
    EXPECT_FALSE(RowUnlikeItsMirror(picture.bytes.data(), 5, 6, picture.stride).has_value());
    picture.Set(4, 4, 0x123456);
    EXPECT_EQ(RowUnlikeItsMirror(picture.bytes.data(), 5, 6, picture.stride), 1);
    picture.Set(0, 0, 0x000001);
    EXPECT_EQ(RowUnlikeItsMirror(picture.bytes.data(), 5, 6, picture.stride), 0);
    // The middle row of an odd height is its own mirror.
    Picture odd(2, 3, 0, 0x10);
    odd.Set(1, 1, 0xFFFFFF);
    EXPECT_FALSE(RowUnlikeItsMirror(odd.bytes.data(), 2, 3, odd.stride).has_value());
    EXPECT_FALSE(RowUnlikeItsMirror(odd.bytes.data(), 2, 1, odd.stride).has_value());
}

TEST(RowOrder, TellsTheOrderFromTheRowThePlatformGives) {
    Picture picture(3, 4, 0, 0x20);
    picture.Set(2, 1, 0xABCDEF);  // stored row 1 differs from stored row 2
    const uint8_t* memory = picture.bytes.data();
    const int stored = 1;
    // Bottom-up memory: the platform's row 1 from the bottom is stored row 1.
    EXPECT_EQ(RowOrderFrom(memory, 3, 4, picture.stride, stored, picture.At(0, 1)),
              RowOrder::kBottomUp);
    // Top-down memory: the platform's row 1 from the bottom is stored row 2.
    EXPECT_EQ(RowOrderFrom(memory, 3, 4, picture.stride, stored, picture.At(0, 2)),
              RowOrder::kTopDown);
    // Only the colours count: the platform may give the fourth byte otherwise.
    std::vector<uint8_t> row(picture.At(0, 2), picture.At(0, 2) + 12);
    row[3] = row[7] = 0xFF;
    EXPECT_EQ(RowOrderFrom(memory, 3, 4, picture.stride, stored, row.data()), RowOrder::kTopDown);
    // Neither row, or rows alike, or a row outside the picture: not known.
    const std::vector<uint8_t> other(12, 0x77);
    EXPECT_EQ(RowOrderFrom(memory, 3, 4, picture.stride, stored, other.data()), RowOrder::kUnknown);
    EXPECT_EQ(RowOrderFrom(memory, 3, 4, picture.stride, 0, picture.At(0, 0)), RowOrder::kUnknown);
    EXPECT_EQ(RowOrderFrom(memory, 3, 4, picture.stride, 4, picture.At(0, 0)), RowOrder::kUnknown);
}

TEST(RowOrder, EveryEncoderReadsBottomUpRowsAsTheSamePicture) {
    const struct { int w, h; } sizes[] = {{1, 1}, {7, 5}, {64, 33}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        XorShift junk(size.w * 31 + size.h);
        const Picture topDown(size.w, size.h, 8, junk);
        const Picture bottomUp = StoredBottomUp(topDown);
        PixelView view = bottomUp.View();
        view.bottomUp = true;
        EXPECT_EQ(EncodePng(view), EncodePng(topDown.View()));
        EXPECT_EQ(EncodeGif(view), EncodeGif(topDown.View()));
        EXPECT_EQ(EncodeTiff(view), EncodeTiff(topDown.View()));
        if (size.h > 1) {
            EXPECT_NE(EncodePng(bottomUp.View()), EncodePng(topDown.View()))
                << "the rows were not reversed";
        }
    }
}

}  // namespace
}  // namespace vellum
