#pragma once
// Where an encoder puts its file, piece after piece: into memory, or straight into the file, so
// that a large file is never held whole beside the picture.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace vellum {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be taken; the encoder then stops.
    virtual bool Put(const uint8_t* data, size_t size) = 0;
    // The whole file's length, told before its first byte where the encoder knows it.
    virtual void Expect(uint64_t /*bytes*/) {}
};

// Appends to a vector; false when memory runs out.
class VectorSink : public ByteSink {
  public:
    explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}
    bool Put(const uint8_t* data, size_t size) override {
        try {
            out_.insert(out_.end(), data, data + size);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    void Expect(uint64_t bytes) override {
        try {
            if (bytes <= SIZE_MAX - out_.size())
                out_.reserve(out_.size() + static_cast<size_t>(bytes));
        } catch (const std::exception&) {
            // the inserts will grow it, or fail
        }
    }

  private:
    std::vector<uint8_t>& out_;
};

}  // namespace vellum
