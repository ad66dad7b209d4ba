/*
 * Drives one solo run. parse() checks the options, and prepareProfile() makes the named profile
 * current and, for --from-stage, writes a wave save into it. run() builds a HeadlessGame, hooks
 * the GameController's wave, story and state callbacks, and steps frames until a role quits, the
 * --until-stage results come or LONGEST_RUN passes. The hooks capture nothing, so they reach the
 * game through `traced` and the statics in run(), and all of them are unhooked before run()
 * reports through stoppedEarly().
 */
#include "SoloSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "ArrivalKiller.h"
#include "HeadlessGame.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/records/ProfileData.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"
#include "game/net/Server.h"

namespace {
// The longest game a run plays: every wave of a mission takes far less.
constexpr double LONGEST_RUN = 4.0 * 3600.0;

// The game whose trace gets the wave and story lines; while it is null the hooks print nothing.
HeadlessGame* traced = nullptr;

// Accepts only a whole base-10 number in [low, high]: "2x" fails on the trailing character, "" on
// the empty check, and out is untouched on any failure.
bool parseInt(const std::string& text, long low, long high, int* out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < low || v > high) return false;
  *out = int(v);
  return true;
}

// "S", then "C" and "C2" for the clients in joining order.
std::string roleLabel(HeadlessGame& game, NetRole* role) {
  if (role->isServer) return "S";
  for (int i = 0; i < game.clientCount(); ++i)
    if (&game.client(i) == role) return i == 0 ? "C" : "C" + std::to_string(i + 1);
  return "C?";
}

// The wave-start hook: for the current role it hashes, by ascending id, each registered object
// whose id is at least firstId, one "ID CLASSNAME\n" line at a time, so objects of earlier waves
// are left out.
void waveLine(GameController* gc, int32_t firstId) {
  NetRole* role = global ? global->netRole : nullptr;
  if (!traced || !role) return;
  uint64_t h = 14695981039346656037ull;
  int count = 0;
  for (int32_t id : role->sortedIds()) {
    if (id < firstId) continue;
    KezBase* o = role->lookupObject(id);
    std::string line = std::to_string(id) + " " + o->getClassInfo()->name + "\n";
    for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
    ++count;
  }
  traced->trace("%s wave %d %d %016llx", roleLabel(*traced, role).c_str(), int(gc->stage), count,
                static_cast<unsigned long long>(h));
}

}  // namespace

void SoloSession::printWaveLines(HeadlessGame& game) {
  traced = &game;
  GameController::waveStarted = &waveLine;
}

void SoloSession::stopWaveLines() {
  GameController::waveStarted = nullptr;
  traced = nullptr;
}

std::string SoloSession::stoppedEarly(const Progress& p, int untilStage) {
  // The until check comes first, so a run that saw its results counts as finished even if a role
  // quit afterwards. Quit reason 3 without a won mission and untilStage 40 gives "...: game over,
  // before the end of stage 40".
  if (p.reachedUntil) return {};
  // The game's own end code: the mission's end and a game over share it.
  constexpr int GAME_ENDED = 3;
  // A won mission has played every stage, whatever --until-stage said.
  if (p.quitReason == GAME_ENDED && p.missionWon) return {};
  char where[160];
  std::snprintf(where, sizeof where, "stopped at stage %d (sequencer state %d) after %.1f s of game time", p.stage,
                p.state, p.seconds);
  // A zero quit reason means no role quit, so the loop ended on LONGEST_RUN.
  std::string why;
  if (p.quitReason == GAME_ENDED) why = "game over";
  else if (p.quitReason != 0) why = "the game quit with reason " + std::to_string(p.quitReason);
  else why = "the run's time ran out";
  if (untilStage >= 0) why += ", before the end of stage " + std::to_string(untilStage);
  return std::string(where) + ": " + why;
}

bool SoloSession::fail(const std::string& why) {
  error_ = why;
  return false;
}

bool SoloSession::parse(const std::vector<std::string>& args) {
  // Flags take no value; every other option consumes the next argument, so an option (known or
  // not) last on the line fails as needing a value. A repeated option keeps its last value.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--instant-kill") {
      instantKill_ = true;
      continue;
    }
    if (option == "--hold") {
      hold_ = true;
      continue;
    }
    if (i + 1 >= args.size()) return fail("option " + option + " needs a value");
    const std::string& value = args[++i];
    if (option == "--players") {
      if (!parseInt(value, 1, 2, &players_)) return fail("--players: 1 or 2: " + value);
    } else if (option == "--name") {
      if (value.empty() || value.size() >= ProfileData::NAME_SIZE) return fail("--name: 1 to 15 bytes: " + value);
      name_ = value;
    } else if (option == "--skill") {
      if (!parseInt(value, 0, 2, &skill_)) return fail("--skill: 0, 1 or 2: " + value);
    } else if (option == "--from-stage") {
      if (!parseInt(value, 0, GameController::STAGE_COUNT - 1, &fromStage_)) return fail("--from-stage: 0 to 119: " + value);
    } else if (option == "--until-stage") {
      if (!parseInt(value, 1, GameController::STAGE_COUNT, &untilStage_)) return fail("--until-stage: 1 to 120: " + value);
    } else {
      return fail("unknown option " + option);
    }
  }
  // Checked after the loop, so the order of --players and --from-stage does not matter.
  if (players_ == 2 && fromStage_ >= 0)
    return fail("--from-stage: a two-player game always starts at stage 0");
  return true;
}

