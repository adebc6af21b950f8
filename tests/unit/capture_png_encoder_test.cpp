/*
 * Encodes synthetic pictures and checks the files three ways: a hand parser walks the chunks and
 * checks each CRC, the concatenated IDAT payloads are inflated with zlib to read every row's
 * filter byte, and libpng decodes the file so each pixel can be compared with the source. Chunks,
 * Scanlines and FilterBytes feed each other in that order, and ExpectEncodedWithFilter bundles
 * them with the libpng check. The tests cover the filter types, zlib levels and strategies,
 * banding across threads, the unfiltered retry for flat pictures, reuse of a PngMemory across
 * encodings, rejected inputs and, when available, pngcheck.
 */
#include "capture/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "png_reader.h"
#include "synthetic_pictures.h"

namespace vellum {
namespace {

using testing::Picture;
using testing::XorShift;

// The unused fourth byte differs from pixel to pixel, and the bytes past each row hold junk, which
// the encoder must not take for pixels.
uint8_t Junk(int x, int y) {
    // The result wraps to eight bits, so x = 40, y = 3 gives 283, stored as 27.
    return static_cast<uint8_t>(x * 7 + y);
}

// Pixels are random 24-bit colours, so rows neither repeat nor compress. Each row carries
// `padding` bytes past its pixels, 12 unless the caller asks otherwise.
Picture Noise(int w, int h, size_t padding = 12) {
    Picture p(w, h, padding, 0xA5);
    // Mixing in w * 31 + h gives each size its own pixels; for 3x3 the term is 96.
    XorShift random(0x9E3779B9u ^ static_cast<uint32_t>(w * 31 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.Set(x, y, random.Next() & 0xFFFFFF, Junk(x, y));
    return p;
}

// Flat panels, edges and a noisy corner, as a screen has: long runs and matches for deflate.
Picture ScreenLike(int w, int h) {
    Picture p(w, h, 8, 0xA5);
    XorShift random(12345);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // (y / 16) % 2 alternates bands of 16 rows: rows 0-15 are dark, rows 16-31 light, and
            // so on.
            uint32_t rgb = (y / 16) % 2 ? 0xF0F0F0 : 0x2D2D30;
            // Grid lines fall on every 40th column and every 23rd row.
            if (x % 40 == 0 || y % 23 == 0)
                rgb = 0x0078D4;
            // The lower right quarter is noise; masking with 0x3F3F3F keeps each channel in 0..63.
            if (x > w / 2 && y > h / 2)
                rgb = random.Next() & 0x3F3F3F;
            p.Set(x, y, rgb, Junk(x, y));
        }
    return p;
}

// One parsed chunk: its four type letters and its payload, without the length field or the CRC.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Big-endian read, as PNG stores lengths and CRCs: bytes 00 00 01 0D give 269.
uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The file's chunks after the signature, each with its CRC checked.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& file) {
    // The fixed eight-byte signature that every PNG file starts with.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), kSignature, 8), 0);
    std::vector<Chunk> chunks;
    size_t at = 8;
    // 12 bytes are the smallest chunk: 4 for the length, 4 for the type and 4 for the CRC.
    while (at + 12 <= file.size()) {
        const uint32_t length = Get32(&file[at]);
        // Comparing against size minus position keeps a huge length from wrapping the sum; the
        // loop condition guarantees the subtraction does not underflow.
        if (length > file.size() - at - 12) {
            ADD_FAILURE() << "chunk at " << at << " runs past the end";
            return chunks;
        }
        Chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
                std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)};
        // The CRC covers the type and the data, length + 4 bytes, but not the length field.
        EXPECT_EQ(Get32(&file[at + 8 + length]), crc32(0, &file[at + 4], length + 4))
            << c.type << " at " << at;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    // A trailing fragment shorter than 12 bytes leaves the loop early and shows up here.
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

// Checks the chunk order and IHDR, and gives the inflated scanlines (with their filter bytes).
std::vector<uint8_t> Scanlines(const std::vector<uint8_t>& file, int w, int h, int* idats) {
    const std::vector<Chunk> chunks = Chunks(file);
    // A valid file needs at least IHDR, one IDAT and IEND.
    if (chunks.size() < 3) {
        ADD_FAILURE() << "only " << chunks.size() << " chunks";
        return {};
    }
    EXPECT_EQ(chunks.front().type, "IHDR");
    // IHDR is the big-endian width and height, then bit depth 8, colour type 2 (truecolour RGB),
    // and compression, filter and interlace methods 0.
    const std::vector<uint8_t> ihdr = {uint8_t(w >> 24),
                                       uint8_t(w >> 16),
                                       uint8_t(w >> 8),
                                       uint8_t(w),
                                       uint8_t(h >> 24),
                                       uint8_t(h >> 16),
                                       uint8_t(h >> 8),
                                       uint8_t(h),
                                       8,
                                       2,
                                       0,
                                       0,
                                       0};
    EXPECT_EQ(chunks.front().data, ihdr);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    std::vector<uint8_t> stream;
    *idats = 0;
    // Every chunk between IHDR and IEND must be IDAT; their payloads join into one zlib stream,
    // however the encoder split it.
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
        stream.insert(stream.end(), chunks[i].data.begin(), chunks[i].data.end());
        ++*idats;
    }
    // Each row is one filter byte plus three bytes per pixel; 3x3 needs 3 * 10 = 30 bytes. The
    // extra byte leaves room to notice a stream that inflates to more than the picture needs.
    std::vector<uint8_t> raw(size_t(h) * (1 + size_t(w) * 3) + 1);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, stream.data(), stream.size()), Z_OK);
    // Exactly one byte must stay unused, so the stream holds neither fewer nor more rows than the
    // picture.
    EXPECT_EQ(rawSize, raw.size() - 1);
    raw.resize(rawSize);
    return raw;
}

