#include "capture/gif_lzw.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "capture/row_runs.h"
#include "capture/side_by_side.h"

namespace vellum {
namespace {

constexpr uint32_t kTableSize = 1u << kGifMaxCodeBits;
// Below this many indices one part is quicker than starting a second thread.
constexpr size_t kSplitFrom = size_t{1} << 18;
// Threads that code parts at once, each taking the next part not yet taken when it is done.
constexpr size_t kThreads = 2;
// A picture coded row by row is cut into parts while they are coded (RowRuns): at most this
// many, none under this many indices, since a part's fresh string table codes its first
// thousands of indices in shorter strings.
constexpr int kMostRowParts = 16;
constexpr size_t kLeastRowPartIndices = size_t{1} << 15;

// Codes go out least significant bit first. The whole bytes held leave the accumulator after
// every code as one unaligned store of eight, whatever their number, into room that grows a step
// at a time: a call and a check of the vector's capacity per byte took a fifth of the picture's
// encoding.
class BitWriter {
    static constexpr size_t kGrowthStep = 64 * 1024;

  public:
    // The writer's state in locals of the coding loop, where stores of output bytes cannot be
    // taken to change it; Room() first, for the eight bytes a code's store writes.
    struct Cursor {
        uint8_t* at;
        uint8_t* end;
        uint64_t pending;
        int count;  // at most 7 between codes

        // At most 32 bits at a time.
        void Put(uint32_t code, int bits) {
            pending |= static_cast<uint64_t>(code) << count;
            count += bits;
            // Little-endian, as on every target the program is built for.
            std::memcpy(at, &pending, sizeof pending);
            at += count >> 3;
            pending >>= count & ~7;
            count &= 7;
        }
    };

    explicit BitWriter(std::vector<uint8_t>& out) : out_(out), used_(out.size()) { Grow(); }

    Cursor Open() { return {out_.data() + used_, out_.data() + out_.size(), pending_, count_}; }
    void Close(const Cursor& cursor) {
        used_ = static_cast<size_t>(cursor.at - out_.data());
        pending_ = cursor.pending;
        count_ = cursor.count;
    }
    // Room for the next code's store, the output grown when it lacks it.
    void Room(Cursor& cursor) {
        if (cursor.end - cursor.at >= static_cast<ptrdiff_t>(2 * sizeof(uint64_t)))
            return;
        Close(cursor);
        Grow();
        cursor = Open();
    }

    // At most 32 bits at a time.
    void Put(uint32_t code, int bits) {
        Cursor cursor = Open();
        Room(cursor);
        cursor.Put(code, bits);
        Close(cursor);
    }

    // Puts out the last bits, zero-padded to a byte; returns how many bits were written in all.
    uint64_t Flush() {
        const uint64_t bits = uint64_t{used_} * 8 + static_cast<uint64_t>(count_);
        if (count_ > 0)
            out_[used_++] = static_cast<uint8_t>(pending_);
        out_.resize(used_);
        pending_ = 0;
        count_ = 0;
        return bits;
    }

  private:
    void Grow() { out_.resize(std::max(out_.size() + kGrowthStep, used_ + 2 * sizeof pending_)); }

    std::vector<uint8_t>& out_;
    size_t used_;
    uint64_t pending_ = 0;
    int count_ = 0;  // at most 7 between calls
};

// The string table as a hash of (prefix code, next index) -> code, open addressing. A slot holds
// the 20-bit key above the 12-bit code; 0 marks a free slot, since no added code is 0. Four
// slots per code keep probe runs short, and the 64 KiB stay in cache and clear quickly.
// In front of it, each code's last used extension (index above code), which on a screen's flat
// areas and repeated patterns answers most look-ups from 16 KiB without hashing.
class StringTable {
  public:
    // Empty, its memory made at the first Clear() and kept after.
    void Clear() {
        slots_.assign(kSlots, 0u);
        recent_.assign(kTableSize, 0u);
    }

    // The table through pointers held in locals of the coding loop.
    struct View {
        uint32_t* slots;
        uint32_t* recent;

