/*
 * Finds data files by name, either in a loaded archive directory or on disk, and also writes
 * archives and checksummed compressed records. useWad reads an archive's count and directory into
 * `directory`, keyed by entry name. open then sends each read to openWad, which seeks into the
 * archive, or to openDisk, according to bUseWad and bForceDisk. In creation mode openDisk instead
 * records each file it opens under the current wadName, and the destructor turns those records
 * into archives through saveAllSubWads and writeArchiveFrom, which the static writeArchive also
 * uses. The checksummed functions stand apart: a 64-byte header followed by a zlib body checked
 * with a keyed MD5 digest.
 */
#include "engine/FileManager.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <zlib.h>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/MD5Digest.h"
#include "engine/MemoryFile.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(FileManager, "FileManager", FileManager);

namespace {

// Assembles a little-endian 32-bit value: bytes 01 02 00 00 give 0x0201 = 513. Building it byte by
// byte gives the same result on any host byte order and needs no alignment.
uint32_t readLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The inverse of readLE32, lowest byte first: 513 is stored as 01 02 00 00.
void writeLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Logs under a fixed method name, for lines that several helpers write on
// behalf of one public operation.
void logAs(const char* method, const std::string& text) {
  // Writes nothing when no logger exists, so the archive writer can run from tools or during early
  // start-up.
  if (Logger* log = kezLogger()) log->log("%s(): %s", method, text.c_str());
}

}  // namespace

FileManager::FileManager(bool createWad, bool readArchives) {
  KEZ_LOG("Starting...");
  // Both flags are kept as 0 or 1 in uint8_t fields, which open, fileExists, useWad and the
  // destructor test.
  bUseWad = readArchives ? 1 : 0;
  bCreateWad = createWad ? 1 : 0;
  // Creation mode requires that archives are not read; combining the two is a fatal assertion.
  if (bCreateWad) KEZ_ASSERT(!bUseWad);
  KEZ_LOG("Started.");
}

FileManager::~FileManager() {
  // In creation mode the recorded entries are written out as archives here, which empties
  // directory before the clear.
  if (bCreateWad) saveAllSubWads();
  directory.clear();
}

// The size of the count plus the directory: 2 entries need 4 + 2 * 88 = 180 bytes. It is computed
// in 64 bits so a large count cannot overflow. A negative count gives 0, which callers treat as no
// directory.
uint64_t FileManager::wadDirectoryLength(int32_t count) {
  if (count < 0) return 0;
  return 4 + uint64_t(ENTRY_SIZE) * uint64_t(count);
}

