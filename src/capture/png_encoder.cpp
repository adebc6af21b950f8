#include "capture/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "capture/adler32.h"
#include "capture/byte_sink.h"
#include "capture/fast_deflate.h"
#include "capture/side_by_side.h"
#include "capture/sse2.h"

namespace vellum {

// The last picture the own coder encoded with this memory, and how: bands whose rows, and the
// rows above them that their coding reads, are the same in the next picture are not coded again,
// since their bytes, still in `outputs`, would come out the same. In continuous capture of a
// screen that changes in a few places, most bands are such.
struct PreviousPicture {
    std::vector<uint8_t> pixels;  // width * 4 bytes a row
    int width = 0, height = 0;
    // What decided the encoding: the options asked for, the flat trial's answer, the bands.
    PngFilter filter = PngFilter::kNone;
    MatchEffort effort = MatchEffort::kFast, flatEffort = MatchEffort::kFast;
    double unfilteredRetryBelow = 0;
    bool flat = false;
    int bands = 0;
    std::vector<uLong> adlers;  // of each band's scanlines
    bool valid = false;
};

struct PngMemory::Kept {
    std::vector<std::vector<uint8_t>> outputs;          // the bands' deflated bytes
    std::vector<std::unique_ptr<FastDeflater>> coders;  // one a thread
    std::vector<std::vector<uint8_t>> sampleOutputs;    // the flat trial's, one a thread
    std::vector<std::unique_ptr<FastDeflater>> samplers;
    PreviousPicture previous;
    bool keepPicture = false;
};

PngMemory::PngMemory() : kept_(std::make_unique<Kept>()) {}
PngMemory::~PngMemory() = default;

void PngMemory::KeepLastPicture(bool keep) {
    kept_->keepPicture = keep;
    if (!keep)
        kept_->previous = PreviousPicture{};
}

void PngMemory::ForgetPicture() {
    kept_->previous.valid = false;
}

namespace {

constexpr size_t kBytesPerPixel = 3;
constexpr size_t kWindowBytes = 32768;  // how far back deflate matches reach
constexpr size_t kBatchBytes = 64 * 1024;
// Bands a thread, taken in turn: the threads end together even when one gets less of the
// processor than the other.
constexpr int kBandsPerThread = 4;
constexpr size_t kMaxIdatBytes = 1024 * 1024;
// adler32_combine takes a band's length as z_off_t, which is 32 bits on 64-bit Windows; the
// own coder's positions are 32 bits too.
constexpr uint64_t kMaxBandBytes = uint64_t{1} << 30;
// The flat trial's stripes of rows.
constexpr int kTrialStripes = 4;
constexpr int kTrialRowsPerStripe = 16;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Set32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

int ZlibStrategy(PngStrategy s) {
    switch (s) {
        case PngStrategy::kFiltered:
            return Z_FILTERED;
        case PngStrategy::kRle:
            return Z_RLE;
        case PngStrategy::kHuffmanOnly:
            return Z_HUFFMAN_ONLY;
        case PngStrategy::kDefault:
            break;
    }
    return Z_DEFAULT_STRATEGY;
}

uint8_t PaethPredictor(int a, int b, int c) {
    // Distances of a + b - c from a, b and c.
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Writes the type byte and the n filtered bytes of `cur` (the row above is `prev`).
void ApplyFilter(int type, const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* out) {
    constexpr size_t bpp = kBytesPerPixel;
    out[0] = static_cast<uint8_t>(type);
    uint8_t* o = out + 1;
    switch (type) {
        case 0:
            std::memcpy(o, cur, n);
            break;
        case 1:
            for (size_t i = 0; i < bpp; ++i) o[i] = cur[i];
            for (size_t i = bpp; i < n; ++i) o[i] = static_cast<uint8_t>(cur[i] - cur[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i) o[i] = static_cast<uint8_t>(cur[i] - prev[i]);
            break;
        case 3:
            for (size_t i = 0; i < bpp; ++i) o[i] = static_cast<uint8_t>(cur[i] - (prev[i] >> 1));
            for (size_t i = bpp; i < n; ++i)
                o[i] = static_cast<uint8_t>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
            break;
        default:
            // With nothing to the left the predictor is the byte above.
            for (size_t i = 0; i < bpp; ++i) o[i] = static_cast<uint8_t>(cur[i] - prev[i]);
            for (size_t i = bpp; i < n; ++i)
                o[i] = static_cast<uint8_t>(cur[i] -
                                            PaethPredictor(cur[i - bpp], prev[i], prev[i - bpp]));
            break;
    }
}

uint64_t SignedMagnitudes(const uint8_t* filtered, size_t n) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
    return sum;
}

// Turns the picture's rows, in order, into filtered RGB scanlines, keeping the row above.
class RowFilter {
  public:
    RowFilter(const PixelView& picture, PngFilter filter)
        : picture_(picture),
          filter_(filter),
          n_(static_cast<size_t>(picture.width) * kBytesPerPixel),
          prev_(n_),
          cur_(n_) {
        if (filter_ == PngFilter::kAdaptive)
            trial_.resize(n_ + 1);
    }

    size_t RowBytes() const { return n_ + 1; }

    // The next row filtered is y; the one above it is read from the picture.
    void StartAt(int y) {
        if (y > 0)
            ToRgb(picture_.Row(y - 1), prev_.data());
        else
            std::fill(prev_.begin(), prev_.end(), uint8_t{0});
    }

    // Writes row y's scanline (RowBytes() bytes) to `out`.
    void Filter(int y, uint8_t* out) {
        if (filter_ == PngFilter::kUp && y > 0) {
            // Straight from the picture's rows: the commonest filter in one pass, no copies.
            UpFromBgrx(picture_.Row(y), picture_.Row(y - 1), out);
            return;
        }
        ToRgb(picture_.Row(y), cur_.data());
        if (filter_ != PngFilter::kAdaptive) {
            ApplyFilter(static_cast<int>(filter_), cur_.data(), prev_.data(), n_, out);
        } else {
            uint64_t best = UINT64_MAX;
            for (int type = 0; type <= 4; ++type) {
                uint8_t* into = type == 0 ? out : trial_.data();
                ApplyFilter(type, cur_.data(), prev_.data(), n_, into);
                const uint64_t sum = SignedMagnitudes(into + 1, n_);
                if (sum < best) {
                    best = sum;
                    if (into != out)
                        std::memcpy(out, into, n_ + 1);
                }
            }
        }
        cur_.swap(prev_);
    }

  private:
    void UpFromBgrx(const uint8_t* cur, const uint8_t* above, uint8_t* out) const {
        *out++ = static_cast<uint8_t>(PngFilter::kUp);
        int x = 0;
#ifdef VELLUM_HAS_SSE2
        // Four pixels at a time: subtracted, red and blue swapped in each, and their twelve bytes
        // put out in two stores of eight, the last two bytes of each overwritten after; the loop
        // leaves at least one pixel to follow, so that nothing is written past the row.
        const __m128i green = _mm_set1_epi32(0x0000FF00);
        const __m128i low = _mm_set1_epi32(0x000000FF);
        const __m128i first = _mm_set1_epi64x(0x0000000000FFFFFF);
        const __m128i second = _mm_set1_epi64x(0x0000FFFFFF000000);
        for (; x + 4 < picture_.width; x += 4, cur += 16, above += 16, out += 12) {
            const __m128i v =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(above)));
            const __m128i rgb = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(v, green), _mm_and_si128(_mm_srli_epi32(v, 16), low)),
                _mm_slli_epi32(_mm_and_si128(v, low), 16));
            const __m128i packed = _mm_or_si128(_mm_and_si128(rgb, first),
                                                _mm_and_si128(_mm_srli_epi64(rgb, 8), second));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6), _mm_srli_si128(packed, 8));
        }