// The first byte of every row is its filter type, 0 to 4.
std::vector<int> FilterBytes(const std::vector<uint8_t>& scanlines, int w, int h) {
    std::vector<int> types;
    const size_t rowBytes = 1 + size_t(w) * 3;
    // Stops at the first row that is not complete, so a short inflated stream gives fewer entries
    // instead of reading past its end.
    for (int y = 0; y < h && (y + 1) * rowBytes <= scanlines.size(); ++y)
        types.push_back(scanlines[y * rowBytes]);
    return types;
}

// Decodes with libpng and compares every pixel.
void ExpectDecodesTo(const std::vector<uint8_t>& file, const Picture& picture) {
    // Decoding goes through libpng, independent of the encoder.
    const decoders::PngImage image = decoders::ReadPng(file);
    ASSERT_TRUE(image.ok) << image.problem;
    EXPECT_EQ(image.width, uint32_t(picture.width));
    EXPECT_EQ(image.height, uint32_t(picture.height));
    // RgbBytes gives the picture's pixels in the same three-byte layout the decoder returns.
    EXPECT_TRUE(image.rgb == picture.RgbBytes()) << "pixels differ";
}

// Encodes, checks that every row is filtered as `filterType` says, and decodes it back.
void ExpectEncodedWithFilter(const Picture& picture, const PngOptions& options, int filterType) {
    // An empty result means the encoder refused the request.
    const std::vector<uint8_t> file = EncodePng(picture.View(), options);
    ASSERT_FALSE(file.empty());
    int idats = 0;
    const std::vector<uint8_t> scanlines = Scanlines(file, picture.width, picture.height, &idats);
    for (int type : FilterBytes(scanlines, picture.width, picture.height))
        ASSERT_EQ(type, filterType);
    ExpectDecodesTo(file, picture);
}

// Indexed by PngFilter's value; the first five are the PNG filter types 0-4, so the test expects
// the filter byte to equal the index.
const char* const kFilterNames[] = {"none", "sub", "up", "average", "paeth", "adaptive"};

