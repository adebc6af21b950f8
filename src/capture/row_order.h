#pragma once
// Which way the rows of a DIB section's memory run. The platform reports a top-down section's
// height as positive, like a bottom-up one's, so the order is told from the pixels: one stored
// row that differs from its mirror row (the row as many rows from the other end) is read back
// through the platform and compared with both.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vellum {

// Rows of `width` 32-bit pixels are compared by their colours; the fourth byte is unused.

// The first stored row (counted from the start of the memory) whose colours differ from its
// mirror row's; none when every row equals its mirror, and the picture reads the same both ways.
std::optional<int> RowUnlikeItsMirror(const uint8_t* memory, int width, int height, size_t stride);

enum class RowOrder { kTopDown, kBottomUp, kUnknown };

// The order, given the stored row `stored` and the bytes the platform gives for the picture's
// row `stored` counted from the bottom: they are the same row only in a bottom-up section.
RowOrder RowOrderFrom(const uint8_t* memory, int width, int height, size_t stride, int stored,
                      const uint8_t* platformRowFromBottom);

}  // namespace vellum
