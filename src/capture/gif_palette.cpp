#include "capture/gif_palette.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "capture/side_by_side.h"
#include "capture/sse2.h"

namespace vellum {
namespace {

// Up to this many distinct colours the palette is chosen from the colours themselves (a user
// interface with smoothed text has a few hundred to a few thousand); beyond, from 5-bit cells,
// whose number is bounded and which a pixel finds without a search.
constexpr size_t kMaxListedColours = 4096;
constexpr int kCellBits = 5;
constexpr uint32_t kCellCount = 1u << (3 * kCellBits);
// Rounds of moving each palette colour to the mean of what maps to it, after the median cut.
constexpr int kRefinements = 2;
// From this many pixels on, the passes over the picture run in two halves at once; from this
// many colours or cells on, the search for each one's nearest palette colour.
constexpr size_t kHalvesFrom = size_t{1} << 18;
constexpr size_t kHalvesOfEntriesFrom = 2048;
// The most pixels one part of the picture counts into cells of 32-bit sums: 255 * 2^24 < 2^32.
constexpr size_t kMaxCellPartPixels = size_t{1} << 24;
constexpr uint32_t kNoColour = 0xFFFFFFFFu;

// 0xRRGGBB: the pixel's four bytes read at once, little-endian as on every target the program is
// built for, without the unused one.
inline uint32_t ColourAt(const uint8_t* bgrx) {
    uint32_t pixel;
    std::memcpy(&pixel, bgrx, sizeof pixel);
    return pixel & 0xFFFFFF;
}

inline int Channel(uint32_t colour, int k) {
    return static_cast<int>(colour >> (16 - 8 * k) & 0xFF);
}

inline uint32_t CellOf(uint32_t colour) {
    return (colour >> 9 & 0x7C00) | (colour >> 6 & 0x3E0) | (colour >> 3 & 0x1F);
}

inline uint32_t RoundedColour(const double mean[3]) {
    uint32_t colour = 0;
    for (int k = 0; k < 3; ++k) {
        const long v = std::lround(mean[k]);
        colour = colour << 8 | static_cast<uint32_t>(std::clamp(v, 0L, 255L));
    }
    return colour;
}

// The picture's distinct colours up to a limit, with their pixel counts and the palette index
// each gets: open addressing, at most a quarter full.
class ColourSet {
  public:
    static constexpr size_t kFull = SIZE_MAX;

    explicit ColourSet(size_t limit) : limit_(limit) {
        while ((size_t{1} << bits_) < limit * 4) ++bits_;
        keys_.assign(size_t{1} << bits_, kNoColour);
        counts_.assign(keys_.size(), 0);
        indices_.assign(keys_.size(), 0);
        order_.reserve(limit);
    }

    // The slot of `colour`, added when new; kFull when it would be one colour too many.
    size_t Insert(uint32_t colour) {
        size_t at = Home(colour);
        while (keys_[at] != colour) {
            if (keys_[at] == kNoColour) {
                if (order_.size() == limit_)
                    return kFull;
                keys_[at] = colour;
                order_.push_back(at);
                break;
            }
            at = (at + 1) & (keys_.size() - 1);
        }
        return at;
    }

    // The slot of a colour already in the set.
    size_t Find(uint32_t colour) const {
        size_t at = Home(colour);
        while (keys_[at] != colour) at = (at + 1) & (keys_.size() - 1);
        return at;
    }

    const std::vector<size_t>& Slots() const { return order_; }  // in order of first appearance
    uint32_t Colour(size_t slot) const { return keys_[slot]; }
    uint32_t& Count(size_t slot) { return counts_[slot]; }
    uint8_t& Index(size_t slot) { return indices_[slot]; }
    uint8_t IndexOf(size_t slot) const { return indices_[slot]; }

  private:
    size_t Home(uint32_t colour) const { return (colour * 2654435761u) >> (32 - bits_); }

