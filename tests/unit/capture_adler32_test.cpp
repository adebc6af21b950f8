#include "capture/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "synthetic_pictures.h"

namespace vellum {
namespace {

uint32_t ZlibAdler(uint32_t adler, const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return static_cast<uint32_t>(
        adler32_z(adler, bytes.data() + from, static_cast<z_size_t>(to - from)));
}

TEST(Adler32, AgreesWithZlibAtEveryLengthAndSplit) {
    // All 0xFF bytes are the largest sums, where a missed reduction would overflow first.
    testing::XorShift random(5);
    std::vector<uint8_t> noise(40000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random.Next());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } inputs[] = {{"noise", noise}, {"0xFF", std::vector<uint8_t>(40000, 0xFF)}};
    for (const auto& input : inputs) {
        for (size_t size : {0, 1, 15, 16, 17, 31, 33, 5551, 5552, 5553, 5568, 11104, 40000}) {
            SCOPED_TRACE(std::string(input.name) + ", " + std::to_string(size) + " bytes");
            EXPECT_EQ(Adler32(1, input.bytes.data(), size), ZlibAdler(1, input.bytes, 0, size));
            // Carried on from a value part of the way in, with its sums high.
            const size_t split = size / 3;
            const uint32_t first = Adler32(1, input.bytes.data(), split);
            EXPECT_EQ(Adler32(first, input.bytes.data() + split, size - split),
                      ZlibAdler(1, input.bytes, 0, size));
        }
    }
    // From a value whose halves are the largest a check value holds.
    EXPECT_EQ(Adler32(0xFFF0FFF0u, noise.data(), noise.size()),
              ZlibAdler(0xFFF0FFF0u, noise, 0, noise.size()));
}

}  // namespace
}  // namespace vellum