bool FileManager::parseWadDirectory(const std::string& archiveName, const uint8_t* data, size_t dataLength,
                                    uint64_t fileLength, std::vector<WadEntry>& entries, std::string& error) {
  entries.clear();
  const char* archive = archiveName.c_str();
  // Both lengths are checked: dataLength guards the reads from the buffer, and fileLength guards
  // what the entries claim about the file.
  if (dataLength < 4 || fileLength < 4) {
    error = Kez::format("Archive '%s' is damaged: it is too short to hold its entry count.", archive);
    return false;
  }
  // The count is read as signed, so a value with the top bit set is reported as negative rather
  // than as a huge directory.
  int32_t count = int32_t(readLE32(data));
  if (count < 0) {
    error = Kez::format("Archive '%s' is damaged: its entry count %d is negative.", archive, count);
    return false;
  }
  uint64_t needed = wadDirectoryLength(count);
  // Example: a count of 3 needs 268 bytes, so a 200-byte file, or a buffer holding only the count,
  // fails here before any entry is read.
  if (needed > fileLength || needed > dataLength) {
    error = Kez::format("Archive '%s' is damaged: a directory of %d entries needs %llu bytes, the file has %llu.",
                        archive, count, (unsigned long long)needed, (unsigned long long)fileLength);
    return false;
  }
  entries.reserve(size_t(count));
  for (int32_t i = 0; i < count; i++) {
    const uint8_t* e = data + 4 + size_t(i) * ENTRY_SIZE;
    char field[NAME_FIELD_SIZE];
    std::memcpy(field, e, NAME_FIELD_SIZE);
    // A top bit on the first byte is the only mark of a scrambled field. In that case all 80 bytes
    // are XORed with 0xCC, so the name, its NUL and the filler behind it are restored together.
    if (uint8_t(field[0]) & 0x80)
      for (char& c : field) c = char(uint8_t(c) ^ 0xCC);
    WadEntry entry;
    // The name ends at the first NUL; a field without one gives an 80-byte name.
    entry.name.assign(field, strnlen(field, NAME_FIELD_SIZE));
    entry.path = archiveName;
    entry.offset = readLE32(e + NAME_FIELD_SIZE);
    entry.size = readLE32(e + NAME_FIELD_SIZE + 4);
    // The sum is taken in 64 bits so that a large offset plus a size cannot wrap around and pass
    // the check.
    if (uint64_t(entry.offset) + entry.size > fileLength) {
      error = Kez::format("Archive '%s' is damaged: entry '%s' (offset %u, %u bytes) lies past its end (%llu bytes).",
                          archive, entry.name.c_str(), entry.offset, entry.size, (unsigned long long)fileLength);
      // A failure leaves entries empty, so a caller never sees part of a directory.
      entries.clear();
      return false;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

void FileManager::useWad(const std::string& name) {
  // wadName is set even when archives are not read, because creation mode uses it as the archive
  // path for the entries openDisk records.
  wadName = name;
  if (bCreateWad) return;
  if (!bUseWad) return;
  if (directory.count(name)) return;

  // The archive's own name goes in as a marker entry first, so a later call for the same archive
  // returns at the count check above. The marker also makes isInWad true for the archive name.
  auto marker = std::make_unique<WadEntry>();
  marker->name = name;
  marker->path = name;
  directory[name] = std::move(marker);

  // In this branch bCreateWad is zero, so openDisk records nothing; a missing archive file is
  // fatal inside openDisk.
  std::unique_ptr<PlatformFile> file = openDisk(name);
  int64_t fileLength = file->length();
  uint8_t countBytes[4] = {0, 0, 0, 0};
  // Only the 4 count bytes are read first. If fewer than 4 arrive, head stays short and the parser
  // reports the archive as too short.
  size_t got = file->read(countBytes, 4);
  std::vector<uint8_t> head(countBytes, countBytes + got);
  if (got == 4) {
    // A negative count gives 0 and a zero count gives 4. Neither passes the test below, so only
    // the count bytes reach the parser.
    uint64_t needed = wadDirectoryLength(int32_t(readLE32(countBytes)));
    // Only read a directory that fits in the file; the parser reports the rest.
    if (needed > 4 && fileLength >= 0 && needed <= uint64_t(fileLength)) {
      head.resize(size_t(needed));
      // A short read shrinks head to what actually arrived, and the parser then reports that the
      // directory needs more bytes than are present.
      head.resize(4 + file->read(head.data() + 4, size_t(needed - 4)));
    }
  }
  if (file->errorNumber() != 0)
    KEZ_ERROR(Kez::format("Archive '%s' could not be read: %s", name.c_str(), file->errorText().c_str()));
  file.reset();

  std::vector<WadEntry> entries;
  std::string error;
  // A negative file length is passed as 0, so the parser rejects the archive as too short.
  if (!parseWadDirectory(name, head.data(), head.size(), fileLength < 0 ? 0 : uint64_t(fileLength), entries, error))
    KEZ_ERROR(error);
  for (WadEntry& entry : entries) {
    if (kez && !kez->debugOff)
      KEZ_LOG("%s WAD contents: %s (%d bytes)", name.c_str(), entry.name.c_str(), int(entry.size));
    std::string key = entry.name;
    // Entries share the map with the markers, and a later entry whose name is already present
    // replaces the earlier one.
    directory[key] = std::make_unique<WadEntry>(std::move(entry));
  }
}

std::unique_ptr<PlatformFile> FileManager::open(const std::string& name, uint32_t* size) {
  // bForceDisk sends reads to disk even while archives are in use.
  if (bUseWad && !bForceDisk) return openWad(name, size);
  return openDisk(name, size);
}

// A missing or unopenable file is fatal, and so is a length outside 0..UINT32_MAX, so every
// returned file has a 32-bit size.
std::unique_ptr<PlatformFile> FileManager::openDisk(const std::string& name, uint32_t* size) {
  verifyFileDisk(name);
  auto file = std::make_unique<PlatformFile>();
  if (!file->open(name, PlatformFile::READ))
    KEZ_ERROR(Kez::format("File '%s' could not be opened: %.1024s", name.c_str(), file->errorText().c_str()));
  int64_t length = file->length();
  if (length < 0 || length > int64_t(UINT32_MAX))
    KEZ_ERROR(Kez::format("File '%s' is too large or its size cannot be read.", name.c_str()));
  if (size) *size = uint32_t(length);
  // Creation mode records only the first opening of each name, under the current wadName and with
  // offset 0; the writer computes the real offsets itself. bForceDisk suppresses recording, so
  // saveSubWad's own reads add no entries.
  if (bCreateWad && !bForceDisk) {
    if (!directory.count(name)) {
      auto entry = std::make_unique<WadEntry>();
      entry->name = name;
      entry->path = wadName;
      entry->size = uint32_t(length);
      directory[name] = std::move(entry);
    } else {
      KEZ_LOG("Skipping already existing file '%s' in wad creation.", name.c_str());
    }
  }
  return file;
}

std::unique_ptr<PlatformFile> FileManager::openWad(const std::string& name, uint32_t* size) {
  // verifyFileWad makes a missing name fatal, so the lookup below never yields null.
  verifyFileWad(name);
  const WadEntry* entry = lookupWadEntry(name);
  // The archive file is opened anew for each entry. No size pointer is passed, so the caller gets
  // the entry's size rather than the whole archive's.
  std::unique_ptr<PlatformFile> file = openDisk(entry->path);
  if (size) *size = entry->size;
  // The returned file starts at the entry's body but is not limited to it; the caller has to stop
  // after size bytes.
  if (!file->seek(entry->offset))
    KEZ_ERROR(Kez::format("File '%s' could not be found in archive '%s'.", name.c_str(), entry->path.c_str()));
  return file;
}

bool FileManager::fileExists(const std::string& name) const {
  // In archive mode only the directory is consulted, never the disk.
  if (bUseWad && !bForceDisk) return isInWad(name);
  return fileExistsOnDisk(name);
}

bool FileManager::isInWad(const std::string& name) const { return directory.count(name) != 0; }

const WadEntry* FileManager::lookupWadEntry(const std::string& name) const {
  auto it = directory.find(name);
  return it == directory.end() ? nullptr : it->second.get();
}

void FileManager::verifyFileDisk(const std::string& name) const {
  if (!fileExistsOnDisk(name)) KEZ_ERROR("File '" + name + "' does not exist.");
}

void FileManager::verifyFileWad(const std::string& name) const {
  if (!isInWad(name)) KEZ_ERROR("File '" + name + "' does not exist.");
}

bool FileManager::fileExistsOnDisk(const std::string& path) {
  struct stat st;
  // An empty path gives false without calling stat, and any stat failure, including denied search
  // permission, also reads as absent.
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The limit of 79 bytes leaves room for the NUL in the 80-byte field. A first byte below 0x80
// gains the top bit after XOR with 0xCC, which is how readers recognise the scrambled form; an
// empty name stores NUL, which becomes 0xCC.
bool FileManager::canStoreName(const std::string& name) {
  return name.size() <= MAX_NAME_LENGTH && name.find('\0') == std::string::npos &&
         (name.empty() || uint8_t(name[0]) < 0x80);
}

void FileManager::writeArchiveFrom(const std::string& archivePath, const std::vector<std::string>& names,
                                   const BodySource& bodies) {
  const uint32_t n = uint32_t(names.size());
  // The directory length must fit in 32 bits; beyond that, no body offset could be stored.
  if (wadDirectoryLength(int32_t(n)) > UINT32_MAX)
    KEZ_ERROR(Kez::format("Archive '%s' cannot hold %u entries.", archivePath.c_str(), n));
  for (const std::string& name : names)
    if (!canStoreName(name))
      KEZ_ERROR(Kez::format("Name '%s' cannot be stored in an archive entry (at most %u bytes, no NUL, "
                            "first byte below 0x80).",
                            name.c_str(), unsigned(MAX_NAME_LENGTH)));

  // The directory: count, then each name field over random filler, scrambled.
  std::vector<uint8_t> head(size_t(wadDirectoryLength(int32_t(n))), 0);
  writeLE32(head.data(), n);
  for (uint32_t i = 0; i < n; i++) {
    uint8_t* field = head.data() + 4 + size_t(i) * ENTRY_SIZE;
    // Filler is taken modulo 255, so each byte lies in 0..254. It only fills the part of the field
    // behind the name's NUL, which readers ignore.
    for (uint32_t k = 0; k < NAME_FIELD_SIZE; k++) field[k] = uint8_t(kezRand() % 255);
    // Copies the name with its NUL; canStoreName keeps this within the 80-byte field.
    std::memcpy(field, names[i].c_str(), names[i].size() + 1);
    // Scrambling the whole field, filler included, sets the first byte's top bit, as shown for
    // canStoreName.
    for (uint32_t k = 0; k < NAME_FIELD_SIZE; k++) field[k] ^= 0xCC;
  }

  PlatformFile out;
  if (!out.open(archivePath, PlatformFile::WRITE))
    KEZ_ERROR(Kez::format("Archive '%s' could not be created: %s", archivePath.c_str(), out.errorText().c_str()));
  logAs("FileManager::saveSubWad", Kez::format("Writing: WAD %s (%d entries).", archivePath.c_str(), int(n)));
  // This first copy of the directory still has zero offsets and sizes; it only reserves the space
  // that the final copy overwrites.
  bool ok = out.write(head.data(), head.size());

  // The bodies back to back behind the directory. Offsets and sizes come from
  // the bytes actually written, so a file that changed since it was recorded
  // still gives a consistent archive; the directory is written last.
  uint64_t offset = head.size();
  std::vector<uint8_t> body;
  for (uint32_t i = 0; ok && i < n; i++) {
    body.clear();
    // A source that returns false ends the loop early; both sources in this file always return
    // true.
    if (!bodies(i, body)) break;
    logAs("FileManager::saveSubWad", Kez::format("Writing: %s (%d bytes).", names[i].c_str(), int(body.size())));
    // Example: behind a 180-byte directory, a 10-byte body sits at offset 180 and the next one at
    // 190. Any body ending past 4 GB is fatal, because offsets are 32-bit.
    if (offset + body.size() > UINT32_MAX)
      KEZ_ERROR(Kez::format("Archive '%s' would exceed 4 GB.", archivePath.c_str()));
    uint8_t* field = head.data() + 4 + size_t(i) * ENTRY_SIZE;
    writeLE32(field + NAME_FIELD_SIZE, uint32_t(offset));
    writeLE32(field + NAME_FIELD_SIZE + 4, uint32_t(body.size()));
    ok = out.write(body.data(), body.size());
    offset += body.size();
  }
  // The final directory overwrites the placeholder at position 0 after all bodies are written,
  // when every offset is known.
  ok = ok && out.seek(0) && out.write(head.data(), head.size());
  // finish runs even after a failed write, because it is evaluated before ok.
  ok = out.finish() && ok;
  if (!ok)
    KEZ_ERROR(Kez::format("Archive '%s' could not be written: %s", archivePath.c_str(), out.errorText().c_str()));
}

void FileManager::saveSubWad(const std::string& archivePath) {
  // The map yields its entries in no useful order; name order makes archives
  // reproducible.
  std::vector<std::string> names;
  // Picks only the entries recorded for this archive path; entries of other archives stay for
  // later calls.
  for (const auto& [key, entry] : directory)
    if (entry->path == archivePath) names.push_back(key);
  std::sort(names.begin(), names.end());
  // bForceDisk makes open use the disk and stops openDisk from recording the files read below. It
  // stays set afterwards.
  bForceDisk = 1;
  writeArchiveFrom(archivePath, names, [&](size_t i, std::vector<uint8_t>& body) {
    {
      // The inner scope destroys the MemoryFile before the entry is erased.
      MemoryFile file(*this, names[i]);
      body.assign(file.pData, file.pData + file.size);
    }
    // Erasing each written entry is what lets saveAllSubWads terminate.
    directory.erase(names[i]);
    return true;
  });
}

void FileManager::saveAllSubWads() {
  // Each pass writes the archive of whichever entry comes first, and saveSubWad removes every
  // entry with that path, so the map shrinks on every pass.
  while (!directory.empty()) {
    std::string path = directory.begin()->second->path;
    saveSubWad(path);
  }
}

void FileManager::writeArchive(const std::string& archivePath, const std::vector<ArchiveFile>& files) {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const ArchiveFile& f : files) names.push_back(f.name);
  writeArchiveFrom(archivePath, names, [&](size_t i, std::vector<uint8_t>& body) {
    // Bodies are copied from the caller's files. The names were collected in the same order, so
    // index i matches.
    body = files[i].bytes;
    return true;
  });
}

// ---- Checksummed compressed files ----

namespace {
// Header layout: application tag, then version text, then digest, with the compressed body
// starting at byte 64.
constexpr size_t TAG_SIZE = 32, VERSION_SIZE = 16, DIGEST_SIZE = 16;
constexpr size_t CHECKSUMMED_HEADER = TAG_SIZE + VERSION_SIZE + DIGEST_SIZE;  // 64
}  // namespace

uint32_t FileManager::hashString(const std::string& text) {
  // Multiplies by 33 and adds each char as a signed value, stopping at the first NUL, with
  // arithmetic wrapping modulo 2^32. Example: "ab" gives 97, then 97 * 33 + 98 = 3299. Bytes above
  // 0x7F add negative values.
  uint32_t h = 0;
  for (char c : text) {
    if (c == '\0') break;
    h = h * 33u + uint32_t(int32_t(int8_t(c)));
  }
  return h;
}

bool FileManager::saveChecksummedFile(const std::string& folder, const std::string& name, const std::string& keyText,
                                      const void* record, uint32_t recordSize, std::string* reason) {
  // The key mixes the file name with keyText, so a record copied under another name fails the
  // digest check.
  return saveChecksummedData(folder + "/" + name, hashString(name + keyText), record, recordSize, reason);
}

bool FileManager::loadChecksummedFile(const std::string& folder, const std::string& name, const std::string& keyText,
                                      void* record, uint32_t recordSize) {
  return loadChecksummedData(folder + "/" + name, hashString(name + keyText), record, recordSize);
}

bool FileManager::saveChecksummedData(const std::string& path, uint32_t key, const void* record, uint32_t recordSize,
                                      std::string* reason) {
  // An empty record writes nothing and reports success; loading likewise returns true for it
  // without reading.
  if (recordSize == 0) return true;
  // compressBound gives the worst-case compressed size, and compress lowers bodyLength to the
  // actual size.
  uLongf bodyLength = compressBound(recordSize);
  std::vector<uint8_t> file(CHECKSUMMED_HEADER + bodyLength, 0);
  uint8_t* body = file.data() + CHECKSUMMED_HEADER;
  if (compress(body, &bodyLength, static_cast<const Bytef*>(record), recordSize) != Z_OK) {
    if (reason) *reason = "the record could not be compressed";
    return false;
  }
  // Trims the buffer to the real body length. The vector was zero-filled and strncpy copies at
  // most 31 and 15 bytes, so the tag and version fields each keep at least one trailing NUL.
  file.resize(CHECKSUMMED_HEADER + bodyLength);
  std::strncpy(reinterpret_cast<char*>(file.data()), getAppName(), TAG_SIZE - 1);
  std::strncpy(reinterpret_cast<char*>(file.data()) + TAG_SIZE, Kez::VERSION, VERSION_SIZE - 1);
  // The digest covers only the compressed body, keyed by key; loading never checks the tag and
  // version.
  MD5Digest::md5KeyedDigest(file.data() + TAG_SIZE + VERSION_SIZE, key, file.data() + CHECKSUMMED_HEADER, bodyLength);
  return PlatformFile::writeWholeFileAtomically(path, file.data(), file.size(), reason);
}

bool FileManager::loadChecksummedData(const std::string& path, uint32_t key, void* record, uint32_t recordSize) {
  if (recordSize == 0) return true;
  PlatformFile in;
  if (!in.open(path, PlatformFile::READ)) return false;
  int64_t length = in.length();
  // A body longer than zlib's bound for the record cannot inflate to it.
  if (length <= int64_t(CHECKSUMMED_HEADER) || uint64_t(length) > CHECKSUMMED_HEADER + compressBound(recordSize))
    return false;
  // The whole file is read at once, and a short read counts as a failure, leaving record
  // untouched.
  std::vector<uint8_t> file(static_cast<size_t>(length));
  if (in.read(file.data(), file.size()) != file.size()) return false;
  return decodeChecksummedData(file.data(), file.size(), key, record, recordSize);
}

bool FileManager::decodeChecksummedData(const uint8_t* file, size_t fileLength, uint32_t key, void* record,
                                        uint32_t recordSize) {
  if (recordSize == 0) return true;
  // At least one body byte must follow the 64-byte header.
  if (fileLength <= CHECKSUMMED_HEADER) return false;
  const uint8_t* stored = file + TAG_SIZE + VERSION_SIZE;
  const uint8_t* body = file + CHECKSUMMED_HEADER;
  size_t bodyLength = fileLength - CHECKSUMMED_HEADER;
  uint8_t digest[DIGEST_SIZE];
  MD5Digest::md5KeyedDigest(digest, key, body, bodyLength);
  // The digest is checked before inflating, so a damaged or foreign file is rejected without zlib
  // ever running on it.
  if (std::memcmp(digest, stored, DIGEST_SIZE) != 0) return false;
  // Inflating into a separate buffer keeps record untouched when decompression fails.
  std::vector<uint8_t> inflated(recordSize);
  uLongf inflatedLength = recordSize;
  // uncompress fails when the data would inflate to more than recordSize bytes.
  if (uncompress(inflated.data(), &inflatedLength, body, uLong(bodyLength)) != Z_OK) return false;
  // A shorter result is rejected too, so only a record of exactly the expected size is copied out.
  if (inflatedLength != recordSize) return false;
  std::memcpy(record, inflated.data(), recordSize);
  return true;
}