    size_t limit_;
    int bits_ = 1;
    std::vector<uint32_t> keys_;
    std::vector<uint32_t> counts_;
    std::vector<uint8_t> indices_;
    std::vector<size_t> order_;
};

}  // namespace

struct GifColours::Lookup {
    std::vector<uint32_t> palette;
    bool exact = false;
    // One of the two: the picture's own colours with their indices, or an index per cell.
    std::unique_ptr<ColourSet> colours;
    std::vector<uint8_t> cellIndex;
};

namespace {

// False as soon as the rows turn out to have more colours than the set holds.
bool CountColours(const PixelView& picture, int first, int end, ColourSet& set) {
    uint32_t last = kNoColour;
    size_t slot = 0;
    for (int y = first; y < end; ++y) {
        const uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            const uint32_t colour = ColourAt(p);
            if (colour != last) {  // screens are mostly runs of one colour
                slot = set.Insert(colour);
                if (slot == ColourSet::kFull)
                    return false;
                last = colour;
            }
            ++set.Count(slot);
        }
    }
    return true;
}

// A colour the palette is chosen for: a distinct colour of the picture or the mean of a cell.
struct Entry {
    double mean[3];
    double weight;     // pixels
    size_t key;        // colour slot or cell
    uint8_t level[3];  // the mean rounded, to sort by
};

Entry MakeEntry(double r, double g, double b, double weight, size_t key) {
    Entry e{{r, g, b}, weight, key, {0, 0, 0}};
    for (int k = 0; k < 3; ++k)
        e.level[k] = static_cast<uint8_t>(std::clamp(std::lround(e.mean[k]), 0L, 255L));
    return e;
}

struct Sums {
    double weight = 0;
    double sum[3] = {0, 0, 0};
    double squares[3] = {0, 0, 0};

    void Add(const Entry& e) {
        weight += e.weight;
        for (int k = 0; k < 3; ++k) {
            sum[k] += e.weight * e.mean[k];
            squares[k] += e.weight * e.mean[k] * e.mean[k];
        }
    }
    Sums Without(const Sums& part) const {
        Sums rest = *this;
        rest.weight -= part.weight;
        for (int k = 0; k < 3; ++k) {
            rest.sum[k] -= part.sum[k];
            rest.squares[k] -= part.squares[k];
        }
        return rest;
    }
    double Spread(int k) const { return weight > 0 ? squares[k] - sum[k] * sum[k] / weight : 0; }
    double Error() const { return std::max(0.0, Spread(0) + Spread(1) + Spread(2)); }
};

struct Box {
    size_t begin, end;
    Sums sums;
};

Sums SumOf(const std::vector<Entry>& entries, size_t begin, size_t end) {
    Sums s;
    for (size_t i = begin; i < end; ++i) s.Add(entries[i]);
    return s;
}

// Sorts the box's entries by one channel's level; a counting sort, since a cut may take off only
// a few entries at a time and a full sort of the rest at every cut would grow quadratic.
void SortByLevel(std::vector<Entry>& entries, const Box& box, int axis,
                 std::vector<Entry>& scratch) {
    size_t starts[257] = {};
    for (size_t i = box.begin; i < box.end; ++i) ++starts[entries[i].level[axis] + 1];
    for (int v = 1; v <= 256; ++v) starts[v] += starts[v - 1];
    scratch.resize(box.end - box.begin);
    for (size_t i = box.begin; i < box.end; ++i)
        scratch[starts[entries[i].level[axis]]++] = entries[i];
    std::copy(scratch.begin(), scratch.end(), entries.begin() + static_cast<ptrdiff_t>(box.begin));
}

// Cuts the box across its widest-spread channel where the two halves' squared error is least.
void Split(std::vector<Entry>& entries, Box& box, Box& second, std::vector<Entry>& scratch) {
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (box.sums.Spread(k) > box.sums.Spread(axis))
            axis = k;
    }
    SortByLevel(entries, box, axis, scratch);
    // A cut goes between two levels, so that the halves do not overlap, unless the channel has
    // but one (cells of one slice whose means differ within it).
    const bool oneLevel = entries[box.begin].level[axis] == entries[box.end - 1].level[axis];
    Sums left;
    size_t cut = box.begin + (box.end - box.begin) / 2;
    double best = -1;
    for (size_t i = box.begin; i + 1 < box.end; ++i) {
        left.Add(entries[i]);
        if (!oneLevel && entries[i].level[axis] == entries[i + 1].level[axis])
            continue;
        const double error = left.Error() + box.sums.Without(left).Error();
        if (best < 0 || error < best) {
            best = error;
            cut = i + 1;
        }
    }
    second = {cut, box.end, SumOf(entries, cut, box.end)};
    box.end = cut;
    box.sums = SumOf(entries, box.begin, cut);
}

