#pragma once
#include <cerrno>

#include "platform/PlatformFile.h"

// The file systems a file can be made whole on, as the calls that give it
// its name fail there: every call works (ext4, tmpfs); no hard links (EPERM)
// but a rename that refuses a taken name; and neither of them, nor files
// made without a name (exFAT or FAT through FUSE).
struct FileSystem {
  const char* what;
  int hardLink, refusingRename;  // the error of each call; 0: it works
  bool unnamed;                  // files can be made without a name
};
inline constexpr FileSystem EVERY_CALL{"every call", 0, 0, true};
inline constexpr FileSystem NO_HARD_LINKS{"no hard links", EPERM, 0, true};
inline constexpr FileSystem EXFAT_THROUGH_FUSE{"no hard links, no refusing rename, no unnamed files", EPERM, EINVAL,
                                               false};

// Makes the naming calls fail for one scope as they fail on `fs`.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(const FileSystem& fs) : unnamed(PlatformFile::unnamedTemporaryFiles) {
    PlatformFile::unnamedTemporaryFiles = fs.unnamed;
    PlatformFile::failNamingCall = [fs](PlatformFile::NamingCall call) {
      return call == PlatformFile::NamingCall::HARD_LINK         ? fs.hardLink
             : call == PlatformFile::NamingCall::REFUSING_RENAME ? fs.refusingRename
                                                                 : 0;
    };
  }
  ~ScopedFileSystem() {
    PlatformFile::failNamingCall = nullptr;
    PlatformFile::unnamedTemporaryFiles = unnamed;
  }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  bool unnamed;
};
