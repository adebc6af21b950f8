#pragma once
// The Adler-32 check value of a zlib stream, as zlib's adler32() computes it, sixteen bytes at a
// time where the processor has SSE2: zlib's own takes a byte at a time, a tenth of a PNG's
// encoding.
#include <cstddef>
#include <cstdint>

namespace vellum {

// The check value of `size` more bytes after those `adler` is the value of (1 for none).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

}  // namespace vellum