// Median cut: keeps splitting the box of the largest squared error, up to 256 boxes. `box` gets
// the palette index of each entry's box (the entries are reordered).
std::vector<uint32_t> MedianCut(std::vector<Entry>& entries, std::vector<uint8_t>& boxOf) {
    std::vector<Box> boxes;
    boxes.reserve(kGifMaxPalette);
    // Each box's squared error, worked out when the box is made: looking for the largest, a cut
    // took most of its time working them all out again.
    std::vector<double> errors;
    errors.reserve(kGifMaxPalette);
    std::vector<Entry> scratch;
    boxes.push_back({0, entries.size(), SumOf(entries, 0, entries.size())});
    errors.push_back(boxes.back().sums.Error());
    while (boxes.size() < kGifMaxPalette) {
        size_t pick = boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            if (pick == boxes.size() || errors[i] > errors[pick])
                pick = i;
        }
        if (pick == boxes.size())
            break;
        Box second{};
        Split(entries, boxes[pick], second, scratch);
        errors[pick] = boxes[pick].sums.Error();
        boxes.push_back(second);
        errors.push_back(second.sums.Error());
    }
    std::vector<uint32_t> palette;
    palette.reserve(boxes.size());
    boxOf.resize(entries.size());
    for (const Box& box : boxes) {
        std::fill(boxOf.begin() + static_cast<ptrdiff_t>(box.begin),
                  boxOf.begin() + static_cast<ptrdiff_t>(box.end),
                  static_cast<uint8_t>(palette.size()));
        double mean[3];
        for (int k = 0; k < 3; ++k) mean[k] = box.sums.sum[k] / box.sums.weight;
        palette.push_back(RoundedColour(mean));
    }
    return palette;
}

// The palette colour nearest a colour: the palette sorted by green, searched outwards from the
// colour's green until the green difference alone exceeds the best distance found. A guess (the
// colour's nearest before the palette last moved) starts the search with a distance that is
// already small, which ends it after a few steps.
class NearestColour {
  public:
    explicit NearestColour(const std::vector<uint32_t>& palette) : palette_(palette) {
        for (size_t i = 0; i < palette.size(); ++i) {
            colours_.push_back({Channel(palette[i], 1), Channel(palette[i], 0),
                                Channel(palette[i], 2), static_cast<uint8_t>(i)});
        }
        std::sort(colours_.begin(), colours_.end(),
                  [](const Sorted& a, const Sorted& b) { return a.g < b.g; });
    }

