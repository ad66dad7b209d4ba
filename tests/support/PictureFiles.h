#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// With QMX_KEEP_PICTURES naming a folder, copies the pictures there for a
// person to look at (tests call it when they end).
inline void keepPicturesIfAsked(const std::vector<std::string>& paths) {
  const char* keep = std::getenv("QMX_KEEP_PICTURES");
  if (!keep || !*keep) return;
  std::error_code ec;
  for (const std::string& p : paths)
    std::filesystem::copy_file(p, std::filesystem::path(keep) / std::filesystem::path(p).filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
}