TEST(PngEncoder, EveryFilterRoundTripsAtOddSizes) {
    // One pixel, one column, one row, a tiny square and a large odd size, so rows of one pixel and
    // odd widths are both exercised.
    const struct { int w, h; } sizes[] = {{1, 1}, {1, 1000}, {1000, 1}, {3, 3}, {1921, 1081}};
    for (const auto& size : sizes) {
        const Picture picture = Noise(size.w, size.h);
        for (int f = 0; f <= static_cast<int>(PngFilter::kAdaptive); ++f) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " " +
                         kFilterNames[f]);
            PngOptions options;
            options.filter = static_cast<PngFilter>(f);
            const std::vector<uint8_t> file = EncodePng(picture.View(), options);
            ASSERT_FALSE(file.empty());
            int idats = 0;
            const std::vector<uint8_t> scanlines = Scanlines(file, size.w, size.h, &idats);
            for (int type : FilterBytes(scanlines, size.w, size.h))
                ASSERT_EQ(type, options.filter == PngFilter::kAdaptive ? std::min(type, 4) : f);
            // Noise does not compress: six megabytes need more than one IDAT.
            if (size.w * size.h > 1000000) {
                EXPECT_GT(idats, 1);
            }
            ExpectDecodesTo(file, picture);
        }
    }
    // One thread, one band: its six megabytes go out in chunks of their own, the stream's
    // header in front of the first and its check value after the last.
    const Picture picture = Noise(1921, 1081);
    PngOptions options;
    // With one thread the whole picture is a single band.
    options.threads = 1;
    const std::vector<uint8_t> file = EncodePng(picture.View(), options);
    int idats = 0;
    Scanlines(file, picture.width, picture.height, &idats);
    // About 6.2 MB of incompressible data in at least six IDATs means each holds no more than
    // roughly a megabyte.
    EXPECT_GE(idats, 6);
    ExpectDecodesTo(file, picture);
}

TEST(PngEncoder, ZlibLevelsStrategiesAndBandsGiveTheSamePixels) {
    const struct {
        int level;
        PngStrategy strategy;
        int threads, w, h;
    } cases[] = {
        {0, PngStrategy::kDefault, 1, 97, 41},    {1, PngStrategy::kDefault, 1, 97, 41},
        {9, PngStrategy::kDefault, 1, 97, 41},    {6, PngStrategy::kFiltered, 1, 97, 41},
        {1, PngStrategy::kRle, 1, 97, 41},        {1, PngStrategy::kHuffmanOnly, 1, 97, 41},
        {1, PngStrategy::kRle, 2, 97, 1},         {1, PngStrategy::kRle, 2, 97, 2},
        {6, PngStrategy::kDefault, 3, 5, 5},      {0, PngStrategy::kDefault, 2, 300, 200},
        {9, PngStrategy::kFiltered, 2, 300, 200}, {1, PngStrategy::kHuffmanOnly, 4, 300, 200},
        {1, PngStrategy::kRle, 2, 1921, 1081},    {6, PngStrategy::kDefault, 7, 1921, 1081},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " strategy " +
                     std::to_string(static_cast<int>(c.strategy)) + " threads " +
                     std::to_string(c.threads) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        const Picture picture = ScreenLike(c.w, c.h);
        PngOptions options;
        options.filter = PngFilter::kPaeth;
        options.deflater = PngDeflater::kZlib;
        options.level = c.level;
        options.strategy = c.strategy;
        options.threads = c.threads;
        // 0 here keeps the encoder on the asked filter, so every row must carry Paeth's filter
        // byte.
        options.unfilteredRetryBelow = 0;
        ExpectEncodedWithFilter(picture, options, 4);  // Paeth
    }
}

// Uses the default deflater and, with its default filter, expects every row filtered as Up.
TEST(PngEncoder, OwnCoderBandsJoinIntoOneStream) {
    // Bands of one row, bands that reach back less than the window, a remainder of rows.
    const struct {
        int threads, w, h;
    } cases[] = {
        {1, 97, 41},   {2, 97, 1},      {2, 97, 2},      {3, 5, 5},
        {7, 300, 200}, {2, 1921, 1081}, {5, 1921, 1081},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        // Each size is tried both with compressible screen content and with noise that barely
        // compresses.
        for (const Picture& picture : {ScreenLike(c.w, c.h), Noise(c.w, c.h)}) {
            PngOptions options;
            options.threads = c.threads;
            options.unfilteredRetryBelow = 0;
            ExpectEncodedWithFilter(picture, options, 2);  // Up
        }
    }
    // Matches reach across the joins: a screen of repeating rows costs no more in bands.
    const Picture screen = ScreenLike(1920, 1080);
    PngOptions one, two;
    one.threads = 1;
    two.threads = 2;
    one.unfilteredRetryBelow = two.unfilteredRetryBelow = 0;
    // Two bands may cost at most 64 bytes more than one, which holds only if the second band's
    // matches can reach rows coded in the first.
    EXPECT_LT(EncodePng(screen.View(), two).size(), EncodePng(screen.View(), one).size() + 64);
}