    uint8_t Find(const uint8_t colour[3], uint8_t guess) const {
        const int r = colour[0], g = colour[1], b = colour[2];
        const auto start = std::lower_bound(colours_.begin(), colours_.end(), g,
                                            [](const Sorted& s, int v) { return s.g < v; });
        ptrdiff_t up = start - colours_.begin();
        ptrdiff_t down = up - 1;
        const ptrdiff_t n = static_cast<ptrdiff_t>(colours_.size());
        const uint32_t guessed = palette_[guess];
        const int gr = Channel(guessed, 0) - r, gg = Channel(guessed, 1) - g,
                  gb = Channel(guessed, 2) - b;
        int best = gr * gr + gg * gg + gb * gb;
        uint8_t index = guess;
        auto consider = [&](const Sorted& s) {
            const int d = (s.r - r) * (s.r - r) + (s.g - g) * (s.g - g) + (s.b - b) * (s.b - b);
            if (d < best) {
                best = d;
                index = s.index;
            }
        };
        while (up < n || down >= 0) {
            if (up < n) {
                const int dg = colours_[up].g - g;
                if (dg * dg >= best)
                    up = n;
                else
                    consider(colours_[up++]);
            }
            if (down >= 0) {
                const int dg = g - colours_[down].g;
                if (dg * dg >= best)
                    down = -1;
                else
                    consider(colours_[down--]);
            }
        }
        return index;
    }

  private:
    struct Sorted {
        int g, r, b;
        uint8_t index;
    };
    std::vector<Sorted> colours_;
    const std::vector<uint32_t>& palette_;
};

// Moves each palette colour to the weighted mean of the entries nearest it, a few times over,
// and leaves in `nearest` the index each entry maps to; it comes in with a guess for each (the
// median cut's box).
std::vector<uint32_t> Refine(std::vector<uint32_t> palette, const std::vector<Entry>& entries,
                             std::vector<uint8_t>& nearest) {
    // Thousands of cells take as long as a pass over the picture: two halves at once.
    const int parts = entries.size() >= kHalvesOfEntriesFrom ? 2 : 1;
    for (int round = 0; round <= kRefinements; ++round) {
        const NearestColour finder(palette);
        RunSideBySide(parts, [&](int part) {
            const size_t end = entries.size() * static_cast<size_t>(part + 1) / parts;
            for (size_t i = entries.size() * static_cast<size_t>(part) / parts; i < end; ++i)
                nearest[i] = finder.Find(entries[i].level, nearest[i]);
        });
        if (round == kRefinements)
            break;
        std::vector<Sums> sums(palette.size());
        for (size_t i = 0; i < entries.size(); ++i) sums[nearest[i]].Add(entries[i]);
        for (size_t j = 0; j < palette.size(); ++j) {
            if (sums[j].weight <= 0)
                continue;
            double mean[3];
            for (int k = 0; k < 3; ++k) mean[k] = sums[j].sum[k] / sums[j].weight;
            palette[j] = RoundedColour(mean);
        }
    }
    return palette;
}

// Runs pass(firstRow, endRow, part) over the picture's rows, in two halves at once when it is
// large.
void OverRows(const PixelView& picture, int parts,
              const std::function<void(int first, int end, int part)>& pass) {
    RunSideBySide(parts, [&](int part) {
        const int first = static_cast<int>(int64_t{picture.height} * part / parts);
        const int end = static_cast<int>(int64_t{picture.height} * (part + 1) / parts);
        pass(first, end, part);
    });
}

int PartsFor(const PixelView& picture) {
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    return pixels >= kHalvesFrom && picture.height >= 2 ? 2 : 1;
}

// The palette of a picture whose colours all fit in the set: those colours when they are few
// enough, else chosen from them; each colour's index goes into the set.
void PaletteOfListedColours(ColourSet& set, GifColours::Lookup& lookup) {
    const std::vector<size_t>& slots = set.Slots();
    if (slots.size() <= kGifMaxPalette) {
        for (size_t i = 0; i < slots.size(); ++i) {
            lookup.palette.push_back(set.Colour(slots[i]));
            set.Index(slots[i]) = static_cast<uint8_t>(i);
        }
        lookup.exact = true;
        return;
    }
    std::vector<Entry> entries;
    entries.reserve(slots.size());
    for (const size_t slot : slots) {
        const uint32_t c = set.Colour(slot);
        entries.push_back(
            MakeEntry(Channel(c, 0), Channel(c, 1), Channel(c, 2), set.Count(slot), slot));
    }
    std::vector<uint8_t> nearest;
    std::vector<uint32_t> cut = MedianCut(entries, nearest);
    lookup.palette = Refine(std::move(cut), entries, nearest);
    for (size_t i = 0; i < entries.size(); ++i) set.Index(entries[i].key) = nearest[i];
}

