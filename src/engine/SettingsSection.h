#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One class's section of the settings file, named by the class's registered
// name. Every key is read with a built-in default and written straight back,
// so after the first run the file holds every key with its current value:
//   text     read into a 256-byte buffer; a non-empty value replaces the default;
//   integer  written with "%d";
//   floating written with "%.8lf"; read like "%lf";
//   boolean  "Yes" or "No"; a non-empty value is true exactly when it starts
//            with a capital 'Y'.
// Numbers are read and written in the "C" locale. A value that is not a number,
// or lies outside the range a caller gives, falls back to the default (which is
// then written back) and is reported: logged at once when the engine has its
// logger, otherwise kept in `notes` for the caller to log (the engine, whose
// own settings are read before it has one, logs them under its banner).
// Nothing is cached: every read and write goes to the file. A write that
// fails (a full disk, a file that cannot be read and so is never written
// over) is reported as a failed save of the player's files, each one.
class SettingsSection {
 public:
  // The section `section` of the settings file (`getConfigFilePath`) or of `path`.
  explicit SettingsSection(std::string section);
  SettingsSection(std::string section, std::string path);

  std::string readText(const char* key, const std::string& defaultValue);
  int32_t readInt(const char* key, int32_t defaultValue);
  int32_t readInt(const char* key, int32_t defaultValue, int32_t min, int32_t max);
  double readDouble(const char* key, double defaultValue);
  // A value outside [min, max] (NaN and infinities included) takes the default.
  double readDouble(const char* key, double defaultValue, double min, double max);
  bool readBool(const char* key, bool defaultValue);

  void writeText(const char* key, const std::string& value);
  void writeInt(const char* key, int32_t value);
  void writeDouble(const char* key, double value);
  void writeBool(const char* key, bool value);

  const std::string& getSection() const { return section; }
  const std::string& getPath() const { return path; }

  // The longest text value kept (a 256-byte buffer with its terminator).
  static constexpr size_t TEXT_BUFFER_SIZE = 256;

  // Problems found while the log was not open yet, oldest first.
  std::vector<std::string> notes;
  // The method name that notes are logged under ("%s(): %s"); the reading
  // class sets its constructor's name so the line shows who read the key.
  std::string logMethod = "SettingsSection::read";

 private:
  bool readRaw(const char* key, std::string& value) const;
  void note(const std::string& text);

  std::string section;
  std::string path;
};
