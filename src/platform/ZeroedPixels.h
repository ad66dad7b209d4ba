#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// A device texture's pixel memory, which reads as zeros until written.
// calloc hands out large blocks as fresh pages that are zero already, so a
// texture whose image is copied in right after is not written twice (filling
// every sheet first was much of the cost of loading them).
class ZeroedPixels {
 public:
  explicit ZeroedPixels(size_t bytes) : bytes_(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
};