#endif
        for (; x < picture_.width; ++x, cur += 4, above += 4, out += 3) {
            out[0] = static_cast<uint8_t>(cur[2] - above[2]);
            out[1] = static_cast<uint8_t>(cur[1] - above[1]);
            out[2] = static_cast<uint8_t>(cur[0] - above[0]);
        }
    }

    void ToRgb(const uint8_t* bgrx, uint8_t* rgb) const {
        for (int x = 0; x < picture_.width; ++x, bgrx += 4, rgb += 3) {
            rgb[0] = bgrx[2];
            rgb[1] = bgrx[1];
            rgb[2] = bgrx[0];
        }
    }

    const PixelView& picture_;
    PngFilter filter_;
    size_t n_;
    std::vector<uint8_t> prev_, cur_, trial_;
};

// Output of deflate into a vector that grows as needed.
class Deflater {
  public:
    ~Deflater() {
        if (open_)
            deflateEnd(&z_);
    }

    // windowBits 15 writes a zlib stream, -15 raw deflate.
    bool Open(int level, int strategy, int windowBits, size_t expected) {
        open_ = deflateInit2(&z_, level, Z_DEFLATED, windowBits, 8, strategy) == Z_OK;
        out_.resize(std::max<size_t>(expected, 4096));
        return open_;
    }

    bool Prime(const uint8_t* dictionary, size_t size) {
        return deflateSetDictionary(&z_, dictionary, static_cast<uInt>(size)) == Z_OK;
    }

