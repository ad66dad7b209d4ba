#include "engine/MemoryFile.h"

#include <cstring>

#include "engine/FileManager.h"
#include "engine/Kez.h"

MemoryFile::MemoryFile(const std::string& name) {
  KEZ_ASSERT(kez && kez->fileManager);
  read(*kez->fileManager, name);
}

MemoryFile::MemoryFile(FileManager& files, const std::string& name) { read(files, name); }

MemoryFile::MemoryFile(const uint8_t* bytes, uint32_t length) {
  pData = new uint8_t[length ? length : 1];
  size = length;
  if (length) std::memcpy(pData, bytes, length);
}

MemoryFile::~MemoryFile() { delete[] pData; }

void MemoryFile::read(FileManager& files, const std::string& name) {
  uint32_t length = 0;
  std::unique_ptr<PlatformFile> file = files.open(name, &length);
  pData = new uint8_t[length ? length : 1];
  size = length;
  // A file or archive that shrank since it was opened or indexed must not pass
  // for a complete one.
  if (file->read(pData, length) != length)
    KEZ_ERROR(Kez::format("File '%s' could not be read completely (%u bytes expected).", name.c_str(), length));
}
