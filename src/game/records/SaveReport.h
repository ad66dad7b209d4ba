#pragma once
#include <string>
#include <vector>

// Saves of the player's files that failed. Each one is logged with its
// reason: at once while a log is open (the run's log is, from the moment the
// copy holds its user data folder's lock or goes on without one), kept until
// logPending() when it comes while none is (before an engine that opens its
// own log, as tests start one), and added to the end of the run's log, or to
// stderr where the log went, when it comes after the engine has ended (the
// files are saved last of all). The first failure of a run also leaves the
// one message that tells the player; later ones are only logged.
class SaveReport {
 public:
  // Logs "<method>(): Could not save '<path>' (<reason>); what it held before
  // is kept." and keeps the player's message when it is the run's first.
  static void failed(const char* method, const std::string& path, const std::string& reason);
  // Logs the lines kept while no log was open.
  static void logPending();
  // The player's message ("|" between its lines), handed over once per run;
  // empty when no save failed or it was handed over already.
  static std::string takePlayerMessage();
  // Forgets everything: a new run (the tests start many in one process).
  static void reset();

 private:
  static std::vector<std::string> pending;
  static std::string playerMessage;
  static bool told;
};