        // The code of prefix + index; when the table lacks it, kMissing plus the slot where it
        // would go. A recent entry holds index + 1, so that an empty one (0) matches no index.
        uint32_t Find(uint32_t prefix, uint32_t index) const {
            const uint32_t last = recent[prefix];
            if (last >> kGifMaxCodeBits == index + 1)
                return last & (kTableSize - 1);
            const uint32_t key = prefix << 8 | index;
            uint32_t at = (key * 2654435761u) >> (32 - kSlotBits);
            uint32_t entry;
            while ((entry = slots[at]) != 0 && entry >> kGifMaxCodeBits != key)
                at = (at + 1) & (kSlots - 1);
            if (entry == 0)
                return kMissing | at;
            recent[prefix] = (index + 1) << kGifMaxCodeBits | (entry & (kTableSize - 1));
            return entry & (kTableSize - 1);
        }

        void Add(uint32_t slot, uint32_t prefix, uint32_t index, uint32_t code) const {
            slots[slot] = (prefix << 8 | index) << kGifMaxCodeBits | code;
            recent[prefix] = (index + 1) << kGifMaxCodeBits | code;
        }
    };
    View view() { return {slots_.data(), recent_.data()}; }

    static constexpr uint32_t kMissing = 0x80000000u;

  private:
    static constexpr int kSlotBits = 14;
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> recent_;
};

// One part of the code stream: its bytes and how many of their bits it uses, and the string
// table it was coded with, whose memory a later part coded here takes again.
struct CodedPart {
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;
    StringTable table;
};

// Codes the indices taken a piece at a time from next(piece) (which returns the piece's length,
// 0 after the last; `count` is how many there are at most), as one part of the stream. The first
// part begins with a clear code; a later one begins as a stream does after it, with an empty
// table and the narrowest codes. The last part (isLast(), asked once its indices have run out)
// ends with the end-of-information code, any other with the clear code that the next part
// follows.
template <typename NextPiece, typename IsLast>
void CodePart(NextPiece next, size_t count, int minCodeSize, bool first, IsLast isLast,
              CodedPart& part) {
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t endCode = clearCode + 1;
    part.bytes.clear();
    part.bytes.reserve(count / 2 + 16);
    BitWriter bits(part.bytes);
    StringTable& table = part.table;
    table.Clear();

    int codeBits = minCodeSize + 1;
    uint32_t nextCode = endCode + 1;
    if (first)
        bits.Put(clearCode, codeBits);
    const uint8_t* indices = nullptr;
    size_t n = count == 0 ? 0 : next(indices);
    if (n == 0) {
        bits.Put(isLast() ? endCode : clearCode, codeBits);
        part.bits = bits.Flush();
        return;
    }

    uint32_t prefix = indices[0];
    const StringTable::View strings = table.view();
    BitWriter::Cursor codes = bits.Open();
    for (size_t i = 1;; i = 0) {
        for (; i < n; ++i) {
            const uint32_t index = indices[i];
            const uint32_t found = strings.Find(prefix, index);
            if (found < StringTable::kMissing) {
                prefix = found;
                continue;
            }
            bits.Room(codes);
            codes.Put(prefix, codeBits);
            strings.Add(found & ~StringTable::kMissing, prefix, index, nextCode++);
            // The decoder learns each entry one code later than we do, so a width covers codes
            // up to nextCode - 1, the entry just added, which the very next code may already be.
            if (nextCode > (1u << codeBits) && codeBits < kGifMaxCodeBits)
                ++codeBits;
            if (nextCode == kTableSize) {
                bits.Room(codes);
                codes.Put(clearCode, codeBits);
                table.Clear();
                codeBits = minCodeSize + 1;
                nextCode = endCode + 1;
            }
            prefix = index;
        }
        n = next(indices);
        if (n == 0)
            break;
    }
    bits.Close(codes);
    bits.Put(prefix, codeBits);
    // Reading that last code, the decoder adds one more entry and may widen before the next.
    if (nextCode == (1u << codeBits) && codeBits < kGifMaxCodeBits)
        ++codeBits;
    bits.Put(isLast() ? endCode : clearCode, codeBits);
    part.bits = bits.Flush();
}

// Appends a part's bits right after the `bits` bits that `out` holds.
void AppendBits(std::vector<uint8_t>& out, uint64_t bits, const CodedPart& part) {
    const int shift = static_cast<int>(bits % 8);
    if (shift == 0) {
        out.insert(out.end(), part.bytes.begin(), part.bytes.end());
        return;
    }
    // The part's bytes go in shifted up by `shift` bits, eight at a time, the bits shifted out of
    // each eight carried into the next; the first eight take the partly filled last byte's bits.
    // A byte at a time, each byte's store waited on the one before, and the join, which no other
    // work overlaps, took 0.4 ms of a screen's GIF instead of 0.15.
    size_t at = out.size() - 1;
    const size_t n = part.bytes.size();
    out.resize(out.size() + n);
    uint8_t* o = out.data();
    const uint8_t* in = part.bytes.data();
    uint64_t carry = o[at];
    size_t i = 0;
    for (; i + 8 <= n; i += 8, at += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, sizeof word);  // little-endian, as on every target
        const uint64_t shifted = word << shift | carry;
        std::memcpy(o + at, &shifted, sizeof shifted);
        carry = word >> (64 - shift);
    }
    for (; i < n; ++i, ++at) {
        o[at] = static_cast<uint8_t>(carry | static_cast<uint64_t>(in[i]) << shift);
        carry = static_cast<uint64_t>(in[i]) >> (8 - shift);
    }
    o[at] = static_cast<uint8_t>(carry);
    out.resize(static_cast<size_t>((bits + part.bits + 7) / 8));
}

}  // namespace

