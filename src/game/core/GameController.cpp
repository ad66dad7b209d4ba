/*
 * Holds one game's sequencer data and builds its world. current() reaches the controller through
 * the global role and its root. construct sends a remote call that runs local_construct on every
 * machine. local_construct registers the blending world view and its eight layer nodes; on the
 * server it then loads saved progress or sets the first state. serialize replicates the object
 * references and counters, reading into locals and committing them only after they pass checks.
 * serializeProgress reads saved games and brings their values into range. tickContents ticks the
 * children and then removes shape proxies that lost their shape.
 */
#include "game/core/GameController.h"

#include <algorithm>
#include <cmath>

#include "engine/ContextBlender.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/ObjectNetwork.h"
#include "engine/NetServices.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/Global.h"
#include "game/core/RootObject.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(GameController, "_ff6c9f1e", Context);
KEZ_IMPLEMENT_CLASS(GameControllerConstructRPC, "_af993106", RPC);

namespace {
NetRole* currentRole() { return global ? global->netRole : nullptr; }

// A float that travels as 4 raw bytes.
void doRawFloat(Packet* p, float* value) {
  // Widened to double for doFloat32 and narrowed back, so both directions go through the same
  // variable.
  double d = *value;
  p->doFloat32(&d);
  *value = float(d);
}

// A progress read from outside: a number within 0..1.
float progressInRange(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// The record travels as a fixed-size image. It is filled from stats when writing, and applied back
// to stats only when a read completed.
void doStats(Packet* p, CareerStats* stats) {
  uint8_t image[CareerStats::IMAGE_SIZE];
  if (p->mode == Packet::WRITE) stats->writeImage(image);
  p->doBytes(image, int(CareerStats::IMAGE_SIZE));
  if (p->mode == Packet::READ && !p->failed()) stats->readImage(image);
}
}  // namespace

GameController::GameController() = default;

// The layers and the world view are children: the object base deletes them.
GameController::~GameController() = default;

GameController* GameController::current() {
  NetRole* role = currentRole();
  RootObject* root = role ? role->getRoot() : nullptr;
  return root ? root->getGameController() : nullptr;
}

// Example: a stored 5 gives 2, and a stored -1 gives 0.
int32_t GameController::getDifficulty() const { return std::clamp(difficulty, 0, 2); }

ContextBlender* GameController::getWorld() const { return dynamic_cast<ContextBlender*>(world.get()); }

bool GameController::isLastWaveOfPlanet() const {
  // Example: planets 1 to 12 have 10 waves, so wave 9 is the last and wave 8 the one before.
  // Planet 0 has one wave, so wave 0 is its last and no wave counted from 0 is the one before.
  return planet >= 0 && planet < PLANET_COUNT && wave == wavesPerPlanet[planet] - 1;
}

bool GameController::isWaveBeforeLast() const {
  return planet >= 0 && planet < PLANET_COUNT && wave == wavesPerPlanet[planet] - 2;
}

void GameController::emptyWaveStats() {
  waveStats.reset();
  countedKills = 0;
  mineKills = 0;
  bestStreak = 0;
  deaths = 0;
}

// ---------------------------------------------------------------- replication

void GameController::serialize(Packet& packet) {
  KezBase::serialize(packet);
  TimedState::serialize(packet);
  Packet* p = &packet;
  // read buffers the pointers. Writing fills it from the refs; reading fills it from the packet
  // without touching the refs.
  KezBase* read[3 + LAYER_COUNT] = {};
  ObjectRef* refs[3 + LAYER_COUNT] = {&background, &world, &hud};
  for (int i = 0; i < LAYER_COUNT; ++i) refs[3 + i] = &layers[i];
  for (int i = 0; i < 3 + LAYER_COUNT; ++i) {
    read[i] = refs[i]->get();
    p->doPointer2(&read[i]);
  }
  // The values go through locals, so a failed or unsound read leaves the fields as they were.
  int32_t numbers[4] = {stage, planet, wave, difficulty};
  for (int32_t& n : numbers) p->doInt(&n);
  float progress[2] = {stageProgress, planetProgress};
  for (float& f : progress) doRawFloat(p, &f);
  int32_t more[4] = {music, reservedCounter, waveStats.damageTotal, waveStats.damageDone};
  for (int32_t& n : more) p->doInt(&n);
  // Writing ends here, and so does a read that failed.
  if (p->mode != Packet::READ || p->failed()) return;

  // read[1] is the world: null passes, and anything else must be a blending view. No layer may
  // point at the controller itself or at the world.
  bool sound = !read[1] || dynamic_cast<ContextBlender*>(read[1]);
  for (int i = 3; i < 3 + LAYER_COUNT; ++i) sound = sound && read[i] != this && read[i] != read[1];
  sound = sound && numbers[1] >= 0 && numbers[1] < PLANET_COUNT &&
          std::isfinite(progress[0]) && std::isfinite(progress[1]);
  if (!sound) {
    p->fail();
    return;
  }
  // The refs change only now, after every check has passed.
  for (int i = 0; i < 3 + LAYER_COUNT; ++i) refs[i]->set(read[i]);
  stage = numbers[0];
  planet = numbers[1];
  wave = numbers[2];
  difficulty = std::clamp(numbers[3], 0, 2);
  stageProgress = progress[0];
  planetProgress = progress[1];
  music = more[0];
  reservedCounter = more[1];
  waveStats.damageTotal = more[2];
  waveStats.damageDone = more[3];
}

// Uses the same local buffering as serialize. A failed read changes no field and logs a message
// instead.
void GameController::serializeProgress(bool planetOnly, Packet* packet) {
  int32_t numbers[4] = {stage, planet, wave, difficulty};
  for (int32_t& n : numbers) packet->doInt(&n);
  float progress[2] = {stageProgress, planetProgress};
  for (float& f : progress) doRawFloat(packet, &f);
  int32_t reserved = reservedCounter;
  packet->doInt(&reserved);
  if (!planetOnly) {
    doStats(packet, &planetStats);
    doStats(packet, &gameStats);
  }
  if (packet->mode != Packet::READ) return;
  if (packet->failed()) {
    NET_LOG("The saved progress is cut short; the game starts from its first wave.");
    return;
  }
  // A saved game is a file from outside: what it holds is brought into range.
  planet = std::clamp(numbers[1], 0, PLANET_COUNT - 1);
  wave = std::clamp(numbers[2], 0, wavesPerPlanet[planet] - 1);
  stage = std::max(numbers[0], 0);
  difficulty = std::clamp(numbers[3], 0, 2);
  stageProgress = progressInRange(progress[0]);
  planetProgress = progressInRange(progress[1]);
  reservedCounter = reserved;
}

// ---------------------------------------------------------------- states and the tick

void GameController::onStateChange() {
  NetRole* role = currentRole();
  // A client learns of the server's changes through the forced state.
  if (!role || (!role->isServer && !role->bExecutesOnServer)) return;
  netForceState(state);
  // TODO(sequencer): the trigger call that runs local_onStateChange on every machine.
}

void GameController::tickContents(double time, double dt) {
  // TODO(sequencer): the debug zoom on F1.
  NetRole* role = currentRole();
  if (role && role->isServer) {
    RootObject* root = role->getRoot();
    // With no players this returns before Context::tickContents, so the children do not tick
    // either.
    if (!root || root->countPlayers() == 0) return;
    // TODO(sequencer): the wave won and the game lost.
    waveStats.flightTime += dt;
  }
  Context::tickContents(time, dt);
  dropStaleProxies(enemyTargets);
  dropStaleProxies(playerTargets);
}

void GameController::dropStaleProxies(KezBase& layer) {
  // next is taken before c can be deleted. Any child that is not a proxy, or is a proxy whose
  // shape is gone, is marked and removed.
  for (KezBase* c = layer.firstKezChild(); c;) {
    KezBase* next = c->nextKezSibling();
    auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c);
    if (!proxy || !proxy->getShape()) c->deleteMe = 1;
    if (c->deleteMe) {
      // Proxies are local objects: a registered one is the network's to end.
      if (c->isValidUID() && currentRole()) network->destroyObject(c);
      else delete c;
    }
    c = next;
  }
}