// Runs work that may run out of memory on a helper thread, which an exception must not leave:
// false when it did.
template <typename Work>
bool Guarded(Work work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// What work that ran out of memory on another thread throws on the caller's.
void ThrowUnlessAllDone(const std::vector<char>& done) {
    if (std::find(done.begin(), done.end(), 0) != done.end())
        throw std::bad_alloc();
}

// A cell's pixels: how many, and the sums of their blue, green and red, in the order of a pixel's
// bytes. 16 bytes, so that a part's cells stay in the processor's second-level cache; a part of
// at most kMaxCellPartPixels pixels cannot overflow the sums.
struct Cell {
    uint32_t sum[3] = {0, 0, 0};
    uint32_t count = 0;
};

void AddRun(Cell& cell, uint32_t colour, uint32_t run) {
    cell.sum[0] += run * (colour & 0xFF);
    cell.sum[1] += run * (colour >> 8 & 0xFF);
    cell.sum[2] += run * (colour >> 16 & 0xFF);
    cell.count += run;
}

// Counts the rows' pixels into their cells. A run of one colour is counted at once: screens are
// mostly runs. Elsewhere a picture of this many colours is mostly photograph, whose colour
// changes at almost every pixel: there, with SSE2, four pixels at a time are each added to their
// cell with one vector addition, without a test per pixel.
void CountCells(const PixelView& picture, int first, int end, Cell* cells) {
    uint32_t last = kNoColour;
    uint32_t run = 0;
    for (int y = first; y < end; ++y) {
        const uint8_t* p = picture.Row(y);
        int x = 0;
#ifdef VELLUM_HAS_SSE2
        const __m128i colourBytes = _mm_set1_epi32(0xFFFFFF);
        const __m128i one = _mm_set1_epi32(0x1000000);
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= picture.width; x += 4, p += 16) {
            const __m128i four =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), colourBytes);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, _mm_set1_epi32(static_cast<int>(last)))) ==
                0xFFFF) {
                run += 4;
                continue;
            }
            if (run != 0)
                AddRun(cells[CellOf(last)], last, run);
            // Each pixel as four 32-bit lanes: blue, green, red and a count of one.
            const __m128i counted = _mm_or_si128(four, one);
            const __m128i low = _mm_unpacklo_epi8(counted, zero);
            const __m128i high = _mm_unpackhi_epi8(counted, zero);
            const __m128i lanes[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                      _mm_unpacklo_epi16(high, zero),
                                      _mm_unpackhi_epi16(high, zero)};
            uint32_t colours[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(colours), four);
            for (int i = 0; i < 4; ++i) {
                __m128i* cell = reinterpret_cast<__m128i*>(&cells[CellOf(colours[i])]);
                _mm_storeu_si128(cell, _mm_add_epi32(_mm_loadu_si128(cell), lanes[i]));
            }
            last = colours[3];
            run = 0;
        }
#endif
        for (; x < picture.width; ++x, p += 4) {
            const uint32_t colour = ColourAt(p);
            if (colour == last) {
                ++run;
                continue;
            }
            if (run != 0)
                AddRun(cells[CellOf(last)], last, run);
            last = colour;
            run = 1;
        }
    }
    if (run != 0)
        AddRun(cells[CellOf(last)], last, run);
}