std::vector<uint8_t> GifLzwEncode(const uint8_t* indices, size_t count, int minCodeSize) {
    return GifLzwEncode(indices, count, minCodeSize, GifLzwParts(count));
}

namespace {

// Joins the coded parts, in the given order (at least one), into `out`; throws when one ran out
// of memory.
void Join(const std::vector<CodedPart>& coded, const std::vector<int>& order,
          std::vector<uint8_t>& out) {
    size_t total = 0;
    for (const int i : order) {
        if (coded[static_cast<size_t>(i)].bits == UINT64_MAX)
            throw std::bad_alloc();
        total += coded[static_cast<size_t>(i)].bytes.size();
    }
    out.clear();
    out.reserve(total);
    const CodedPart& first = coded[static_cast<size_t>(order[0])];
    out.insert(out.end(), first.bytes.begin(), first.bytes.end());
    uint64_t bits = first.bits;
    for (size_t k = 1; k < order.size(); ++k) {
        AppendBits(out, bits, coded[static_cast<size_t>(order[k])]);
        bits += coded[static_cast<size_t>(order[k])].bits;
    }
}

// Codes the parts, two at a time, each part's indices from codePart(part, coded), into `coded`
// (whose memory is taken again), and joins them into `out`.
template <typename CodeOne>
void CodeAndJoin(size_t partCount, CodeOne codePart, std::vector<CodedPart>& coded,
                 std::vector<uint8_t>& out) {
    coded.resize(partCount);
    std::atomic<size_t> next{0};
    RunSideBySide(static_cast<int>(std::min(kThreads, partCount)), [&](int) {
        for (size_t part = next++; part < partCount; part = next++) {
            CodedPart& mine = coded[part];
            try {
                codePart(part, mine);
            } catch (const std::bad_alloc&) {
                mine.bits = UINT64_MAX;
            }
        }
    });
    std::vector<int> order(partCount);
    for (size_t i = 0; i < partCount; ++i) order[i] = static_cast<int>(i);
    Join(coded, order, out);
}

// A row-by-row coding: `rows` rows begun in `partCount` parts, which the threads cut further as
// they run out of parts to begin.
void CodeRowParts(int width, int rows, int minCodeSize, size_t partCount,
                  const GifRowIndices& rowIndices, std::vector<CodedPart>& coded,
                  std::vector<uint8_t>& out) {
    if (width == 0)
        partCount = 1;  // nothing to code but the clear and end codes
    const int most = std::max(kMostRowParts, static_cast<int>(partCount));
    RowRuns runs(rows, static_cast<int>(partCount), most,
                 static_cast<int>(std::max<size_t>(1, kLeastRowPartIndices / std::max(width, 1))));
    if (coded.size() < static_cast<size_t>(most))
        coded.resize(static_cast<size_t>(most));
    RunSideBySide(static_cast<int>(std::min(kThreads, partCount)), [&](int) {
        // One row's indices at a time, made just before they are coded.
        std::vector<uint8_t> row;
        for (int run = runs.Take(); run >= 0; run = runs.Take()) {
            CodedPart& mine = coded[static_cast<size_t>(run)];
            try {
                row.resize(static_cast<size_t>(width));
                const auto next = [&](const uint8_t*& piece) {
                    piece = row.data();
                    int y = 0;
                    if (!runs.NextRow(run, y))
                        return size_t{0};
                    rowIndices(y, row.data());
                    return row.size();
                };
                const size_t most = static_cast<size_t>(width) *
                                    static_cast<size_t>(runs.End(run) - runs.First(run));
                CodePart(
                    next, most, minCodeSize, runs.First(run) == 0,
                    [&] { return runs.End(run) == rows; }, mine);
            } catch (const std::bad_alloc&) {
                mine.bits = UINT64_MAX;
            }
        }
    });
    Join(coded, runs.InRowOrder(), out);
}

}  // namespace

