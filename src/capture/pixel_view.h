#pragma once
// A captured picture as the encoders read it: rows of 32-bit pixels in the order the screen grab
// gives them (bytes blue, green, red, unused), `stride` bytes from one stored row to the next.
// The rows are stored top row first, or bottom row first as in a bottom-up DIB.
#include <cstddef>
#include <cstdint>

namespace vellum {

struct PixelView {
    const uint8_t* bgrx = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    bool bottomUp = false;

    // Row y counted from the top of the picture.
    const uint8_t* Row(int y) const {
        return bgrx + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    }
};

}  // namespace vellum
