/*
 * Each read fetches the key's raw string, parses and range-checks it, and falls back to the
 * default with a note on failure. It then writes the chosen value back through the matching write
 * method, which formats it for writeText. Notes reach the logger when the engine has one, else the
 * notes list.
 */
#include "engine/SettingsSection.h"

#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "platform/CLocaleNumbers.h"
#include "platform/PrivateProfile.h"

SettingsSection::SettingsSection(std::string section) : SettingsSection(std::move(section), getConfigFilePath()) {}

SettingsSection::SettingsSection(std::string section, std::string path)
    : section(std::move(section)), path(std::move(path)) {}

bool SettingsSection::readRaw(const char* key, std::string& value) const {
  if (!PrivateProfile::readString(path, section, key, value)) return false;
  // Keeps at most 255 characters, matching a 256-byte buffer with its terminator.
  if (value.size() >= TEXT_BUFFER_SIZE) value.resize(TEXT_BUFFER_SIZE - 1);
  return true;
}

void SettingsSection::note(const std::string& text) {
  if (kez && kez->logger)
    kez->logger->log("%s(): %s", logMethod.c_str(), text.c_str());
  else
    notes.push_back(text);
}

std::string SettingsSection::readText(const char* key, const std::string& defaultValue) {
  std::string value;
  // A missing key and an empty one both take the default, and the value is written back even when
  // it came from the file.
  if (!readRaw(key, value) || value.empty()) value = defaultValue;
  writeText(key, value);
  return value;
}

int32_t SettingsSection::readInt(const char* key, int32_t defaultValue) {
  return readInt(key, defaultValue, INT32_MIN, INT32_MAX);
}

int32_t SettingsSection::readInt(const char* key, int32_t defaultValue, int32_t min, int32_t max) {
  std::string text;
  int32_t value = defaultValue;
  if (readRaw(key, text) && !text.empty()) {
    // For example, with range 0..255 the text "abc" fails to parse and "300" parses but is out of
    // range; both give the default and a note.
    if (!CLocaleNumbers::parseInt(text.c_str(), value)) {
      note(Kez::format("Setting %s.%s: '%s' is not a number; using %d.", section.c_str(), key, text.c_str(),
                       defaultValue));
      value = defaultValue;
    } else if (value < min || value > max) {
      note(Kez::format("Setting %s.%s: %d is outside %d..%d; using %d.", section.c_str(), key, value, min, max,
                       defaultValue));
      value = defaultValue;
    }
  }
  // Runs even when the key was absent, so a first read adds the key to the file.
  writeInt(key, value);
  return value;
}

double SettingsSection::readDouble(const char* key, double defaultValue) {
  return readDouble(key, defaultValue, -HUGE_VAL, HUGE_VAL);
}

double SettingsSection::readDouble(const char* key, double defaultValue, double min, double max) {
  std::string text;
  double value = defaultValue;
  if (readRaw(key, text) && !text.empty()) {
    if (!CLocaleNumbers::parseDouble(text.c_str(), value)) {
      note(Kez::format("Setting %s.%s: '%s' is not a number; using %.8lf.", section.c_str(), key, text.c_str(),
                       defaultValue));
      value = defaultValue;
    } else if (!(value >= min && value <= max) || std::isnan(value)) {
      note(Kez::format("Setting %s.%s: '%s' is outside %g..%g; using %.8lf.", section.c_str(), key, text.c_str(), min,
                       max, defaultValue));
      value = defaultValue;
    }
  }
  writeDouble(key, value);
  return value;
}

bool SettingsSection::readBool(const char* key, bool defaultValue) {
  std::string text;
  bool value = defaultValue;
  // Only a leading capital 'Y' is true: "Yes" and "Y" give true, "yes" and "No" give false.
  if (readRaw(key, text) && !text.empty()) value = text[0] == 'Y';
  writeBool(key, value);
  return value;
}

void SettingsSection::writeText(const char* key, const std::string& value) {
  std::string reason;
  // Passes on the reason the write gives, so the report says why.
  if (!PrivateProfile::writeString(path, section, key, value, &reason))
    reportFailedSave("SettingsSection::writeText", path, reason);
}

void SettingsSection::writeInt(const char* key, int32_t value) { writeText(key, CLocaleNumbers::format("%d", value)); }

void SettingsSection::writeDouble(const char* key, double value) {
  writeText(key, CLocaleNumbers::format("%.8lf", value));
}

void SettingsSection::writeBool(const char* key, bool value) { writeText(key, value ? "Yes" : "No"); }