// The palette of a picture of many colours, chosen from cells of them; each cell's index goes
// into the lookup.
void PaletteOfCells(const PixelView& picture, GifColours::Lookup& lookup,
                    std::vector<std::vector<Cell>>& counted) {
    const size_t rowsPerPart =
        std::max<size_t>(1, kMaxCellPartPixels / static_cast<size_t>(picture.width));
    const int parts = std::max(
        PartsFor(picture),
        static_cast<int>((static_cast<size_t>(picture.height) + rowsPerPart - 1) / rowsPerPart));
    // Each part of the picture counts into cells of its own, made on the thread that counts into
    // them, so that their memory is first touched (and zeroed) there and at once.
    counted.resize(static_cast<size_t>(parts));
    std::vector<char> done(static_cast<size_t>(parts), 0);
    OverRows(picture, parts, [&](int first, int end, int part) {
        std::vector<Cell>& cells = counted[static_cast<size_t>(part)];
        done[static_cast<size_t>(part)] = Guarded([&] { cells.assign(kCellCount, Cell{}); });
        if (done[static_cast<size_t>(part)])
            CountCells(picture, first, end, cells.data());
    });
    ThrowUnlessAllDone(done);
    // A cell's count and sums are those of the parts added up; the two halves of the cells at
    // once, their entries then joined in the cells' order.
    const int halves = PartsFor(picture);
    std::vector<std::vector<Entry>> found(static_cast<size_t>(halves));
    done.assign(static_cast<size_t>(halves), 0);
    RunSideBySide(halves, [&](int half) {
        std::vector<Entry>& entries = found[static_cast<size_t>(half)];
        done[static_cast<size_t>(half)] = Guarded([&] {
            const uint32_t end =
                kCellCount / static_cast<uint32_t>(halves) * static_cast<uint32_t>(half + 1);
            for (uint32_t i =
                     kCellCount / static_cast<uint32_t>(halves) * static_cast<uint32_t>(half);
                 i < end; ++i) {
                uint64_t count = 0, sum[3] = {0, 0, 0};
                for (size_t part = 0; part < static_cast<size_t>(parts); ++part) {
                    const Cell& cell = counted[part][i];
                    count += cell.count;
                    for (int k = 0; k < 3; ++k) sum[k] += cell.sum[2 - k];
                }
                if (count == 0)
                    continue;
                const double n = static_cast<double>(count);
                entries.push_back(MakeEntry(static_cast<double>(sum[0]) / n,
                                            static_cast<double>(sum[1]) / n,
                                            static_cast<double>(sum[2]) / n, n, i));
            }
        });
    });
    ThrowUnlessAllDone(done);
    std::vector<Entry> entries;
    for (const std::vector<Entry>& half : found)
        entries.insert(entries.end(), half.begin(), half.end());
    std::vector<uint8_t> nearest;
    std::vector<uint32_t> cut = MedianCut(entries, nearest);
    lookup.palette = Refine(std::move(cut), entries, nearest);
    lookup.cellIndex.assign(kCellCount, 0);
    for (size_t i = 0; i < entries.size(); ++i) lookup.cellIndex[entries[i].key] = nearest[i];
}

}  // namespace

GifColours::GifColours(std::unique_ptr<Lookup> lookup) : lookup_(std::move(lookup)) {}
GifColours::GifColours(GifColours&&) noexcept = default;
GifColours& GifColours::operator=(GifColours&&) noexcept = default;
GifColours::~GifColours() = default;

const std::vector<uint32_t>& GifColours::palette() const {
    return lookup_->palette;
}

bool GifColours::exact() const {
    return lookup_->exact;
}

