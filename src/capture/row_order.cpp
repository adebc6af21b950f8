/*
 * Tells which way a DIB section's rows run from its pixels alone. RowUnlikeItsMirror picks a
 * stored row that can tell the two orders apart, and the caller must read that row back through
 * the platform before RowOrderFrom compares it with both candidate rows.
 */
#include "capture/row_order.h"

#include <cstring>

namespace vellum {
namespace {

// Compares all four bytes of every pixel first, which settles most equal rows at once; only when
// that fails does it compare the three colour bytes per pixel, so rows that differ only in the
// unused byte still count as alike.
bool SameColours(const uint8_t* a, const uint8_t* b, int width) {
    if (std::memcmp(a, b, static_cast<size_t>(width) * 4) == 0)
        return true;
    for (int x = 0; x < width; ++x, a += 4, b += 4)
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
            return false;
    return true;
}

const uint8_t* StoredRow(const uint8_t* memory, size_t stride, int row) {
    return memory + static_cast<size_t>(row) * stride;
}

}  // namespace

std::optional<int> RowUnlikeItsMirror(const uint8_t* memory, int width, int height, size_t stride) {
    // Only the upper half is scanned. With an odd height the middle row is its own mirror and is
    // skipped, and a height of 0 or 1 gives none.
    for (int row = 0; row < height / 2; ++row)
        if (!SameColours(StoredRow(memory, stride, row),
                         StoredRow(memory, stride, height - 1 - row), width))
            return row;
    return std::nullopt;
}

RowOrder RowOrderFrom(const uint8_t* memory, int width, int height, size_t stride, int stored,
                      const uint8_t* platformRowFromBottom) {
    if (stored < 0 || stored >= height)
        return RowOrder::kUnknown;
    const bool asStored =
        SameColours(StoredRow(memory, stride, stored), platformRowFromBottom, width);
    const bool asMirror =
        SameColours(StoredRow(memory, stride, height - 1 - stored), platformRowFromBottom, width);
    // Example with height 4 and stored 1: the mirror is stored row 2. If the platform's row 1 from
    // the bottom matches stored row 1, the memory starts at the bottom.
    if (asStored == asMirror)
        return RowOrder::kUnknown;  // the rows were alike, or the platform gave something else
    return asStored ? RowOrder::kBottomUp : RowOrder::kTopDown;
}

}  // namespace vellum
