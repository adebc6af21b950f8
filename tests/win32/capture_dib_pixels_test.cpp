// The grab's pixels read in place: which way a DIB section's rows run, and the BMP written
// straight from the section.
#include "capture/dib_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/bmp_writer.h"
#include "capture/grab.h"
#include "platform/scoped_win.h"
#include "test_pictures.h"

namespace vellum {
namespace {

// A 32-bit section stored top-down or bottom-up; rgbAt(x, y) counts y from the top, and every
// fourth byte is `unused`.
UniqueBitmap Section(int w, int h, bool bottomUp, uint32_t (*rgbAt)(int, int), uint8_t unused) {
    BITMAPINFO info = testing::TopDown32(w, h);
    // A positive biHeight makes the section bottom-up.
    if (bottomUp)
        info.bmiHeader.biHeight = h;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap)
        return bitmap;
    auto* pixels = static_cast<uint32_t*>(bits);
    // 32-bit rows need no padding, so stored row r starts at r * w. In a bottom-up section the top
    // row y is stored at h - 1 - y, and the unused byte goes in the top eight bits.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[(bottomUp ? h - 1 - y : y) * w + x] = uint32_t{unused} << 24 | rgbAt(x, y);
    return bitmap;
}

uint32_t Gradient(int x, int y) {
    // Red comes from x and green from y, with blue zero: x = 2, y = 3 gives 0x1A5700.
    return uint32_t(x * 13 & 255) << 16 | uint32_t(y * 29 & 255) << 8;
}
uint32_t OnlyTheLastRowDiffers(int x, int y) {
    // Rows 0 to 3 match and only row 4 differs, so only the first and last rows tell the two
    // orders apart.
    return y == 4 ? 0xFF0000u + x : 0x336699u;
}
uint32_t MirroredRows(int x, int y) {
    // Row 0 matches row 4 and row 1 matches row 3, so every row equals its mirror and comparing
    // mirrored rows cannot tell the order.
    return y == 1 || y == 3 ? 0x00FF00u + x : 0x0000FFu;
}

std::vector<uint32_t> ViewPixels(const PixelView& view) {
    // Keeps only blue, green and red, row by row from the view's top, so the unused byte never
    // affects the comparison.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const uint8_t* p = view.Row(y) + 4 * x;
            pixels.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        }
    return pixels;
}

TEST(DibSectionPixels, ReadsEitherRowOrderInPlaceAsThePlatformDoes) {
    const int w = 6, h = 5;
    const struct {
        const char* name;
        uint32_t (*rgbAt)(int, int);
    } pictures[] = {{"gradient", Gradient},
                    {"only the last row differs", OnlyTheLastRowDiffers},
                    {"rows equal their mirrors", MirroredRows}};
    for (const auto& picture : pictures) {
        for (const bool bottomUp : {false, true}) {
            SCOPED_TRACE(std::string(picture.name) + (bottomUp ? ", bottom-up" : ", top-down"));
            const UniqueBitmap bitmap = Section(w, h, bottomUp, picture.rgbAt, 0x80);
            ASSERT_TRUE(bitmap);
            const std::optional<PixelView> view = DibSectionPixels(bitmap.get());
            ASSERT_TRUE(view.has_value());
            DIBSECTION section{};
            GetObjectW(bitmap.get(), sizeof section, &section);
            // The view must point at the section's own bits.
            EXPECT_EQ(view->bgrx, section.dsBm.bmBits) << "a copy, not the section's memory";
            EXPECT_EQ(ViewPixels(*view), testing::Rgb32Pixels(bitmap.get(), w, h));
        }
    }
}

TEST(DibSectionPixels, NoneForBitmapsThatAreNotThirtyTwoBitSections) {
    const ScopedGetDC screen(nullptr);
    const UniqueBitmap compatible(CreateCompatibleBitmap(screen, 4, 4));
    EXPECT_FALSE(DibSectionPixels(compatible.get()).has_value());
    const UniqueBitmap section24(testing::DepthPicture(4, 4, 24));
    EXPECT_FALSE(DibSectionPixels(section24.get()).has_value());
    EXPECT_FALSE(DibSectionPixels(nullptr).has_value());
}

TEST(DibSectionPixels, BmpFromASectionIsBottomUpWithTheUnusedByteZero) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const int w = 3, h = 400;  // more rows than one piece of the writer holds
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        const std::wstring name = std::wstring(folder) + L"vellum-section-" +
                                  std::to_wstring(GetCurrentProcessId()) + L".bmp";
        const UniqueBitmap bitmap = Section(w, h, bottomUp, Gradient, 0xEE);
        ASSERT_TRUE(WriteBmpFile(bitmap.get(), name));
        UniqueHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        // One byte more than the expected file, so a file that is too long shows up as a larger
        // read count.
        std::vector<uint8_t> bytes(54 + size_t{w} * h * 4 + 1);
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr));
        file.reset();
        DeleteFileW(name.c_str());
        // 54 bytes of headers (14 for the file, 40 for the info header), then 3 * 400 * 4 = 4800
        // bytes of pixels.
        ASSERT_EQ(read, 54u + w * h * 4u);
        int32_t height = 0;
        // Offset 22 is biHeight: it comes after the 14-byte file header and the info header's size
        // and width fields.
        std::memcpy(&height, bytes.data() + 22, 4);
        EXPECT_EQ(height, h);  // bottom-up
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = bytes.data() + 54 + (size_t(h - 1 - y) * w + x) * 4;
                // The top byte is compared too. Gradient leaves it zero, so the 0xEE in each
                // unused byte must not reach the file.
                ASSERT_EQ(uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0],
                          Gradient(x, y))
                    << x << "," << y;
            }
    }
}

// The desktop grab must come back as a section that can be read in place, with the same colours as
// the platform's read.
TEST(CaptureWindow, GrabOnAThirtyTwoBitDisplayIsReadInPlace) {
    const ScopedGetDC screen(nullptr);
    if (GetDeviceCaps(screen, BITSPIXEL) != 32)
        GTEST_SKIP() << "the display is not 32-bit";
    const UniqueBitmap grab = CaptureWindow(GetDesktopWindow(), 0, 0, 64, 48, CaptureOptions{});
    ASSERT_TRUE(grab);
    const std::optional<PixelView> view = DibSectionPixels(grab.get());
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(ViewPixels(*view), testing::Rgb32Pixels(grab.get(), 64, 48));
}

}  // namespace
}  // namespace vellum
