/*
 * Queues each note, then writes the whole queue to the engine log as soon as the engine and its
 * logger exist.
 */
#include "game/core/RepairLog.h"

#include "engine/Kez.h"

void RepairLog::note(const std::string& text) {
  pending.push_back(text);
  logPending();
}

void RepairLog::logPending() {
  if (!kez || !kez->logger) return;
  for (const std::string& text : pending) kez->logger->log("%s(): %s: %s", method, file.c_str(), text.c_str());
  pending.clear();
}