// Every row of a line the same few words in an order of its own: unfiltered, each word repeats byte
// for byte along the rows; against the row above, which holds other words, it does not.
Picture WordsOnPanels(int w, int h) {
    // No padding past each row.
    Picture p(w, h, 0, 0xA5);
    XorShift random(21);
    uint32_t words[4][16];
    // Four words of 16 pixels each; a pixel is dark with chance one in three, when Below(3)
    // returns 0.
    for (auto& word : words)
        for (uint32_t& rgb : word) rgb = random.Below(3) == 0 ? 0x202020 : 0xF0F0F0;
    for (int y = 0; y < h; ++y) {
        // Each row starts at its own shift with its own run of words, so a row rarely matches the
        // one above it.
        const int shift = random.Below(16);
        int word = random.Below(4);
        for (int x = 0; x < w; ++x) {
            if ((x + shift) % 16 == 0)
                word = random.Below(4);
            // Lines of words between flat bands, as text has.
            p.Set(x, y, y % 24 < 12 ? words[word][(x + shift) % 16] : 0xF0F0F0, Junk(x, y));
        }
    }
    return p;
}

TEST(PngEncoder, AFlatInterfaceIsEncodedUnfilteredAndSearchedThoroughly) {
    // Unlike the photograph below, these panels are encoded without a filter by default, using the
    // thorough match search.
    const Picture panels = WordsOnPanels(640, 360);
    PngOptions upOnly;
    // Disables the retry, so this size is what Up alone gives.
    upOnly.unfilteredRetryBelow = 0;
    PngOptions none;
    none.filter = PngFilter::kNone;
    PngOptions noneThorough = none;
    noneThorough.effort = MatchEffort::kThorough;
    const size_t up = EncodePng(panels.View(), upOnly).size();
    const size_t noneFast = EncodePng(panels.View(), none).size();
    const std::vector<uint8_t> chosen = EncodePng(panels.View());
    // These two assertions check the fixture itself: unless it favours no filter and compresses
    // well, the test below proves nothing.
    ASSERT_LT(noneFast, up) << "the fixture must favour no filter";
    // 640 * 360 * 3 / 10 is 69,120 bytes.
    ASSERT_LT(up, 640 * 360 * 3 / 10) << "and compress to less than a tenth";
    // The default encoding must be exactly what no filter with the thorough search gives, byte for
    // byte.
    EXPECT_EQ(chosen, EncodePng(panels.View(), noneThorough));
    EXPECT_LT(chosen.size(), noneFast);
    ExpectDecodesTo(chosen, panels);

    // A photograph is filtered as asked: no second encoding.
    const Picture noise = Noise(640, 360);
    const std::vector<uint8_t> photo = EncodePng(noise.View());
    int idats = 0;
    // Noise keeps the default Up filter on every row.
    for (int type : FilterBytes(Scanlines(photo, 640, 360, &idats), 640, 360)) ASSERT_EQ(type, 2);
}

// One memory kept through a run of encodings, large and small, banded differently, filtered and
// unfiltered, and after a refused request: every file is the one fresh memory gives.
TEST(PngEncoder, KeptMemoryGivesTheFilesFreshMemoryGives) {
    const Picture big = ScreenLike(1921, 1081);
    const Picture small = Noise(3, 3);
    const Picture panels = WordsOnPanels(640, 360);
    const Picture photo = Noise(700, 500);
    const struct {
        const Picture* picture;
        int threads;
    } runs[] = {
        {&big, 2}, {&small, 2}, {&panels, 2}, {&big, 5}, {&photo, 1}, {&big, 2}, {&photo, 3},
    };
    // A single PngMemory is shared by every run below; each file is compared with one made without
    // it.
    PngMemory memory;
    for (const auto& run : runs) {
        SCOPED_TRACE(std::to_string(run.picture->width) + "x" +
                     std::to_string(run.picture->height) + ", " + std::to_string(run.threads) +
                     " threads");
        PngOptions fresh;
        fresh.threads = run.threads;
        PngOptions kept = fresh;
        kept.memory = &memory;
        const std::vector<uint8_t> file = EncodePng(run.picture->View(), kept);
        EXPECT_EQ(file, EncodePng(run.picture->View(), fresh));
        ExpectDecodesTo(file, *run.picture);
        PngOptions refused = kept;
        // Level 10 is out of range; encoding it must fail, and the next run must still match fresh
        // memory.
        refused.level = 10;
        EXPECT_TRUE(EncodePng(run.picture->View(), refused).empty());
    }
}

