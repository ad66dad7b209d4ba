/*
 * Records the repairs made to a loaded record file, and reads, sorts and keeps aside damaged files
 * for it. Each note is queued and handed to the engine's logger at once when one exists, so notes
 * made before logging starts wait in pending. read and keepDamaged also leave one player message,
 * with "|" between its lines, naming either the copy kept aside or the reason the file is left as
 * it is. readFile sorts a path into missing, unreadable or read; keepAside writes a numbered
 * ".damaged" copy, and keptCopyOwner parses such names back.
 */
#include "game/records/RepairLog.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "engine/Kez.h"
#include "platform/PlatformFile.h"

namespace {

// `text` with a capital first letter, to open a sentence.
std::string opening(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

void RepairLog::note(const std::string& text) {
  ++notes;
  pending.push_back(text);
  logPending();
}

void RepairLog::logPending() {
  Logger* log = kezLogger();
  // With no logger yet, the notes stay queued for a later call.
  if (!log) return;
  for (const std::string& text : pending) log->log("%s(): %s: %s", method, file.c_str(), text.c_str());
  pending.clear();
}

RepairLog::Found RepairLog::readFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                                     int64_t& size, std::string& reason) {
  bytes.clear();
  size = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // Only a missing file, or a missing folder on its path, counts as no file. Any other stat
    // failure, such as a denied permission, makes the file unreadable.
    if (errno == ENOENT || errno == ENOTDIR) return NO_FILE;
    reason = std::strerror(errno);
    return UNREADABLE;
  }
  // A directory or other non-regular entry in the file's place is treated as no file, not as
  // damage.
  if (!S_ISREG(st.st_mode)) return NO_FILE;
  PlatformFile in;
  if (!in.open(path, PlatformFile::READ)) {
    reason = in.errorText();
    return UNREADABLE;
  }
  size = in.length();
  if (size < 0) {
    reason = std::strerror(errno);
    return UNREADABLE;
  }
  // Over the limit, the size is returned but no bytes are read, still as READ; callers tell this
  // case by the size.
  if (uint64_t(size) > limit) return READ;
  bytes.resize(size_t(size));
  const size_t got = in.read(bytes.data(), bytes.size());
  if (in.errorNumber() != 0) {
    reason = in.errorText();
    bytes.clear();
    return UNREADABLE;
  }
  // A file cut short while it was read is taken as it is now.
  bytes.resize(got);
  size = int64_t(got);
  return READ;
}

std::string RepairLog::keptCopyName(const std::string& file, int n) {
  return file + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
}

std::string RepairLog::keptCopyOwner(const std::string& name) {
  constexpr const char MARK[] = ".damaged";
  const size_t mark = name.rfind(MARK);
  // A name that starts with the mark has no owner file.
  if (mark == std::string::npos || mark == 0) return "";
  const std::string file = name.substr(0, mark), number = name.substr(mark + sizeof MARK - 1);
  // No suffix after the mark means copy 0. Otherwise two to five characters allow ".1" to ".9999",
  // and a leading zero is refused so each number has one spelling: "p.damaged.03" has no owner.
  if (number.empty()) return file;
  // ".<n>" with n from 1 to MAX_KEPT - 1, as keptCopyName writes it.
  if (number.size() < 2 || number.size() > 5 || number[0] != '.' || number[1] == '0') return "";
  int n = 0;
  for (size_t i = 1; i < number.size(); ++i) {
    if (number[i] < '0' || number[i] > '9') return "";
    n = n * 10 + (number[i] - '0');
  }
  // Numbers at or past MAX_KEPT are never written by keepAside, so they have no owner.
  return n < MAX_KEPT ? file : "";
}