// ---------------------------------------------------------------- construction

void GameController::construct() {
  GameControllerConstructRPC m(this);
  m.run();
}

void GameController::local_construct() {
  NetRole* role = currentRole();
  KEZ_ASSERT(role);
  // The profile's skill level held to 0..2, or 0 without a global.
  difficulty = global ? std::clamp(global->profiles.getCurrentProfile().skillLevel, 0, 2) : 0;
  // TODO(frontend): `background` (the star-field backdrop) and `hud` (the in-game display).
  auto* view = new ContextBlender();
  // Each new object is registered with the role before it is linked into the tree.
  role->registerObject(view, 0);
  world.set(view);
  netAddChild(view);
  for (ObjectRef& layer : layers) {
    auto* node = new KezBase();
    role->registerObject(node, 0);
    layer.set(node);
    view->netAddChild(node);
  }
  // Clients stop once the world is built; the progress and the first state are the server's.
  if (!role->isServer) return;
  // What follows is the server's: its state calls reach the clients.
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  RootObject* root = role->getRoot();
  // A full saved game takes precedence over a planet checkpoint. Either one leads to state 4 with
  // 3.0; with neither, state 1 with 0.0.
  if (Packet* saved = root ? root->savegames[0].get() : nullptr) {
    NET_CONSOLE(true, "Restored wave progress...");
    serializeProgress(false, saved);
    netSetState(4, 3.0);
  } else if (Packet* checkpoint = root ? root->savegames[1].get() : nullptr) {
    NET_CONSOLE(true, "Starting from planet checkpoint...");
    serializeProgress(true, checkpoint);
    netSetState(4, 3.0);
  } else {
    netSetState(1, 0.0);
  }
}
