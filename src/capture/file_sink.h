#pragma once
// A file written piece by piece as an encoder or a writer hands the pieces over.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "capture/byte_sink.h"

namespace vellum {

class FileSink : public ByteSink {
  public:
    explicit FileSink(HANDLE file) : file_(file) {}

    // All of the piece, in writes that WriteFile can take.
    bool Put(const uint8_t* data, size_t size) override {
        while (size != 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
            DWORD put = 0;
            if (!WriteFile(file_, data, chunk, &put, nullptr) || put != chunk)
                return false;
            data += chunk;
            size -= chunk;
        }
        return true;
    }

  private:
    HANDLE file_;
};

}  // namespace vellum
