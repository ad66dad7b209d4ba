// qmxpack: the data archive tool.
//   qmxpack list ARCHIVE           name, offset and size of every entry
//   qmxpack pack ARCHIVE FOLDER    every file below FOLDER, stored under its relative path
//   qmxpack unpack ARCHIVE FOLDER  every entry written below FOLDER
//   qmxpack --help                 this usage, on stdout
// A damaged archive, or a name that cannot be stored or unpacked safely, is
// reported on stderr with exit status 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "platform/PlatformFile.h"

namespace fs = std::filesystem;

namespace {

// The usage on `to`; `status` returned.
int usage(std::FILE* to = stderr, int status = 2) {
  std::fprintf(to,
               "usage: qmxpack list ARCHIVE\n"
               "       qmxpack pack ARCHIVE FOLDER\n"
               "       qmxpack unpack ARCHIVE FOLDER\n");
  return status;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "qmxpack: %s\n", message.c_str());
  return 1;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  PlatformFile file;
  if (!file.open(path, PlatformFile::READ)) {
    error = "cannot open '" + path + "': " + file.errorText();
    return false;
  }
  int64_t length = file.length();
  if (length < 0) {
    error = "cannot read '" + path + "'";
    return false;
  }
  bytes.resize(size_t(length));
  if (file.read(bytes.data(), bytes.size()) != bytes.size()) {
    error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

// Reads and checks an archive's directory; the bytes stay for unpacking.
bool loadArchive(const std::string& path, std::vector<uint8_t>& bytes, std::vector<WadEntry>& entries,
                 std::string& error) {
  if (!readWholeFile(path, bytes, error)) return false;
  return FileManager::parseWadDirectory(path, bytes.data(), bytes.size(), bytes.size(), entries, error);
}

int list(const std::string& archive) {
  std::vector<uint8_t> bytes;
  std::vector<WadEntry> entries;
  std::string error;
  if (!loadArchive(archive, bytes, entries, error)) return failure(error);
  for (const WadEntry& e : entries) std::printf("%s\t%u\t%u\n", e.name.c_str(), e.offset, e.size);
  return 0;
}

// Entry names come from outside: refuse any that would land outside the folder.
bool safeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

int unpack(const std::string& archive, const std::string& folder) {
  std::vector<uint8_t> bytes;
  std::vector<WadEntry> entries;
  std::string error;
  if (!loadArchive(archive, bytes, entries, error)) return failure(error);
  for (const WadEntry& e : entries)
    if (!safeRelativeName(e.name))
      return failure("archive '" + archive + "' holds the entry name '" + e.name + "', which cannot be unpacked safely");
  for (const WadEntry& e : entries) {
    fs::path target = fs::path(folder) / e.name;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return failure("cannot create folder '" + target.parent_path().string() + "': " + ec.message());
    PlatformFile out;
    if (!out.open(target.string(), PlatformFile::WRITE))
      return failure("cannot create '" + target.string() + "': " + out.errorText());
    bool ok = out.write(bytes.data() + e.offset, e.size);
    if (!out.finish() || !ok) return failure("cannot write '" + target.string() + "'");
  }
  return 0;
}

int pack(const std::string& archive, const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return failure("'" + folder + "' is not a folder");
  fs::path archivePath = fs::absolute(archive);
  fs::path archiveCanonical = fs::weakly_canonical(archivePath, ec);
  std::vector<std::string> names;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    if (fs::weakly_canonical(it->path(), ec) == archiveCanonical) continue;  // never pack the archive into itself
    std::string name = fs::relative(it->path(), folder, ec).generic_string();
    if (!FileManager::canStoreName(name))
      return failure("the name '" + name + "' cannot be stored in an archive entry (at most " +
                     std::to_string(FileManager::MAX_NAME_LENGTH) + " bytes, first byte below 0x80)");
    names.push_back(name);
  }
  if (ec) return failure("cannot list '" + folder + "': " + ec.message());
  std::sort(names.begin(), names.end());

  // The game's own writer: record each file as it is opened from disk (relative
  // to the folder), then write the recorded archive.
  fs::path old = fs::current_path();
  fs::current_path(folder);
  {
    FileManager files(true, false);
    files.useWad(archivePath.string());
    for (const std::string& name : names) files.open(name);
    files.saveSubWad(archivePath.string());
  }
  fs::current_path(old);
  std::printf("%s: %zu files\n", archive.c_str(), names.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A tool never shows message boxes: fatal errors go to stderr only.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (argc == 2 && !std::strcmp(argv[1], "--help")) return usage(stdout, 0);
  if (argc == 3 && !std::strcmp(argv[1], "list")) return list(argv[2]);
  if (argc == 4 && !std::strcmp(argv[1], "pack")) return pack(argv[2], argv[3]);
  if (argc == 4 && !std::strcmp(argv[1], "unpack")) return unpack(argv[2], argv[3]);
  return usage();
}
