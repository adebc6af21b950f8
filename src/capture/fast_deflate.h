#pragma once
// A deflate coder made for filtered scanlines: one probe per position of a table of where each
// hash of three bytes was last seen, the match there taken at once and stretched back over the
// literals before it, and a Huffman code of its own for every block (or a stored block, where
// that is smaller). It gives up a little of zlib's matching for its speed. For input that is
// cheap to code anyway, such as a flat interface, it can search harder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellum {

// How hard the coder looks for each match.
enum class MatchEffort {
    kFast,      // one probe per position, the match found there taken at once
    kThorough,  // the last hundred or so positions with the same three bytes searched for the
                // longest match
};

// Raw deflate blocks of the bytes fed to it, appended to a vector as they are coded. It keeps
// the last 32 KiB fed (matches reach that far) and what it has not parsed yet, so the input
// can come a few rows at a time. Throws std::bad_alloc when memory runs out, and
// std::length_error past 4 GiB of input.
class FastDeflater {
  public:
    explicit FastDeflater(std::vector<uint8_t>& out, MatchEffort effort = MatchEffort::kFast);

    // Begins a new stream into `out`, as a new coder would, keeping the memory of the last one:
    // memory the process has touched before costs nothing to touch again.
    void Restart(std::vector<uint8_t>& out, MatchEffort effort = MatchEffort::kFast);

    // Bytes that come before the first fed, such as the end of another part of the same stream:
    // matches may reach them, but they are not coded. Only before the first Feed.
    void Prime(const uint8_t* data, size_t size);

    void Feed(const uint8_t* data, size_t size);

    // Codes what is left. With `last` the final block is marked as the stream's end; otherwise
    // the blocks end with an empty stored block, so that the output closes on a byte boundary
    // and another part of the stream can follow it.
    void Finish(bool last);

    ~FastDeflater();
    FastDeflater(const FastDeflater&) = delete;
    FastDeflater& operator=(const FastDeflater&) = delete;

  private:
    struct State;

    void Parse(bool all);
    void ParseThorough(bool all);
    void EndFullBlock(size_t pos);
    void Compact();
    void EndBlock(bool final);

    std::unique_ptr<State> state_;
};

}  // namespace vellum