// Pictures that differ from the one encoded before them in a few rows, as in continuous capture:
// the bands whose rows, and the rows above them that their coding reads, are unchanged keep
// their bytes, and every file is still the one fresh memory gives.
TEST(PngEncoder, WhatIsKeptOfTheLastPictureGivesTheFilesFreshMemoryGives) {
    // Rows that repeat every 8 rows, so that each band's first rows match rows above it: a band
    // kept when those rows changed would decode to other pixels.
    constexpr int kWidth = 640, kHeight = 480;
    // The 8 bytes of padding past each row must not affect the output.
    Picture base(kWidth, kHeight, 8, 0xA5);
    XorShift random(777);
    // Eight random rows; row y copies pattern row y % 8.
    std::vector<uint32_t> pattern(kWidth * 8);
    for (uint32_t& rgb : pattern) rgb = random.Next() & 0x3F3F3F;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) base.Set(x, y, pattern[(y % 8) * kWidth + x], Junk(x, y));
    // The picture is taken by value, so each variant is a changed copy and the one it came from
    // stays as it was.
    const auto withNewRows = [&](Picture p, std::initializer_list<int> rows) {
        for (const int y : rows)
            for (int x = 0; x < kWidth; ++x) p.Set(x, y, random.Next() & 0xFFFFFF, Junk(x, y));
        return p;
    };
    // Two threads code 8 bands, from rows 0, 106, 200, 280, ... 466, each primed with the 18
    // rows above it.
    const Picture inBand = withNewRows(base, {130});
    // Each variant builds on the one before, so its changes add to the earlier ones.
    const Picture primingTheNext = withNewRows(inBand, {195});
    const Picture aboveThePriming = withNewRows(primingTheNext, {181});
    const Picture lastRow = withNewRows(aboveThePriming, {479});
    // The flat trial reads rows 0-15, 153-169, 308-324 and 463-479.
    const Picture flat = WordsOnPanels(kWidth, kHeight);
    const Picture flatBesideTheTrial = withNewRows(flat, {200});
    const Picture flatInTheTrial = withNewRows(flat, {160, 161, 162, 163});
    // One column wider, so nothing kept from a 640-wide picture can apply.
    const Picture otherSize = Noise(kWidth + 1, kHeight);
    const struct {
        const char* name;
        const Picture* picture;
        PngDeflater deflater;
    } runs[] = {
        {"base", &base, PngDeflater::kOwn},
        {"base again", &base, PngDeflater::kOwn},
        {"a row in a band", &inBand, PngDeflater::kOwn},
        {"a row priming the next band", &primingTheNext, PngDeflater::kOwn},
        {"the row above the priming", &aboveThePriming, PngDeflater::kOwn},
        {"the last row", &lastRow, PngDeflater::kOwn},
        {"zlib's bands", &lastRow, PngDeflater::kZlib},
        {"own again after zlib", &lastRow, PngDeflater::kOwn},
        {"flat", &flat, PngDeflater::kOwn},
        {"flat, a row beside the trial", &flatBesideTheTrial, PngDeflater::kOwn},
        {"flat, rows in the trial", &flatInTheTrial, PngDeflater::kOwn},
        {"flat again", &flat, PngDeflater::kOwn},
        {"another size", &otherSize, PngDeflater::kOwn},
        {"base after all", &base, PngDeflater::kOwn},
    };
    PngMemory memory;
    // Asks the memory to keep the last picture, so later runs can reuse the bands whose rows did
    // not change.
    memory.KeepLastPicture(true);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        PngOptions fresh;
        fresh.deflater = run.deflater;
        PngOptions kept = fresh;
        kept.memory = &memory;
        const std::vector<uint8_t> file = EncodePng(run.picture->View(), kept);
        // The fresh options carry no memory, so this is the file made from scratch.
        EXPECT_EQ(file, EncodePng(run.picture->View(), fresh));
        ExpectDecodesTo(file, *run.picture);
    }
}

TEST(PngEncoder, FlatScreenCompressesToAFewKilobytes) {
    // Every pixel has one colour, while the fourth byte still varies.
    Picture picture(1920, 1080, 0, 0xA5);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.Set(x, y, 0x3366CC, Junk(x, y));
    for (int threads : {1, 2}) {
        PngOptions options;
        options.threads = threads;
        const std::vector<uint8_t> file = EncodePng(picture.View(), options);
        // 32 KiB against about 6.2 MB of raw pixels.
        EXPECT_LT(file.size(), 32u * 1024) << threads << " threads";
        ExpectDecodesTo(file, picture);
    }
    // Omitting the options must give the same bytes as passing default options.
    EXPECT_EQ(EncodePng(picture.View()), EncodePng(picture.View(), PngOptions{}));
}

