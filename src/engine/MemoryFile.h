#pragma once
#include <cstdint>
#include <string>

class FileManager;

// A data file read whole into memory through the file manager (from the archive
// or the disk, as its flags decide). `pData` holds exactly `size` bytes, with no
// terminator added. A missing or unreadable file is fatal.
class MemoryFile {
 public:
  // Reads through the engine's file manager.
  explicit MemoryFile(const std::string& name);
  // Reads through the given file manager.
  MemoryFile(FileManager& files, const std::string& name);
  // Takes a copy of bytes already in memory (tests, tools, fuzzing).
  MemoryFile(const uint8_t* bytes, uint32_t length);
  virtual ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  uint8_t* pData = nullptr;
  uint32_t size = 0;

 private:
  void read(FileManager& files, const std::string& name);
};
