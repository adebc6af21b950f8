#include "capture/adler32.h"

#include "capture/sse2.h"

namespace vellum {
namespace {

constexpr uint32_t kModulus = 65521;
// The most bytes after which the sums, taken modulo kModulus before, still fit in 32 bits.
constexpr size_t kMaxRun = 5552;

void AddBytes(uint32_t& a, uint32_t& b, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        a += data[i];
        b += a;
    }
}

#ifdef VELLUM_HAS_SSE2
uint32_t Sum32(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Chunks of 16 bytes: a grows by the chunk's sum; b by 16 times a before the chunk and by
// each byte times its distance from the chunk's end (16 for the first, 1 for the last).
void AddChunks(uint32_t& a, uint32_t& b, const uint8_t* data, size_t chunks) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sums = zero;      // the bytes' sum, in two 64-bit halves
    __m128i before = zero;    // the sums before each chunk, added up
    __m128i weighted = zero;  // the bytes times their weights
    for (size_t i = 0; i < chunks; ++i, data += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        before = _mm_add_epi32(before, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
        weighted =
            _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), lastWeights));
    }
    const uint64_t grown =
        uint64_t{b} + uint64_t{16} * chunks * a + uint64_t{16} * Sum32(before) + Sum32(weighted);
    a += Sum32(sums);
    b = static_cast<uint32_t>(grown % kModulus);
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size != 0) {
        const size_t run = size < kMaxRun ? size : kMaxRun;
        size_t done = 0;
#ifdef VELLUM_HAS_SSE2
        done = run / 16 * 16;
        AddChunks(a, b, data, run / 16);
#endif
        AddBytes(a, b, data + done, run - done);
        a %= kModulus;
        b %= kModulus;
        data += run;
        size -= run;
    }
    return b << 16 | a;
}

}  // namespace vellum