    bool Feed(const uint8_t* data, size_t size, int flush) {
        z_.next_in = const_cast<Bytef*>(data);
        do {
            const size_t piece = std::min<size_t>(size, UINT_MAX);
            z_.avail_in = static_cast<uInt>(piece);
            size -= piece;
            const int mode = size != 0 ? Z_NO_FLUSH : flush;
            // Input is used up, and a flush complete, once deflate leaves room unused.
            do {
                if (out_.size() - used_ < 1024)
                    out_.resize(out_.size() * 2);
                z_.next_out = out_.data() + used_;
                z_.avail_out = static_cast<uInt>(std::min<size_t>(out_.size() - used_, UINT_MAX));
                const int result = deflate(&z_, mode);
                used_ = static_cast<size_t>(z_.next_out - out_.data());
                if (result == Z_STREAM_ERROR)
                    return false;
                if (mode == Z_FINISH && result != Z_STREAM_END && z_.avail_out != 0)
                    return false;
            } while (z_.avail_out == 0);
        } while (size != 0);
        return true;
    }

    std::vector<uint8_t> Take() {
        out_.resize(used_);
        return std::move(out_);
    }

  private:
    z_stream z_{};
    bool open_ = false;
    std::vector<uint8_t> out_;
    size_t used_ = 0;
};

struct Band {
    int first = 0;
    int end = 0;
    std::vector<uint8_t> deflated;
    uLong adler = 1;     // of the band's scanlines, when it is one of several
    uint64_t bytes = 0;  // its scanlines' length
    bool ok = false;
    // The CRCs of the IDAT chunks its bytes go out in (the zlib stream's header before the first
    // band's, its check value after the last's), each up to kMaxIdatBytes.
    std::vector<uLong> chunkCrcs;
};

// A coder restarted when there is one, else made.
FastDeflater& CoderFor(std::unique_ptr<FastDeflater>& coder, std::vector<uint8_t>& out,
                       MatchEffort effort = MatchEffort::kFast) {
    if (coder)
        coder->Restart(out, effort);
    else
        coder = std::make_unique<FastDeflater>(out, effort);
    return *coder;
}

// Deflates the band's scanlines: the whole zlib stream when it is the only band; else raw
// deflate that ends on a byte boundary (or with the final block, for the last band), primed
// with the scanlines just above so that matches reach across the join.
void DeflateBand(const PixelView& picture, const PngOptions& options, bool only, bool last,
                 Band& band) {
    try {
        RowFilter rows(picture, options.filter);
        const size_t rowBytes = rows.RowBytes();
        band.bytes = rowBytes * static_cast<uint64_t>(band.end - band.first);
        Deflater deflater;
        if (!deflater.Open(options.level, ZlibStrategy(options.strategy), only ? 15 : -15,
                           static_cast<size_t>(band.bytes / 4)))
            return;
        std::vector<uint8_t> batch(std::max(kBatchBytes, rowBytes));
        if (!only && band.first > 0) {
            const int above = std::min<int>(
                band.first, static_cast<int>((kWindowBytes + rowBytes - 1) / rowBytes));
            rows.StartAt(band.first - above);
            std::vector<uint8_t> dictionary(rowBytes * above);
            for (int i = 0; i < above; ++i)
                rows.Filter(band.first - above + i, dictionary.data() + rowBytes * i);
            const size_t size = std::min(dictionary.size(), kWindowBytes);
            if (!deflater.Prime(dictionary.data() + dictionary.size() - size, size))
                return;
        } else {
            rows.StartAt(band.first);
        }
        size_t filled = 0;
        for (int y = band.first; y < band.end; ++y) {
            rows.Filter(y, batch.data() + filled);
            filled += rowBytes;
            const bool end = y + 1 == band.end;
            if (!end && filled + rowBytes <= batch.size())
                continue;
            if (!only)
                band.adler = Adler32(static_cast<uint32_t>(band.adler), batch.data(), filled);
            const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            if (!deflater.Feed(batch.data(), filled, flush))
                return;
            filled = 0;
        }
        band.deflated = deflater.Take();
        band.ok = true;
    } catch (const std::exception&) {
        band.ok = false;  // out of memory
    }
}

// How many rows above a band the own coder is primed with.
int RowsPrimed(int first, size_t rowBytes) {
    return std::min<int>(first, static_cast<int>((kWindowBytes + rowBytes - 1) / rowBytes));
}

