#pragma once
#include <cstddef>
#include <string>

// INI text with the semantics of the platform's private-profile functions:
// "[section]" lines open a section; "key=value" lines inside it hold values.
// Section and key names compare case-insensitively (ASCII letters only); the
// first matching section and, in it, the first matching key win; names and
// values are trimmed of blanks. Any other line is kept but means nothing.
// Writing a key changes only that key's line (or adds one) and keeps every
// other byte of the text, including foreign lines and their order.
class PrivateProfile {
 public:
  PrivateProfile() = default;
  explicit PrivateProfile(std::string text) : content(std::move(text)) {}

  // Reads a whole file. A missing file gives an empty profile and true; a file
  // that exists but cannot be read (whole) gives false, with the reason in
  // `reason` when one is given.
  bool load(const std::string& path, std::string* reason = nullptr);
  // Writes the text to `path` through a temporary file renamed over it; the
  // reason of a failure goes to `reason` when one is given.
  bool save(const std::string& path, std::string* reason = nullptr) const;

  // The value of `key` in `section`; false when there is no such key.
  bool find(const std::string& section, const std::string& key, std::string& value) const;
  // Sets `key` in `section` to `value`: the key's first line is rewritten as
  // "key=value", a missing key is added after the section's last line that is
  // not blank, and a missing section is appended with the key.
  void set(const std::string& section, const std::string& key, const std::string& value);

  const std::string& text() const { return content; }

  // The file-based operations, one file access each and no caching.
  // GetPrivateProfileString: true with `value` when the key exists.
  static bool readString(const std::string& path, const std::string& section, const std::string& key,
                         std::string& value);
  // WritePrivateProfileString: false when the file could not be read or written
  // (the reason in `reason` when one is given). A file that cannot be read is
  // never written over. A file whose text does not change is not rewritten.
  static bool writeString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& value, std::string* reason = nullptr);

  // Files larger than this are not read (a settings file is a few hundred bytes).
  static constexpr size_t MAX_FILE_SIZE = 4 * 1024 * 1024;

 private:
  // One line of the text: where it starts, where its content ends (before CR
  // LF) and where the next line begins.
  struct Line {
    size_t begin, contentEnd, next;
  };
  bool nextLine(size_t pos, Line& line) const;
  // Where a key is, or where it would be added: the first section of the name
  // and its first key of the name (trimmed key and value, end of the line's
  // content), else the position after the section's last line that is not blank.
  struct Location {
    bool sectionFound = false, keyFound = false;
    size_t keyBegin = 0, keyEnd = 0, valueBegin = 0, valueEnd = 0, lineEnd = 0;
    size_t insertAt = 0;
  };
  Location locate(const std::string& section, const std::string& key) const;
  std::string lineBreak() const;

  std::string content;
};