std::vector<uint8_t> GifLzwEncode(const uint8_t* indices, size_t count, int minCodeSize,
                                  int parts) {
    const size_t partCount =
        std::clamp<size_t>(static_cast<size_t>(std::max(parts, 1)), 1, std::max<size_t>(count, 1));
    std::vector<CodedPart> coded;
    std::vector<uint8_t> out;
    CodeAndJoin(
        partCount,
        [&](size_t part, CodedPart& mine) {
            const size_t begin = count * part / partCount;
            const size_t end = count * (part + 1) / partCount;
            bool given = false;
            const auto next = [&](const uint8_t*& piece) {
                piece = indices + begin;
                const size_t n = given ? 0 : end - begin;
                given = true;
                return n;
            };
            CodePart(
                next, end - begin, minCodeSize, part == 0, [&] { return part + 1 == partCount; },
                mine);
        },
        coded, out);
    return out;
}

namespace {

int DefaultParts(int width, int rows) {
    return GifLzwParts(static_cast<size_t>(std::max(width, 0)) *
                       static_cast<size_t>(std::max(rows, 0)));
}

// At most one part a row, at least one.
size_t RowParts(int rows, size_t parts) {
    return std::clamp<size_t>(parts, 1, static_cast<size_t>(std::max(rows, 1)));
}

}  // namespace

struct GifLzwMemory::Kept {
    std::vector<CodedPart> parts;
};

GifLzwMemory::GifLzwMemory() : kept_(std::make_unique<Kept>()) {}
GifLzwMemory::~GifLzwMemory() = default;

std::vector<uint8_t> GifLzwEncodeRows(int width, int rows, int minCodeSize,
                                      const GifRowIndices& rowIndices) {
    return GifLzwEncodeRows(width, rows, minCodeSize, DefaultParts(width, rows), rowIndices);
}

std::vector<uint8_t> GifLzwEncodeRows(int width, int rows, int minCodeSize, int parts,
                                      const GifRowIndices& rowIndices) {
    std::vector<CodedPart> coded;
    std::vector<uint8_t> out;
    CodeRowParts(std::max(width, 0), std::max(rows, 0), minCodeSize,
                 RowParts(rows, static_cast<size_t>(std::max(parts, 1))), rowIndices, coded, out);
    return out;
}

void GifLzwEncodeRows(int width, int rows, int minCodeSize, int parts,
                      const GifRowIndices& rowIndices, std::vector<uint8_t>& out,
                      GifLzwMemory& memory) {
    CodeRowParts(std::max(width, 0), std::max(rows, 0), minCodeSize,
                 RowParts(rows, static_cast<size_t>(std::max(parts, 1))), rowIndices,
                 memory.kept().parts, out);
}

int GifLzwParts(size_t count) {
    return count < kSplitFrom ? 1 : 2;
}

}  // namespace vellum