// The same with the program's own coder, which always gets the scanlines just above the band
// (that its matches may reach them) and is always joined to the other bands.
void DeflateBandOwn(const PixelView& picture, const PngOptions& options, bool last, Band& band,
                    std::unique_ptr<FastDeflater>& coder) {
    try {
        RowFilter rows(picture, options.filter);
        const size_t rowBytes = rows.RowBytes();
        band.bytes = rowBytes * static_cast<uint64_t>(band.end - band.first);
        // Room for the worst case (stored blocks) reserved, not touched: the output never moves.
        band.deflated.reserve(static_cast<size_t>(band.bytes + band.bytes / 64 + 4096));
        band.deflated.clear();
        FastDeflater& deflater = CoderFor(coder, band.deflated, options.effort);
        std::vector<uint8_t> batch(std::max(kBatchBytes, rowBytes));
        const int above = RowsPrimed(band.first, rowBytes);
        rows.StartAt(band.first - above);
        if (above > 0) {
            std::vector<uint8_t> dictionary(rowBytes * above);
            for (int i = 0; i < above; ++i)
                rows.Filter(band.first - above + i, dictionary.data() + rowBytes * i);
            deflater.Prime(dictionary.data(), dictionary.size());
        }
        size_t filled = 0;
        for (int y = band.first; y < band.end; ++y) {
            rows.Filter(y, batch.data() + filled);
            filled += rowBytes;
            if (y + 1 != band.end && filled + rowBytes <= batch.size())
                continue;
            band.adler = Adler32(static_cast<uint32_t>(band.adler), batch.data(), filled);
            deflater.Feed(batch.data(), filled);
            filled = 0;
        }
        deflater.Finish(last);
        band.ok = true;
    } catch (const std::exception&) {
        band.ok = false;  // out of memory
    }
}

