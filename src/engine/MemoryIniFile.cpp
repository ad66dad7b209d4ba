/*
 * Parses the loaded bytes once, in each constructor, into a map from "section.key" to value, and
 * answers lookups by rebuilding that same joined key through makeKey. Lines end at '\n'. Each line
 * is trimmed of white space; a line with an '=' stores a value under the current section, and any
 * other non-blank line becomes the current section. getString is the single lookup, and getInt and
 * getBool read through it, so a missing key is a KEZ_ERROR for all three.
 */
#include "engine/MemoryIniFile.h"

#include <cmath>
#include <cstring>

#include "engine/Kez.h"

MemoryIniFile::MemoryIniFile(const std::string& name) : MemoryFile(name) { parse(); }

MemoryIniFile::MemoryIniFile(FileManager& files, const std::string& name) : MemoryFile(files, name) { parse(); }

MemoryIniFile::MemoryIniFile(const uint8_t* bytes, uint32_t length) : MemoryFile(bytes, length) { parse(); }

namespace {
bool isIniSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

void MemoryIniFile::parse() {
  // Keys that come before any section line are stored under the empty section, as ".key".
  sectionCount = 0;
  std::string section;
  const uint8_t* p = pData;
  const uint8_t* end = pData + size;
  while (p < end) {
    const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(p, '\n', size_t(end - p)));
    const uint8_t* next = lf ? lf + 1 : end;
    const uint8_t* b = p;
    const uint8_t* e = next;
    p = next;
    while (b < e && isIniSpace(*b)) b++;
    while (e > b && isIniSpace(e[-1])) e--;
    // Blank or all-white lines are skipped and do not count as sections.
    if (b == e) continue;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c", and a line
    // beginning with '=' has an empty key.
    const uint8_t* eq = static_cast<const uint8_t*>(std::memchr(b, '=', size_t(e - b)));
    if (!eq) {
      // A section line: the text between its first and last character. A line of
      // one character names the empty section.
      size_t length = size_t(e - b);
      // The brackets are not checked, only dropped: "[main]" gives "main", and "xabcx" gives
      // "abc".
      section = length >= 2 ? std::string(reinterpret_cast<const char*>(b) + 1, length - 2) : std::string();
      sectionCount++;
    } else {
      std::string key(reinterpret_cast<const char*>(b), size_t(eq - b));
      // Assignment overwrites, so a repeated key keeps its last value.
      values[makeKey(section, key)] = std::string(reinterpret_cast<const char*>(eq) + 1, size_t(e - eq - 1));
    }
  }
}

// For example, section "main" and key "speed" give "main.speed"; the reserve counts one byte for
// the dot.
std::string MemoryIniFile::makeKey(const std::string& section, const std::string& key) {
  std::string joined;
  joined.reserve(section.size() + key.size() + 1);
  joined.append(section).append(1, '.').append(key);
  return joined;
}

bool MemoryIniFile::hasKey(const std::string& section, const std::string& key) const {
  return values.count(makeKey(section, key)) != 0;
}

const std::string& MemoryIniFile::getString(const std::string& section, const std::string& key) const {
  auto it = values.find(makeKey(section, key));
  if (it == values.end())
    KEZ_ERROR(Kez::format("Key '%s' could not be found in section '%s'.", key.c_str(), section.c_str()));
  return it->second;
}

int32_t MemoryIniFile::getInt(const std::string& section, const std::string& key) const {
  // Truncation goes toward zero: "12.9" gives 12 and "-3.7" gives -3.
  double v = std::trunc(Kez::parseDouble(getString(section, key)));
  // Out-of-range values are clamped; converting them unchecked is undefined.
  if (std::isnan(v)) return 0;
  // For example, "3e9" gives INT32_MAX, and "-5e9" gives INT32_MIN on the next line.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

bool MemoryIniFile::getBool(const std::string& section, const std::string& key) const {
  const std::string& v = getString(section, key);
  // The empty test keeps an empty value false; "yes" is false too, because only a capital 'Y'
  // counts.
  return !v.empty() && v[0] == 'Y';
}
