#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ClassInfo.h"
#include "platform/PlatformFile.h"

// One directory entry of a data archive held in memory.
struct WadEntry {
  std::string name;   // the entry's name and its key in the directory
  std::string path;   // the archive file that holds the body, as given to useWad
  uint32_t offset = 0;  // absolute position of the body in the archive file
  uint32_t size = 0;    // body length in bytes
};

// The one door through which data files are read by name: from the data archive
// while one is in use, else from the disk. It can also write archives (creation
// mode, or `writeArchive` for tools), and carries the checksummed compressed file
// functions used for the player's files.
//
// Archive format (little-endian): i32 count; count directory entries of 88 bytes
// (80-byte name field, u32 absolute offset, u32 size); then the bodies. A name
// field whose first byte has the top bit set is scrambled: all 80 bytes XOR 0xCC.
// Writers always scramble; readers take both forms.
class FileManager : public RuntimeObject {
  KEZ_DECLARE_CLASS(FileManager)

 public:
  static constexpr uint32_t ENTRY_SIZE = 88;
  static constexpr uint32_t NAME_FIELD_SIZE = 80;
  // Longest name a directory entry holds (the field keeps a terminating NUL).
  static constexpr size_t MAX_NAME_LENGTH = NAME_FIELD_SIZE - 1;

  // Normal play: archives are read (`bUseWad`), nothing is recorded. With
  // `createWad` the file manager records every file opened from disk and writes
  // the recorded archives when destroyed; that mode cannot be combined with
  // reading archives.
  explicit FileManager(bool createWad = false, bool useWadArchives = true);
  virtual ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // Makes `name` the current archive and, when archives are read, loads its
  // directory once. A damaged archive (bad count, directory or body past the end),
  // or one that cannot be read, is a fatal error naming the archive.
  void useWad(const std::string& name);

  // Opens a data file and returns it positioned at its first byte; `size` (when
  // not null) gets its length. From the archive unless `bForceDisk` is set or
  // archives are not used. A missing file is fatal, and so is one that cannot
  // be opened or read (the message names it and gives the system's reason).
  std::unique_ptr<PlatformFile> open(const std::string& name, uint32_t* size = nullptr);
  std::unique_ptr<PlatformFile> openDisk(const std::string& name, uint32_t* size = nullptr);
  std::unique_ptr<PlatformFile> openWad(const std::string& name, uint32_t* size = nullptr);

  bool fileExists(const std::string& name) const;
  bool isInWad(const std::string& name) const;
  const WadEntry* lookupWadEntry(const std::string& name) const;
  void verifyFileDisk(const std::string& name) const;
  void verifyFileWad(const std::string& name) const;
  // True for any existing path, folders included.
  static bool fileExistsOnDisk(const std::string& path);

  // Creation mode: writes one archive from the entries recorded for `archivePath`
  // (reading each body from disk), or every recorded archive.
  void saveSubWad(const std::string& archivePath);
  void saveAllSubWads();

  // ---- Archive writer for tools (stable API) ----
  // One file to store: its name in the archive (at most MAX_NAME_LENGTH bytes,
  // relative path with forward slashes) and its bytes.
  struct ArchiveFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  // Writes an archive holding `files` in the given order, exactly as the game's
  // own writer does: count, directory (names scrambled over filler drawn from
  // kezRand, so call kezSrand first for identical output), bodies back to back behind
  // the directory. A name that is too long, or a file that cannot be written, is
  // a fatal error.
  static void writeArchive(const std::string& archivePath, const std::vector<ArchiveFile>& files);
  // Whether a name can be stored and read back: at most MAX_NAME_LENGTH bytes, no
  // NUL, and a first byte below 0x80 (a scrambled field must keep its top bit).
  static bool canStoreName(const std::string& name);

  // ---- Archive directory parsing (no side effects; used by useWad, tools, fuzzing) ----
  // Parses the count and directory at the start of `data` (which holds at least
  // the bytes of the count and directory, or the whole file) of an archive of
  // `fileLength` bytes. Entries are returned in file order. On a damaged archive
  // returns false with a message naming `archiveName`.
  static bool parseWadDirectory(const std::string& archiveName, const uint8_t* data, size_t dataLength,
                                uint64_t fileLength, std::vector<WadEntry>& entries, std::string& error);
  // Bytes of count and directory that `parseWadDirectory` needs, from the 4
  // count bytes; 0 when the count alone is bad.
  static uint64_t wadDirectoryLength(int32_t count);

  // ---- Checksummed compressed files (the player's files; never in the archive) ----
  // The record is compressed with zlib and signed with a keyed MD5 over the
  // compressed body; the key is hashString(name + keyText). Saving writes a
  // temporary file in the same folder and renames it over the old one; it returns
  // false (leaving the old file intact, the reason in `reason` when one is
  // given) on any failure. Loading returns false on any failure and then leaves
  // `record` untouched.
  static bool saveChecksummedFile(const std::string& folder, const std::string& name, const std::string& keyText,
                                  const void* record, uint32_t recordSize, std::string* reason = nullptr);
  static bool loadChecksummedFile(const std::string& folder, const std::string& name, const std::string& keyText,
                                  void* record, uint32_t recordSize);
  static bool saveChecksummedData(const std::string& path, uint32_t key, const void* record, uint32_t recordSize,
                                  std::string* reason = nullptr);
  static bool loadChecksummedData(const std::string& path, uint32_t key, void* record, uint32_t recordSize);
  // The same check on bytes already in memory (the whole file).
  static bool decodeChecksummedData(const uint8_t* file, size_t fileLength, uint32_t key, void* record,
                                    uint32_t recordSize);
  static uint32_t hashString(const std::string& text);

  uint8_t bForceDisk = 0;
  std::unordered_map<std::string, std::unique_ptr<WadEntry>> directory;
  std::string wadName;
  uint8_t bUseWad = 1;
  uint8_t bCreateWad = 0;

 private:
  using BodySource = std::function<bool(size_t index, std::vector<uint8_t>& body)>;
  static void writeArchiveFrom(const std::string& archivePath, const std::vector<std::string>& names,
                               const BodySource& bodies);
};