bool PutChunk(ByteSink& sink, const char type[4], const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk;
    Put32(chunk, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    Put32(chunk,
          static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    return sink.Put(chunk.data(), chunk.size());
}

// The two bytes that open a zlib stream of 32 KiB window, with zlib's own level hint.
std::vector<uint8_t> ZlibHeader(const PngOptions& options) {
    const int level = options.deflater == PngDeflater::kOwn ? 1 : options.level;
    const bool fastest = options.deflater == PngDeflater::kOwn ||
                         options.strategy == PngStrategy::kRle ||
                         options.strategy == PngStrategy::kHuffmanOnly || level < 2;
    const unsigned hint = fastest ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned cmf = 0x78;
    unsigned flg = hint << 6;
    flg += (31 - (cmf << 8 | flg) % 31) % 31;
    return {static_cast<uint8_t>(cmf), static_cast<uint8_t>(flg)};
}

// The CRCs of one band's IDAT chunks: its bytes cut at kMaxIdatBytes, `before` in front of its
// first chunk. The last band's last chunk also carries the stream's check value, added to its CRC
// when it is written.
std::vector<uLong> ChunkCrcs(const std::vector<uint8_t>& bytes,
                             const std::vector<uint8_t>& before) {
    static const uint8_t kType[4] = {'I', 'D', 'A', 'T'};
    std::vector<uLong> crcs;
    size_t at = 0;
    do {
        uLong crc = crc32(0, kType, 4);
        size_t room = kMaxIdatBytes;
        if (at == 0 && !before.empty()) {
            crc = crc32(crc, before.data(), static_cast<uInt>(before.size()));
            room -= before.size();
        }
        const size_t take = std::min(room, bytes.size() - at);
        crc = crc32_z(crc, bytes.data() + at, take);
        crcs.push_back(crc);
        at += take;
    } while (at < bytes.size());
    return crcs;
}

// Writes the file as its bands are deflated, each band as soon as it and those before it are:
// the thread that finishes one writes what is ready, while the other codes on. The signature and
// header go first; the stream's check value and the end chunk when the last band is written.
class OrderedPngWriter {
  public:
    OrderedPngWriter(ByteSink& sink, std::vector<Band>& bands, std::vector<uint8_t> streamHead,
                     bool joined)
        : sink_(sink),
          bands_(bands),
          head_(std::move(streamHead)),
          joined_(joined),
          ready_(bands.size(), 0) {}

    bool WriteHeader(const PixelView& picture) {
        static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<uint8_t> header;
        Put32(header, static_cast<uint32_t>(picture.width));
        Put32(header, static_cast<uint32_t>(picture.height));
        // 8 bits, RGB, deflate, filters, no interlace
        header.insert(header.end(), {8, 2, 0, 0, 0});
        ok_ = sink_.Put(kSignature, sizeof kSignature) && PutChunk(sink_, "IHDR", header);
        return ok_;
    }

    // The bytes in front of band i's first chunk.
    const std::vector<uint8_t>& Before(size_t i) const { return i == 0 ? head_ : none_; }

    // From the band's thread once it is deflated, or has failed.
    void BandDone(size_t i) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_[i] = 1;
        if (writing_)
            return;  // the thread writing takes it in turn
        writing_ = true;
        while (ok_ && next_ < bands_.size() && ready_[next_]) {
            const size_t band = next_;
            lock.unlock();
            bool written = false;
            try {
                written = WriteBand(band);
            } catch (const std::exception&) {
                // out of memory for a chunk's bytes: the file is not complete
            }
            lock.lock();
            ok_ = ok_ && written;
            ++next_;
        }
        writing_ = false;
    }

    // After every band: whether the whole file went out.
    bool Complete() const { return ok_ && next_ == bands_.size(); }

  private:
    bool WriteBand(size_t i) {
        const Band& band = bands_[i];
        if (!band.ok)
            return false;
        const bool last = i + 1 == bands_.size();
        uint8_t trailer[4];
        if (last && joined_) {
            uLong adler = bands_[0].adler;
            for (size_t k = 1; k < bands_.size(); ++k)
                adler =
                    adler32_combine(adler, bands_[k].adler, static_cast<z_off_t>(bands_[k].bytes));
            Set32(trailer, static_cast<uint32_t>(adler));
        }
        const std::vector<uint8_t>& before = Before(i);
        size_t at = 0;
        for (size_t c = 0; c < band.chunkCrcs.size(); ++c) {
            const size_t room = kMaxIdatBytes - (c == 0 ? before.size() : 0);
            const size_t take = std::min(room, band.deflated.size() - at);
            const bool withTrailer = last && joined_ && c + 1 == band.chunkCrcs.size();
            const size_t length =
                (c == 0 ? before.size() : 0) + take + (withTrailer ? sizeof trailer : 0);
            uint8_t chunkHead[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
            Set32(chunkHead, static_cast<uint32_t>(length));
            uLong crc = band.chunkCrcs[c];
            if (withTrailer)
                crc = crc32(crc, trailer, sizeof trailer);
            uint8_t crcBytes[4];
            Set32(crcBytes, static_cast<uint32_t>(crc));
            if (!sink_.Put(chunkHead, sizeof chunkHead) ||
                (c == 0 && !before.empty() && !sink_.Put(before.data(), before.size())) ||
                (take != 0 && !sink_.Put(band.deflated.data() + at, take)) ||
                (withTrailer && !sink_.Put(trailer, sizeof trailer)) ||
                !sink_.Put(crcBytes, sizeof crcBytes))
                return false;
            at += take;
        }
        return !last || PutChunk(sink_, "IEND", {});
    }

    ByteSink& sink_;
    std::vector<Band>& bands_;
    const std::vector<uint8_t> head_, none_;
    const bool joined_;
    std::mutex mutex_;
    std::vector<char> ready_;
    size_t next_ = 0;
    bool writing_ = false;
    bool ok_ = false;
};

// Keeps the picture's rows that changed (all of them unless bands were reused) and its bands'
// check values.
void Remember(const PixelView& picture, const std::vector<Band>& bands,
              const std::vector<char>& reused, int workers, PreviousPicture& record) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    const size_t size = rowBytes * static_cast<size_t>(picture.height);
    if (record.pixels.size() != size)
        record.pixels.assign(size, 0);
    record.width = picture.width;
    record.height = picture.height;
    record.bands = static_cast<int>(bands.size());
    record.adlers.resize(bands.size());
    for (size_t i = 0; i < bands.size(); ++i) record.adlers[i] = bands[i].adler;
    std::atomic<size_t> next{0};
    RunSideBySide(workers, [&](int) {
        for (size_t i = next++; i < bands.size(); i = next++) {
            if (reused[i])
                continue;
            for (int y = bands[i].first; y < bands[i].end; ++y)
                std::memcpy(record.pixels.data() + rowBytes * static_cast<size_t>(y),
                            picture.Row(y), rowBytes);
        }
    });
}

// Whether rows [first, end) of the picture are those of the previous one.
bool RowsUnchanged(const PixelView& picture, const PreviousPicture& previous, int first, int end) {
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    for (int y = std::max(first, 0); y < end; ++y) {
        if (std::memcmp(picture.Row(y), previous.pixels.data() + rowBytes * static_cast<size_t>(y),
                        rowBytes) != 0)
            return false;
    }
    return true;
}

// The bands' first rows, then the picture's height. Threads take the bands in turn, and the one
// that runs out of bands first waits while the other finishes the band it is on: so, for
// threads, the bands shrink down the picture, the first `count` times the size of the last,
// and that wait is short. Equal bands where the shrinking would leave a band without rows or
// take one past the limit.
std::vector<int> BandFirsts(int height, int count, uint64_t rowBytes, bool shrinking) {
    std::vector<int> firsts(static_cast<size_t>(count) + 1);
    const auto equal = [&] {
        for (int i = 0; i <= count; ++i)
            firsts[static_cast<size_t>(i)] = static_cast<int>(int64_t{height} * i / count);
        return firsts;
    };
    if (!shrinking || count < 2 || count > 4096)
        return equal();
    // Band i weighs count - i; the weights before band i add up to i * count - i * (i - 1) / 2.
    const int64_t total = int64_t{count} * (count + 1) / 2;
    for (int i = 0; i <= count; ++i) {
        const int64_t before = int64_t{i} * count - int64_t{i} * (i - 1) / 2;
        firsts[static_cast<size_t>(i)] = static_cast<int>(int64_t{height} * before / total);
    }
    for (int i = 0; i < count; ++i) {
        const int rows = firsts[static_cast<size_t>(i) + 1] - firsts[static_cast<size_t>(i)];
        if (rows < 1 || rowBytes * static_cast<uint64_t>(rows) > kMaxBandBytes)
            return equal();
    }
    return firsts;
}

// The picture's scanlines deflated, band by band, and written as they are.
struct Deflated {
    std::vector<Band> bands;  // their outputs go back to the kept memory
    bool deflated = false;    // every band, memory having sufficed
    bool written = false;     // and the whole file taken by the sink
};

// Deflates the scanlines and writes the file into `sink`. With `record`, the picture is
// remembered there for the next encoding; with `reuse` too (the record holds a picture of this
// size encoded the same way), the bands it shows unchanged keep the bytes they have in the kept
// memory.
Deflated DeflateAndWrite(const PixelView& picture, const PngOptions& options,
                         PreviousPicture* record, bool reuse, ByteSink& sink) {
    Deflated result;
    try {
        const uint64_t rowBytes = 1 + uint64_t{kBytesPerPixel} * picture.width;
        const uint64_t total = rowBytes * picture.height;
        // The own coder always works in bands, so that each stays within its limit.
        int bandCount = 1;
        if ((options.threads > 1 || options.deflater == PngDeflater::kOwn) &&
            rowBytes <= kMaxBandBytes) {
            const uint64_t needed = (total + kMaxBandBytes - 1) / kMaxBandBytes;
            const uint64_t wanted =
                options.threads > 1 ? uint64_t{kBandsPerThread} * options.threads : 1;
            bandCount = static_cast<int>(
                std::min<uint64_t>(picture.height, std::max<uint64_t>(wanted, needed)));
            // Rows split evenly, so every band stays within the limit when one row does.
            while (bandCount < picture.height &&
                   rowBytes * ((picture.height + bandCount - 1) / bandCount) > kMaxBandBytes)
                ++bandCount;
        }
        std::vector<Band>& bands = result.bands;
        bands.resize(bandCount);
        const std::vector<int> firsts =
            BandFirsts(picture.height, bandCount, rowBytes, options.threads > 1);
        for (int i = 0; i < bandCount; ++i) {
            bands[i].first = firsts[static_cast<size_t>(i)];
            bands[i].end = firsts[static_cast<size_t>(i) + 1];
        }
        // The kept output buffers are lent to the bands (WritePng takes them back) and the kept
        // coders used in place, one a thread; without kept memory each thread makes its own.
        std::vector<std::unique_ptr<FastDeflater>> ownCoders;
        std::vector<std::unique_ptr<FastDeflater>>* coders = &ownCoders;
        if (options.memory) {
            PngMemory::Kept& kept = options.memory->kept();
            if (kept.outputs.size() < bands.size())
                kept.outputs.resize(bands.size());
            for (int i = 0; i < bandCount; ++i) bands[i].deflated.swap(kept.outputs[i]);
            coders = &kept.coders;
        }
        // A band is coded again when its rows changed, or those above it that its coder is
        // primed with, or the row above those, which their filtering reads.
        std::vector<char> reused(static_cast<size_t>(bandCount), 0);
        const PreviousPicture* previous =
            record && reuse && record->bands == bandCount ? record : nullptr;
        const auto reusable = [&](const Band& band) {
            const int above = RowsPrimed(band.first, static_cast<size_t>(rowBytes));
            return previous && RowsUnchanged(picture, *previous, band.first - above - 1, band.end);
        };
        const int workers = std::min(options.threads, bandCount);
        if (coders->size() < static_cast<size_t>(workers))
            coders->resize(static_cast<size_t>(workers));

        // zlib writes the whole stream of a single band; the joined bands get their header
        // and check value from the writer.
        const bool only = bandCount == 1 && options.deflater == PngDeflater::kZlib;
        OrderedPngWriter writer(sink, bands, only ? std::vector<uint8_t>{} : ZlibHeader(options),
                                !only);
        if (!writer.WriteHeader(picture))
            return result;
        // Each thread takes the next band when it has finished one: a thread that another
        // program slows down (the X server, grabbing the next screen) takes fewer.
        std::atomic<int> next{0};
        auto work = [&](int worker) {
            for (int i = next++; i < bandCount; i = next++) {
                if (reusable(bands[i])) {
                    bands[i].adler = previous->adlers[static_cast<size_t>(i)];
                    bands[i].bytes =
                        rowBytes * static_cast<uint64_t>(bands[i].end - bands[i].first);
                    bands[i].ok = true;
                    reused[static_cast<size_t>(i)] = 1;
                } else if (options.deflater == PngDeflater::kOwn)
                    DeflateBandOwn(picture, options, i + 1 == bandCount, bands[i],
                                   (*coders)[static_cast<size_t>(worker)]);
                else
                    DeflateBand(picture, options, only, i + 1 == bandCount, bands[i]);
                if (bands[i].ok) {
                    try {
                        bands[i].chunkCrcs =
                            ChunkCrcs(bands[i].deflated, writer.Before(static_cast<size_t>(i)));
                    } catch (const std::exception&) {
                        bands[i].ok = false;  // out of memory
                    }
                }
                writer.BandDone(static_cast<size_t>(i));
            }
        };
        RunSideBySide(workers, work);
        result.written = writer.Complete();
        for (const Band& band : bands)
            if (!band.ok)
                return result;
        if (record)
            Remember(picture, bands, reused, workers, *record);
        result.deflated = true;
        return result;
    } catch (const std::exception&) {
        return result;  // out of memory
    }
}

// The flat trial's stripes: their first rows, each of rowsPerStripe rows.
struct TrialStripes {
    std::vector<int> firsts;
    int rowsPerStripe = 0;
};

TrialStripes TrialStripesOf(const PixelView& picture) {
    // A picture of few rows is tried whole.
    TrialStripes trial;
    if (picture.height <= kTrialStripes * kTrialRowsPerStripe) {
        trial.firsts = {0};
        trial.rowsPerStripe = picture.height;
        return trial;
    }
    trial.rowsPerStripe = kTrialRowsPerStripe;
    for (int i = 0; i < kTrialStripes; ++i)
        trial.firsts.push_back(static_cast<int>(int64_t{picture.height - kTrialRowsPerStripe} * i /
                                                (kTrialStripes - 1)));
    return trial;
}

// The deflated size of the trial's stripes, filtered and searched as given.
uint64_t SampledSize(const PixelView& picture, PngFilter filter, MatchEffort effort,
                     const TrialStripes& trial, const PngOptions& options) {
    // The stripes side by side, each thread with a coder of its own.
    const int workers = std::min(options.threads, static_cast<int>(trial.firsts.size()));
    std::vector<std::vector<uint8_t>> ownOuts;
    std::vector<std::unique_ptr<FastDeflater>> ownCoders;
    std::vector<std::vector<uint8_t>>& outs =
        options.memory ? options.memory->kept().sampleOutputs : ownOuts;
    std::vector<std::unique_ptr<FastDeflater>>& coders =
        options.memory ? options.memory->kept().samplers : ownCoders;
    if (outs.size() < static_cast<size_t>(workers)) {
        outs.resize(static_cast<size_t>(workers));
        coders.resize(static_cast<size_t>(workers));
    }
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<bool> failed{false};
    RunSideBySide(workers, [&](int worker) {
        try {
            RowFilter rows(picture, filter);
            std::vector<uint8_t> stripe(rows.RowBytes() * static_cast<size_t>(trial.rowsPerStripe));
            std::vector<uint8_t>& out = outs[static_cast<size_t>(worker)];
            for (size_t i = next++; i < trial.firsts.size(); i = next++) {
                const int first = trial.firsts[i];
                rows.StartAt(first);
                for (int r = 0; r < trial.rowsPerStripe; ++r)
                    rows.Filter(first + r,
                                stripe.data() + rows.RowBytes() * static_cast<size_t>(r));
                out.clear();
                FastDeflater& deflater = CoderFor(coders[static_cast<size_t>(worker)], out, effort);
                deflater.Feed(stripe.data(), stripe.size());
                deflater.Finish(true);
                bytes += out.size();
            }
        } catch (const std::exception&) {
            failed = true;
        }
    });
    if (failed)
        throw std::bad_alloc();
    return bytes;
}

// Whether the picture is a flat interface that comes out smaller unfiltered: its text and icons
// repeat byte for byte along the rows, which filtering against the row above hides from the
// matcher. Told from stripes of rows, a few percent of the picture, rather than from a second
// encoding of all of it. The stripes are coded unfiltered as the picture would be, with
// flatEffort: on a large screen they are mostly empty rows, which both filters code to almost
// nothing, and only the better search shows what the few rows of text gain.
bool UnfilteredLooksSmaller(const PixelView& picture, const PngOptions& options) {
    if (options.filter == PngFilter::kNone || options.unfilteredRetryBelow <= 0)
        return false;
    const TrialStripes trial = TrialStripesOf(picture);
    const double scanlines = (1.0 + 3.0 * picture.width) *
                             static_cast<double>(trial.firsts.size()) * trial.rowsPerStripe;
    const uint64_t filtered = SampledSize(picture, options.filter, options.effort, trial, options);
    return static_cast<double>(filtered) < options.unfilteredRetryBelow * scanlines &&
           SampledSize(picture, PngFilter::kNone, options.flatEffort, trial, options) < filtered;
}

// Whether the previous picture was of this size and encoded with these options, so that what
// was decided for it holds for whatever is unchanged.
bool EncodedAlike(const PreviousPicture& previous, const PixelView& picture,
                  const PngOptions& options) {
    return previous.valid && previous.width == picture.width && previous.height == picture.height &&
           previous.filter == options.filter && previous.effort == options.effort &&
           previous.flatEffort == options.flatEffort &&
           previous.unfilteredRetryBelow == options.unfilteredRetryBelow;
}

// The flat trial's answer, which depends on its stripes' rows (and the row above each) alone.
bool IsFlat(const PixelView& picture, const PngOptions& options, const PreviousPicture* previous) {
    if (previous) {
        const TrialStripes trial = TrialStripesOf(picture);
        bool unchanged = true;
        for (size_t i = 0; i < trial.firsts.size() && unchanged; ++i)
            unchanged = RowsUnchanged(picture, *previous, trial.firsts[i] - 1,
                                      trial.firsts[i] + trial.rowsPerStripe);
        if (unchanged)
            return previous->flat;
    }
    return UnfilteredLooksSmaller(picture, options);
}

bool ValidRequest(const PixelView& picture, const PngOptions& options) {
    return picture.bgrx && picture.width > 0 && picture.height > 0 &&
           picture.stride / 4 >= static_cast<size_t>(picture.width) &&
           options.filter >= PngFilter::kNone && options.filter <= PngFilter::kAdaptive &&
           options.strategy >= PngStrategy::kDefault &&
           options.strategy <= PngStrategy::kHuffmanOnly && options.deflater >= PngDeflater::kOwn &&
           options.deflater <= PngDeflater::kZlib && options.level >= 0 && options.level <= 9 &&
           options.effort >= MatchEffort::kFast && options.effort <= MatchEffort::kThorough &&
           options.flatEffort >= MatchEffort::kFast &&
           options.flatEffort <= MatchEffort::kThorough && options.threads >= 1;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PixelView& picture) {
    return EncodePng(picture, {});
}

std::vector<uint8_t> EncodePng(const PixelView& picture, const PngOptions& options) {
    std::vector<uint8_t> file;
    VectorSink sink(file);
    if (!WritePng(picture, options, sink))
        return {};
    return file;
}

bool WritePng(const PixelView& picture, const PngOptions& options, ByteSink& sink) {
    if (!ValidRequest(picture, options))
        return false;
    try {
        // With kept memory the own coder remembers the picture, for the next one; zlib's bands
        // replace what the kept memory remembered.
        PreviousPicture* kept = options.memory ? &options.memory->kept().previous : nullptr;
        PreviousPicture* previous =
            kept && options.deflater == PngDeflater::kOwn && options.memory->kept().keepPicture
                ? kept
                : nullptr;
        const bool alike = previous && EncodedAlike(*previous, picture, options);
        const bool flat = IsFlat(picture, options, alike ? previous : nullptr);
        const bool reuse = alike && flat == previous->flat;
        if (kept)
            kept->valid = false;  // until this picture is in it
        PngOptions chosen = options;
        if (flat) {
            chosen.filter = PngFilter::kNone;
            chosen.effort = options.flatEffort;
        }
        Deflated deflated = DeflateAndWrite(picture, chosen, previous, reuse, sink);
        if (previous && deflated.deflated) {
            previous->filter = options.filter;
            previous->effort = options.effort;
            previous->flatEffort = options.flatEffort;
            previous->unfilteredRetryBelow = options.unfilteredRetryBelow;
            previous->flat = flat;
            previous->valid = true;
        }
        const bool written = deflated.written;
        if (options.memory) {
            std::vector<std::vector<uint8_t>>& kept = options.memory->kept().outputs;
            for (size_t i = 0; i < deflated.bands.size() && i < kept.size(); ++i)
                kept[i].swap(deflated.bands[i].deflated);
        }
        return written;
    } catch (const std::exception&) {
        return false;  // out of memory
    }
}

}  // namespace vellum
