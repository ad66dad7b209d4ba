// The TGA decoder of image files.
#include <cstddef>
#include <cstdint>

#include "engine/MemoryImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryImageFile::Decoded image;
  MemoryImageFile::Failure failure;
  // A reported success must give exactly width times height pixels; any other count traps so the
  // input is kept.
  if (MemoryImageFile::decode(MemoryImageFile::FORMAT_TGA, data, size, image, failure) &&
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    __builtin_trap();
  return 0;
}
