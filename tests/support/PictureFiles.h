#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/MemoryImageFile.h"
#include "support/TempDir.h"

// A picture file (screenshot) decoded by its extension; a file that does not
// decode fails the test with the reason and gives an empty picture.
inline MemoryImageFile::Decoded decodePictureFile(const std::string& path) {
  std::string bytes = readWholeFile(path);
  MemoryImageFile::Decoded out;
  MemoryImageFile::Failure failure;
  EXPECT_TRUE(MemoryImageFile::decode(MemoryImageFile::formatOf(path), reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size(), out, failure))
      << path << ": " << failure.message;
  return out;
}