void GifColours::MapRow(const uint8_t* bgrx, int width, uint8_t* indices) const {
    if (lookup_->colours) {
        // Screens are mostly runs of one colour: a colour is looked up when it changes.
        uint32_t last = kNoColour;
        uint8_t index = 0;
        const ColourSet& colours = *lookup_->colours;
        for (int x = 0; x < width; ++x, bgrx += 4) {
            const uint32_t colour = ColourAt(bgrx);
            if (colour != last) {
                index = colours.IndexOf(colours.Find(colour));
                last = colour;
            }
            indices[x] = index;
        }
        return;
    }
    // A picture of this many colours is mostly photograph, whose colour changes at almost every
    // pixel: a test for a run there costs more than it saves, so every pixel's cell is looked up,
    // four cells made at once where SSE2 is at hand.
    const uint8_t* cellIndex = lookup_->cellIndex.data();
    int x = 0;
#ifdef VELLUM_HAS_SSE2
    const __m128i fiveBits = _mm_set1_epi32(0x1F);
    for (; x + 4 <= width; x += 4, bgrx += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgrx));
        const __m128i red = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(pixels, 19), fiveBits), 10);
        const __m128i green =
            _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(pixels, 11), fiveBits), 5);
        const __m128i blue = _mm_and_si128(_mm_srli_epi32(pixels, 3), fiveBits);
        const __m128i cells = _mm_or_si128(_mm_or_si128(red, green), blue);
        indices[x] = cellIndex[_mm_extract_epi16(cells, 0)];
        indices[x + 1] = cellIndex[_mm_extract_epi16(cells, 2)];
        indices[x + 2] = cellIndex[_mm_extract_epi16(cells, 4)];
        indices[x + 3] = cellIndex[_mm_extract_epi16(cells, 6)];
    }
#endif
    for (; x < width; ++x, bgrx += 4) indices[x] = cellIndex[CellOf(ColourAt(bgrx))];
}

struct GifCellMemory::Kept {
    std::vector<std::vector<Cell>> counted;  // a part's cells
};

GifCellMemory::GifCellMemory() : kept_(std::make_unique<Kept>()) {}
GifCellMemory::~GifCellMemory() = default;

GifColours ChooseGifColours(const PixelView& picture, GifCellMemory* memory) {
    auto lookup = std::make_unique<GifColours::Lookup>();
    // The halves count their colours at once; the lower half's are then added to the upper's, so
    // that the colours keep the order in which they first appear.
    const int parts = PartsFor(picture);
    std::vector<ColourSet> sets(static_cast<size_t>(parts), ColourSet(kMaxListedColours));
    std::vector<char> listed(static_cast<size_t>(parts), 0);
    OverRows(picture, parts, [&](int first, int end, int part) {
        listed[static_cast<size_t>(part)] =
            CountColours(picture, first, end, sets[static_cast<size_t>(part)]);
    });
    ColourSet& colours = sets[0];
    bool few = listed[0];
    for (size_t part = 1; part < sets.size() && few; ++part) {
        few = listed[part];
        for (size_t i = 0; few && i < sets[part].Slots().size(); ++i) {
            const size_t from = sets[part].Slots()[i];
            const size_t slot = colours.Insert(sets[part].Colour(from));
            few = slot != ColourSet::kFull;
            if (few)
                colours.Count(slot) += sets[part].Count(from);
        }
    }
    if (few) {
        PaletteOfListedColours(colours, *lookup);
        lookup->colours = std::make_unique<ColourSet>(std::move(colours));
    } else {
        std::vector<std::vector<Cell>> fresh;
        PaletteOfCells(picture, *lookup, memory ? memory->kept().counted : fresh);
    }
    return GifColours(std::move(lookup));
}

GifIndexedPicture QuantizeForGif(const PixelView& picture) {
    const GifColours colours = ChooseGifColours(picture);
    GifIndexedPicture result;
    result.palette = colours.palette();
    result.exact = colours.exact();
    result.indices.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    OverRows(picture, PartsFor(picture), [&](int first, int end, int) {
        for (int y = first; y < end; ++y)
            colours.MapRow(picture.Row(y), picture.width,
                           result.indices.data() + static_cast<size_t>(y) * picture.width);
    });
    return result;
}

}  // namespace vellum