void SoloSession::prepareProfile() {
  ProfileManager& profiles = global->profiles;
  int found = -1;
  for (int i = 0; i < ProfileManager::PROFILE_COUNT && found < 0; ++i)
    if (profiles.isSlotUsed(i) && name_ == profiles.getProfile(i).name) found = i;
  if (found >= 0) profiles.setCurrentIndex(found);
  else profiles.createProfile(name_);
  ProfileData& profile = profiles.getCurrentProfile();
  if (skill_ >= 0) profile.skillLevel = skill_;
  if (fromStage_ < 0) return;
  // The saved game of a player who has just won the wave before that stage.
  const int32_t planet = fromStage_ == 0 ? 0 : (fromStage_ - 1) / 10 + 1;
  const int32_t wave = fromStage_ == 0 ? 0 : (fromStage_ - 1) % 10;
  // The order of the do* calls below is the layout of the saved packet: four numbers, two floats,
  // a reserved zero, zeroed stats, six player numbers, two weapon numbers.
  Packet p(ProfileData::MAX_SAVEGAME_PACKET);
  int32_t numbers[4] = {fromStage_, planet, wave, profile.skillLevel};
  for (int32_t& n : numbers) p.doInt(&n);
  // For stage 0 the second value is (0-1)/11, clamped up to 0; for stage 25 it is 2/11.
  double progress[2] = {std::min(1.0, fromStage_ / double(GameController::STAGE_COUNT)),
                        std::clamp((planet - 1) / 11.0, 0.0, 1.0)};
  for (double& f : progress) p.doFloat32(&f);
  int32_t reserved = 0;
  p.doInt(&reserved);
  uint8_t stats[2 * CareerStats::IMAGE_SIZE] = {};
  p.doBytes(stats, int(sizeof stats));
  const int32_t lives = 5;
  const int32_t step = PlayerInfo::extraLifeStepFor(profile.skillLevel);
  int32_t player[6] = {0, lives, 0, 0, step, step};
  for (int32_t& n : player) p.doInt(&n);
  int32_t weapon[2] = {0, 0};
  for (int32_t& n : weapon) p.doInt(&n);
  profile.savedLives = lives;
  profile.savedWeaponLevel = 0;
  profile.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, p);
}

int SoloSession::run() {
  HeadlessGame::Options o;
  o.clients = players_;
  o.gameType = players_ == 2 ? NetRole::GAME_TWO_PLAYERS : NetRole::GAME_LOCAL;
  o.traceNetLog = true;
  o.sequencer = true;
  HeadlessGame game(o);
  prepareProfile();
  printWaveLines(game);
  GameController::storyOpened = [](GameController*, int32_t type) {
    NetRole* role = global ? global->netRole : nullptr;
    if (traced && role) traced->trace("%s story %d", roleLabel(*traced, role).c_str(), int(type));
  };
  if (!game.start()) {
    GameController::storyOpened = nullptr;
    stopWaveLines();
    std::fprintf(stderr, "gamedrive: %s\n", game.lastError().c_str());
    return 1;
  }
  if (players_ == 2) game.client(1).bSecondLocalPlayer = 1;
  // Stops after the wave results that reach the stage, on the server, and
  // notes how far the server's sequencer got.
  static int until = -1;
  static bool reached = false;
  static Progress seen;
  until = untilStage_;
  reached = false;
  seen = Progress();
  GameController::stateEntered = [](GameController* gc) {
    NetRole* role = global ? global->netRole : nullptr;
    if (!role || !role->isServer) return;
    if (traced) traced->trace("S state %d %d", int(gc->stage), int(gc->state));
    seen.stage = int(gc->stage);
    seen.state = int(gc->state);
    if (gc->state == GameController::STATE_MISSION_WON) seen.missionWon = true;
    // Both the results state and a stage at or past until are needed, so results of earlier waves
    // do not stop the run.
    if (until >= 0 && gc->state == GameController::STATE_WAVE_RESULTS && gc->stage >= until) reached = true;
  };
  std::set<int32_t> killed;
  int quitReason = 0;
  // Roles come server first, then clients, so quitReason is the first nonzero one; a quit ends the
  // run even when the stage was also reached.
  const auto over = [&] {
    for (NetRole* r : game.roles())
      if (r->quitReason != 0) {
        quitReason = r->quitReason;
        return true;
      }
    return reached;
  };
  while (!over() && game.time() < LONGEST_RUN) {
    // The kill pass runs before each frame, so enemies that came into play during one frame are
    // destroyed at the start of the next.
    if (instantKill_) killArrivals(game.server(), killed);
    game.frame();
  }
  GameController::storyOpened = nullptr;
  // Every network tick is in the same frame: the clients have run the
  // results with the server.
  GameController::stateEntered = nullptr;
  stopWaveLines();
  seen.reachedUntil = reached;
  seen.quitReason = quitReason;
  seen.seconds = game.time();
  const std::string stop = stoppedEarly(seen, untilStage_);
  if (!stop.empty()) std::fprintf(stderr, "gamedrive: %s\n", stop.c_str());
  if (hold_) {
    // Whatever the player's files hold now, the game wrote while it ran.
    std::printf("held\n");
    std::fflush(stdout);
    // pause() returns after each caught signal, so this waits until a signal ends the process; the
    // profiles are never saved on this path.
    for (;;) ::pause();
  }
  global->profiles.save();
  return stop.empty() ? 0 : 1;
}
