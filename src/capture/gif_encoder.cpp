#include "capture/gif_encoder.h"

#include <algorithm>

#include "capture/byte_sink.h"
#include "capture/gif_lzw.h"
#include "capture/gif_palette.h"

namespace vellum {
namespace {

constexpr int kMaxSide = 0xFFFF;
constexpr size_t kMaxSubBlock = 255;

void PutU16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

// The colour table holds 2^bits entries, the fewest that take the palette (at least 2).
int TableBits(size_t paletteSize) {
    int bits = 1;
    while ((size_t{1} << bits) < paletteSize) ++bits;
    return bits;
}

}  // namespace

struct GifMemory::Kept {
    GifCellMemory cells;
    GifLzwMemory lzw;
    std::vector<uint8_t> codes;
};

GifMemory::GifMemory() : kept_(std::make_unique<Kept>()) {}
GifMemory::~GifMemory() = default;

bool WriteGif(const PixelView& picture, ByteSink& sink, GifMemory* memory) {
    if (!picture.bgrx || picture.width <= 0 || picture.height <= 0 || picture.width > kMaxSide ||
        picture.height > kMaxSide || picture.stride < static_cast<size_t>(picture.width) * 4)
        return false;

    const GifColours colours = ChooseGifColours(picture, memory ? &memory->kept().cells : nullptr);
    const std::vector<uint32_t>& palette = colours.palette();
    const int bits = TableBits(palette.size());
    // Two-colour pictures still code from a minimum code size of 2, the least decoders take.
    const int minCodeSize = std::max(bits, 2);
    // Each row is mapped to palette indices just before it is coded, while its pixels and
    // indices are in the processor's cache.
    const GifRowIndices rowIndices = [&](int y, uint8_t* indices) {
        colours.MapRow(picture.Row(y), picture.width, indices);
    };
    GifLzwMemory freshLzw;
    std::vector<uint8_t> freshCodes;
    std::vector<uint8_t>& codes = memory ? memory->kept().codes : freshCodes;
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    GifLzwEncodeRows(picture.width, picture.height, minCodeSize, GifLzwParts(count), rowIndices,
                     codes, memory ? memory->kept().lzw : freshLzw);

    const size_t tableEntries = size_t{1} << bits;
    const size_t subBlocks = (codes.size() + kMaxSubBlock - 1) / kMaxSubBlock;
    sink.Expect(6 + 7 + 3 * tableEntries + 10 + 1 + codes.size() + subBlocks + 2);
    std::vector<uint8_t> head;
    const char header[] = "GIF89a";
    head.insert(head.end(), header, header + 6);

    // Logical screen: the picture's size; a global table of 8-bit primaries, unsorted.
    PutU16(head, picture.width);
    PutU16(head, picture.height);
    head.push_back(static_cast<uint8_t>(0x80 | 7 << 4 | (bits - 1)));
    head.push_back(0);  // background colour index
    head.push_back(0);  // no pixel aspect ratio given
    for (size_t i = 0; i < tableEntries; ++i) {
        const uint32_t colour = i < palette.size() ? palette[i] : 0;
        head.push_back(static_cast<uint8_t>(colour >> 16));
        head.push_back(static_cast<uint8_t>(colour >> 8));
        head.push_back(static_cast<uint8_t>(colour));
    }

    // One image over the whole screen, no local table, not interlaced.
    head.push_back(0x2C);
    PutU16(head, 0);
    PutU16(head, 0);
    PutU16(head, picture.width);
    PutU16(head, picture.height);
    head.push_back(0);
    head.push_back(static_cast<uint8_t>(minCodeSize));
    if (!sink.Put(head.data(), head.size()))
        return false;

    // The codes in sub-blocks of at most 255 bytes, each after its length, a few hundred at a
    // time.
    std::vector<uint8_t> blocks;
    blocks.reserve(256 * (kMaxSubBlock + 1));
    for (size_t at = 0; at < codes.size(); at += kMaxSubBlock) {
        const size_t length = std::min(kMaxSubBlock, codes.size() - at);
        blocks.push_back(static_cast<uint8_t>(length));
        blocks.insert(blocks.end(), codes.begin() + static_cast<ptrdiff_t>(at),
                      codes.begin() + static_cast<ptrdiff_t>(at + length));
        if (blocks.size() + kMaxSubBlock + 1 > blocks.capacity()) {
            if (!sink.Put(blocks.data(), blocks.size()))
                return false;
            blocks.clear();
        }
    }
    blocks.push_back(0);     // block terminator
    blocks.push_back(0x3B);  // trailer
    return sink.Put(blocks.data(), blocks.size());
}

std::vector<uint8_t> EncodeGif(const PixelView& picture, GifMemory* memory) {
    std::vector<uint8_t> file;
    VectorSink sink(file);
    if (!WriteGif(picture, sink, memory))
        return {};
    return file;
}

}  // namespace vellum
