#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/MemoryFile.h"

// A data file parsed as simple ini text: "[section]" lines and "key=value" lines,
// stored under "section.key". Keys are case-sensitive, the later of two equal keys
// wins, white space around '=' belongs to key and value, and there is no comment
// syntax. Any bytes parse; the getters have no defaults (a missing key is fatal).
class MemoryIniFile : public MemoryFile {
 public:
  explicit MemoryIniFile(const std::string& name);
  MemoryIniFile(FileManager& files, const std::string& name);
  MemoryIniFile(const uint8_t* bytes, uint32_t length);
  ~MemoryIniFile() override = default;

  static std::string makeKey(const std::string& section, const std::string& key);
  bool hasKey(const std::string& section, const std::string& key) const;
  const std::string& getString(const std::string& section, const std::string& key) const;
  // The value read as a decimal number and truncated toward zero (0 when it does
  // not begin with a number; clamped to the 32-bit range).
  int32_t getInt(const std::string& section, const std::string& key) const;
  // True exactly when the value begins with a capital 'Y'.
  bool getBool(const std::string& section, const std::string& key) const;

  uint32_t sectionCount = 0;
  std::unordered_map<std::string, std::string> values;

 private:
  void parse();
};