std::string RepairLog::keepAside(const std::string& path, std::string& reason) {
  // Far larger than any file of the player's: such a file is not this
  // program's, and is not copied.
  constexpr uint64_t LARGEST_KEPT = 64 << 20;
  std::vector<uint8_t> bytes;
  int64_t size = 0;
  switch (readFile(path, LARGEST_KEPT, bytes, size, reason)) {
    case NO_FILE:
      reason = "it is no longer there";
      return "";
    case UNREADABLE:
      return "";
    case READ:
      break;
  }
  if (uint64_t(size) > LARGEST_KEPT) {
    reason = Kez::format("it is larger than %d MiB", int(LARGEST_KEPT >> 20));
    return "";
  }
  struct stat st;
  // The copy gets the original's permission bits, or 0644 when they cannot be read.
  const unsigned mode = ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0644;
  for (int n = 0; n < MAX_KEPT; ++n) {
    const std::string kept = keptCopyName(path, n);
    std::vector<uint8_t> earlier;
    // lstat does not follow links, so a link under a copy name is not a regular file; it is
    // skipped like any other name already taken.
    if (::lstat(kept.c_str(), &st) == 0) {
      // An earlier copy with the same bytes is reused, so a file refused on every start yields one
      // copy, not one per start.
      if (S_ISREG(st.st_mode) && uint64_t(st.st_size) == bytes.size() &&
          PlatformFile::readWholeFile(kept, bytes.size(), earlier) && earlier == bytes)
        return kept;
      continue;
    }
    const int error = PlatformFile::writeNewFile(kept, bytes.data(), bytes.size(), mode);
    if (error == 0) return kept;
    // EEXIST means the name appeared after the lstat; the next number is tried.
    if (error != EEXIST) {
      reason = std::strerror(error);
      return "";
    }
  }
  reason = Kez::format("%d earlier copies are kept there already", MAX_KEPT);
  return "";
}

std::string RepairLog::keptMessage(const std::string& headline, const std::string& keptName) {
  return headline + "|The damaged file is kept as " + keptName + "|in the user data folder.";
}

std::string RepairLog::notKeptMessage(const std::string& headline, const std::string& name) {
  return headline + "|The damaged file " + name + " could not be kept|aside and is not written over.";
}

std::string RepairLog::unreadableMessage(const std::string& headline, const std::string& name,
                                         const std::string& reason) {
  return headline + "|" + name + ": " + reason + ".|The file is left as it is and not written over.";
}

std::string RepairLog::lostHeadline(const std::string& lost) {
  return opening(lost) + " could not be read|and were started afresh.";
}

bool RepairLog::keepDamaged(const std::string& path, const std::string& what, const std::string& lost) {
  std::string reason;
  const std::string kept = keepAside(path, reason);
  if (!kept.empty()) {
    note(Kez::format("%s It is kept as %s; %s start afresh.", what.c_str(), kept.c_str(), lost.c_str()));
    // The message names the copy by the record's file name plus the copy's suffix, without the
    // folder. With path "/u/p.pro", copy "/u/p.pro.damaged.1" and file "p.pro", it shows
    // "p.pro.damaged.1".
    playerMessage = keptMessage(lostHeadline(lost), file + kept.substr(path.size()));
    return true;
  }
  note(Kez::format("%s It could not be kept aside (%s), so it is not written over while the program runs; "
                   "%s start afresh.",
                   what.c_str(), reason.c_str(), lost.c_str()));
  playerMessage = notKeptMessage(lostHeadline(lost), file);
  return false;
}

RepairLog::Found RepairLog::read(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, int64_t& size,
                                 const std::string& lost) {
  std::string reason;
  const Found found = readFile(path, limit, bytes, size, reason);
  // Missing and readable files return silently; only an unreadable one is noted and told to the
  // player.
  if (found != UNREADABLE) return found;
  note(Kez::format("The file could not be read (%s). It is left as it is and not written over while the program "
                   "runs; %s start afresh.",
                   reason.c_str(), lost.c_str()));
  playerMessage = unreadableMessage(lostHeadline(lost), file, reason);
  return found;
}
