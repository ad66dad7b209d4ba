#include "game/records/RepairLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Kez.h"

void RepairLog::note(const std::string& text) {
  ++notes;
  pending.push_back(text);
  logPending();
}

void RepairLog::logPending() {
  if (!kez || !kez->logger) return;
  for (const std::string& text : pending) kez->logger->log("%s(): %s: %s", method, file.c_str(), text.c_str());
  pending.clear();
}

bool RepairLog::keepDamaged(const std::string& path, const std::string& what, const std::string& lost) {
  const std::string kept = path + ".damaged";
  const std::string keptName = file + ".damaged";
  const bool moved = std::rename(path.c_str(), kept.c_str()) == 0;
  const int error = errno;
  std::string opening = lost;
  if (!opening.empty() && opening[0] >= 'a' && opening[0] <= 'z') opening[0] = char(opening[0] - 'a' + 'A');
  if (moved) {
    note(Kez::format("%s It is kept as %s; %s start afresh.", what.c_str(), kept.c_str(), lost.c_str()));
    playerMessage = Kez::format("%s could not be read|and were started afresh.|The damaged file is kept as %s|"
                                "in the user data folder.",
                                opening.c_str(), keptName.c_str());
  } else {
    note(Kez::format("%s It could not be moved to %s (%s), so it is not written over while the program runs; "
                     "%s start afresh.",
                     what.c_str(), kept.c_str(), std::strerror(error), lost.c_str()));
    playerMessage = Kez::format("%s could not be read|and were started afresh.|The damaged file %s could not be kept|"
                                "aside and is not written over.",
                                opening.c_str(), file.c_str());
  }
  return moved;
}