TEST(PngEncoder, AdaptiveFilterChoosesPerRow) {
    // Every row the same rising ramp: Sub leaves ones in the first row, Up zeros in the others.
    Picture picture(50, 6, 0, 0xA5);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.Set(x, y,
                        uint32_t(x * 5) << 16 | uint32_t(x * 5 + 1) << 8 | uint32_t(x * 5 + 2),
                        Junk(x, y));
    PngOptions options;
    options.filter = PngFilter::kAdaptive;
    const std::vector<uint8_t> file = EncodePng(picture.View(), options);
    int idats = 0;
    const std::vector<uint8_t> scanlines = Scanlines(file, picture.width, picture.height, &idats);
    EXPECT_EQ(FilterBytes(scanlines, picture.width, picture.height),
              (std::vector<int>{1, 2, 2, 2, 2, 2}));
    ExpectDecodesTo(file, picture);
}

TEST(PngEncoder, RejectsEmptyOrMalformedViewsAndSettings) {
    // 64 zero bytes back every view; only the view's fields decide whether it is accepted.
    const uint8_t pixels[64] = {};
    // Null data, zero or negative width or height, and a last field of 7 where the accepted view
    // below has 8.
    const PixelView views[] = {
        {nullptr, 2, 2, 8}, {pixels, 0, 2, 8},  {pixels, 2, 0, 8},
        {pixels, -1, 2, 8}, {pixels, 2, -1, 8}, {pixels, 2, 2, 7},
    };
    for (const PixelView& view : views) EXPECT_TRUE(EncodePng(view).empty());

    const PixelView good{pixels, 2, 2, 8};
    ASSERT_FALSE(EncodePng(good).empty());
    PngOptions options;
    options.level = 10;
    EXPECT_TRUE(EncodePng(good, options).empty());
    options.level = -1;
    EXPECT_TRUE(EncodePng(good, options).empty());
    // Resetting to defaults before each change makes every check fail on one bad field only.
    options = {};
    options.threads = 0;
    EXPECT_TRUE(EncodePng(good, options).empty());
    options = {};
    // 6 is one past kAdaptive, and the other casts likewise fall just outside each enum's range.
    options.filter = static_cast<PngFilter>(6);
    EXPECT_TRUE(EncodePng(good, options).empty());
    options = {};
    options.strategy = static_cast<PngStrategy>(4);
    EXPECT_TRUE(EncodePng(good, options).empty());
    options = {};
    options.deflater = static_cast<PngDeflater>(2);
    EXPECT_TRUE(EncodePng(good, options).empty());
    options = {};
    options.effort = static_cast<MatchEffort>(2);
    EXPECT_TRUE(EncodePng(good, options).empty());
    options = {};
    options.flatEffort = static_cast<MatchEffort>(-1);
    EXPECT_TRUE(EncodePng(good, options).empty());
}

TEST(PngEncoder, PngcheckAcceptsTheFile) {
#ifndef VELLUM_PNGCHECK
    // Without VELLUM_PNGCHECK the check cannot run.
    GTEST_SKIP() << "pngcheck is not installed";
#else
    const Picture picture = ScreenLike(1921, 1081);
    for (int threads : {1, 2}) {
        for (PngDeflater deflater : {PngDeflater::kOwn, PngDeflater::kZlib}) {
            PngOptions options;
            options.threads = threads;
            options.deflater = deflater;
            // Each threads and deflater pair gets its own file name in the test's temporary
            // directory.
            const std::string path = ::testing::TempDir() + "vellum_png_" +
                                     std::to_string(threads) + "_" +
                                     std::to_string(static_cast<int>(deflater)) + ".png";
            const std::vector<uint8_t> file = EncodePng(picture.View(), options);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
            // -q keeps pngcheck quiet; the single quotes hold the path together for the shell, and
            // exit status 0 means it accepted the file.
            const std::string command = std::string(VELLUM_PNGCHECK) + " -q '" + path + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            // The temporary file is deleted whatever the result.
            std::remove(path.c_str());
        }
    }
#endif
}

}  // namespace
}  // namespace vellum
