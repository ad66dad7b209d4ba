/*
 * Drives one game through its states, from the arrival story to the end, and keeps the world's
 * layers, the music, the messages and the statistics in step on every machine. construct and the
 * rpc wrappers each build a remote-call message and run it; the local_ methods hold what each
 * machine does. On the server, onStateChange forces the state on the clients and triggers
 * local_onStateChange, whose cases do each state's entry work and schedule the next state with
 * netSetState. The server's tick ends a wave when its layer empties and the game when every player
 * is out. serialize carries the whole state to a joining machine, and serializeProgress the saved
 * games of a local game.
 */
#include "game/play/GameController.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_set>

#include "engine/Camera.h"
#include "engine/CameraBlend.h"
#include "engine/ContextBlender.h"
#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/NetServices.h"
#include "engine/ObjectNetwork.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "game/core/GameField.h"
#include "game/core/GameObject.h"
#include "game/core/GameObjectShapeProxy.h"
#include "game/core/HitSphere.h"
#include "game/core/WeaponTypes.h"
#include "game/play/PlayerObject.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/PlayCommon.h"
#include "game/records/ProfileData.h"
#include "game/play/RootObject.h"
#include "game/play/StoryOverlay.h"
#include "game/play/WaveBuilder.h"
#include "game/widgets/ContextBackground.h"
#include "game/play/ContextGame.h"
#include "game/widgets/MessageDisplay.h"
#include "game/net/KezBaseRPC.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "language/Language.h"
#include "platform/InputCodes.h"

KEZ_IMPLEMENT_CLASS(GameController, "_ff6c9f1e", Context);
KEZ_IMPLEMENT_CLASS(GameControllerConstructRPC, "_af993106", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerStateChangeRPC, "_de571ec5", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerFadeOutMusicRPC, "_fc462912", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerPlayMusicRPC, "_f7af2f18", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerSetMessageRPC, "_500586f2", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerBroadcastTextRPC, "_63db844d", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerShowZoneBannerRPC, "_47520931", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerBlendCamerasRPC, "_25e2f3ed", RPC);
KEZ_IMPLEMENT_CLASS(GameControllerSendMessageRPC, "_e4a7457f", RPC);

namespace {
// A float that travels as 4 raw bytes.
void doRawFloat(Packet* p, float* value) {
  // The value goes through double because doFloat32 takes one, and it is narrowed back afterwards.
  double d = *value;
  p->doFloat32(&d);
  *value = float(d);
}

// A progress read from outside: a number within 0..1.
float progressInRange(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// Where an error of the sequencer says it happened.
constexpr const char* SOURCE_FILE = "game\\GameController";

// Seconds of delay that stand for "at once but after this frame".
constexpr double SOON = 0.001;

// The states' texts of the built-in table.
enum Text : int32_t {
  TEXT_PROLOGUE = 390,
  TEXT_CHAT_KEY = 782,
  TEXT_FLY_KEYS = 783,
  TEXT_FIRE_AT_WILL = 688,
  TEXT_ZORBLETS = 689,
  TEXT_MONEY_BACK = 690,
  TEXT_STAY_OUT = 691,
  TEXT_WAVE_NUMBER = 692,
  TEXT_DEEP_SPACE = 754,
  TEXT_EN_ROUTE = 755,
  TEXT_OUTSTANDING = 774,
  TEXT_SYSTEM_CLEAR = 775,
  TEXT_PREPARE_WARP = 776,
  TEXT_EXCELLENT = 777,
  TEXT_GAME_OVER = 778,
  TEXT_MISSILE_TIP = 787,
};

// A player's weapon at the opening stage, and its level.
constexpr int32_t OPENING_WEAPON = WeaponTypes::LIGHTNING;
constexpr int32_t OPENING_WEAPON_LEVEL = 10;

// These are the five lines of ContextGame's message slots; any other line is refused before it
// reaches a display.
bool validLine(int32_t line) { return line == 1 || line == 2 || line == 3 || line == 8 || line == 9; }

// A text id a peer may name: none (0 or below shows the text itself) or one
// of the table.
bool validTextId(int32_t id) { return id < Language::TEXT_COUNT; }

std::string tableText(int32_t id) { return netText(id); }

// A text of the table that is a format, filled with one value.
std::string formatted(int32_t id, int32_t value) { return Kez::format(tableText(id).c_str(), value); }

// The name of a control's key for player 1 (the chat key is shared).
std::string keyName(int control) {
  // The name is empty without a language or with none chosen, and also for a key code outside the
  // language's table.
  if (!global || !global->language || global->language->currentLanguage < 0) return {};
  const int32_t code = global->configuration.keys[control];
  return code >= 0 && code < Language::KEY_CODES ? global->language->keyName(code) : std::string();
}

// The work of one side only: on the server (its remote calls reach the
// clients), or on a client (nothing it makes is announced).
bool onServer(NetRole* role) { return role && role->isServer; }
bool onClient(NetRole* role) { return role && !role->isServer; }

// A console line of the state changes, under the name of the operation that
// runs them on every machine.
void stateLine(bool server, const std::string& text) {
  NetLog::console(server, "GameController::local_onStateChange", text);
}

void playSound(const char* name) { GameObject::playSoundFlat(GameObject::findSound(name)); }

// Whether `part` of `whole` reaches nine tenths, decided in integers so that
// every machine and compiler agree (9 of 10 does).
bool nineTenths(int32_t part, int32_t whole) { return int64_t(part) * 10 >= int64_t(whole) * 9; }

// One routine both writes and reads. On a write the stats are flattened into the image first; on a
// read the image is unpacked only when the packet has not failed, so a cut-short packet leaves the
// stats as they were.
void doStats(Packet* p, CareerStats* stats) {
  uint8_t image[CareerStats::IMAGE_SIZE];
  if (p->mode == Packet::WRITE) stats->writeImage(image);
  p->doBytes(image, int(CareerStats::IMAGE_SIZE));
  if (p->mode == Packet::READ && !p->failed()) stats->readImage(image);
}
}  // namespace

// While holdGames is set, a fresh game does not leave its first state: local_construct skips
// STATE_ARRIVAL.
bool GameController::holdGames = false;
// Optional hooks, unset by default: they hear of each shown message, each entered state, each
// opened story and each started wave.
void (*GameController::messageShown)(int32_t, const std::string&, double) = nullptr;
void (*GameController::stateEntered)(GameController*) = nullptr;
void (*GameController::storyOpened)(GameController*, int32_t) = nullptr;
void (*GameController::waveStarted)(GameController*, int32_t) = nullptr;

GameController::GameController() = default;

// The layers and the world view are children: the object base deletes them.
// The game's sounds end with it: the audio output starts afresh.
GameController::~GameController() {
  if (kez && kez->audio) kez->audio->restart();
}

// The ground finds the running game through the controller of the role.
const bool arenaFound = (Arena::find = []() -> Arena* { return GameController::current(); }, true);

// The controller is found through the current role's root; without either it is null.
GameController* GameController::current() {
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);
  return root ? root->getGameController() : nullptr;
}

// Any stored difficulty is read as 0, 1 or 2.
int32_t GameController::getDifficulty() const { return std::clamp(difficulty, 0, 2); }

ContextBlender* GameController::getWorld() const { return dynamic_cast<ContextBlender*>(world.get()); }

ContextBackground* GameController::getBackground() const { return dynamic_cast<ContextBackground*>(background.get()); }

ContextGame* GameController::getHud() const { return dynamic_cast<ContextGame*>(hud.get()); }

// Planets outside 0..PLANET_COUNT-1 have no waves; waveWon relies on this past the last planet.
int32_t GameController::wavesOfPlanet(int32_t p) const { return p >= 0 && p < PLANET_COUNT ? wavesPerPlanet[p] : 0; }

// False for any planet out of range.
bool GameController::isLastWaveOfPlanet() const {
  return planet >= 0 && planet < PLANET_COUNT && wave == wavesPerPlanet[planet] - 1;
}

bool GameController::isWaveBeforeLast() const {
  return planet >= 0 && planet < PLANET_COUNT && wave == wavesPerPlanet[planet] - 2;
}

// Help shows only in a local game with the configuration's in-game help on; network games never
// get it.
bool GameController::inGameHelpEnabled() const {
  NetRole* role = currentRole();
  if (!role || role->gameType != NetRole::GAME_LOCAL) return false;
  return global && global->configuration.inGameHelp;
}

// False outside a running wave or while the wave has no damage to deal. Otherwise true on the
// planet's last wave, and on every wave when the current profile's option 3 is on.
bool GameController::isLastWave() const {
  if (state != STATE_WAVE_RUNNING || waveStats.damageTotal < 1) return false;
  if (isLastWaveOfPlanet()) return true;
  // The progress indicator option shows every wave's progress (solo games only).
  return global && global->profiles.getCurrentProfile().isOptionEnabled(3);
}

// Clears the wave record and the two kill counters beside it; startWave calls it before each wave,
// and waveResults before the mission ends.
void GameController::emptyWaveStats() {
  waveStats.reset();
  countedKills = 0;
  mineKills = 0;
}

// ---------------------------------------------------------------- replication

void GameController::serialize(Packet& packet) {
  // The base parts come first, then the layer pointers, the four numbers, the two progresses, four
  // more ints and the wave record; reader and writer must keep this order.
  KezBase::serialize(packet);
  TimedState::serialize(packet);
  Packet* p = &packet;
  // Everything is read into locals and checked as a whole before any member changes, so a refused
  // packet leaves the controller as it was.
  KezBase* read[3 + LAYER_COUNT] = {};
  ObjectRef* refs[3 + LAYER_COUNT] = {&background, &world, &hud};
  for (int i = 0; i < LAYER_COUNT; ++i) refs[3 + i] = &layers[i];
  // On a write read[] holds the current pointers; on a read doPointer2 fills it from the packet.
  for (int i = 0; i < 3 + LAYER_COUNT; ++i) {
    read[i] = refs[i]->get();
    p->doPointer2(&read[i]);
  }
  int32_t numbers[4] = {stage, planet, wave, difficulty};
  for (int32_t& n : numbers) p->doInt(&n);
  float progress[2] = {stageProgress, planetProgress};
  for (float& f : progress) doRawFloat(p, &f);
  int32_t more[4] = {music, reservedCounter, waveStats.damageTotal, waveStats.damageDone};
  for (int32_t& n : more) p->doInt(&n);
  // The whole wave record follows: the wave-won state decides the clean
  // sweep on every machine from its spawned and killed counts, so a machine
  // that joins in the middle of a wave needs the counts made before it came.
  CareerStats record = waveStats;
  doStats(p, &record);
  // A writer, or a reader whose packet has already failed, stops here.
  if (p->mode != Packet::READ || p->failed()) return;

  // The world view must be absent or a ContextBlender, and no layer may be the controller itself
  // or the world view.
  bool sound = !read[1] || dynamic_cast<ContextBlender*>(read[1]);
  for (int i = 3; i < 3 + LAYER_COUNT; ++i) sound = sound && read[i] != this && read[i] != read[1];
  // The display is drawn on its own at times: never one that leads back here.
  sound = sound && !drawingWouldLoop(this, read[2]);
  // The planet must index wavesPerPlanet, and both progresses and the flight time must be finite.
  sound = sound && numbers[1] >= 0 && numbers[1] < PLANET_COUNT &&
          std::isfinite(progress[0]) && std::isfinite(progress[1]) && std::isfinite(record.flightTime);
  if (!sound) {
    p->fail();
    return;
  }
  for (int i = 0; i < 3 + LAYER_COUNT; ++i) refs[i]->set(read[i]);
  stage = numbers[0];
  planet = numbers[1];
  wave = numbers[2];
  // The difficulty is clamped, not refused: 5 becomes 2.
  difficulty = std::clamp(numbers[3], 0, 2);
  stageProgress = progress[0];
  planetProgress = progress[1];
  music = more[0];
  reservedCounter = more[1];
  waveStats = record;
  // damageTotal and damageDone travel as ints and are set again after the record has been copied
  // in.
  waveStats.damageTotal = more[2];
  waveStats.damageDone = more[3];
}

// Writes or reads the saved-game layout: the numbers, the progresses, the reserved counter and,
// for a wave save only, the planet and game records. isValidSavedGame reads the same order, and
// the solo player's part follows it.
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
  // Writing ends here; a read goes on to bring each value into range.
  if (packet->mode != Packet::READ) return;
  if (packet->failed()) {
    NET_LOG("The saved progress is cut short; the game starts from its first wave.");
    return;
  }
  // A saved game is a file from outside: what it holds is brought into range.
  planet = std::clamp(numbers[1], 0, PLANET_COUNT - 1);
  // The wave is clamped after the planet, against that planet's wave count: a wave of 40 becomes
  // the planet's last.
  wave = std::clamp(numbers[2], 0, wavesPerPlanet[planet] - 1);
  stage = std::max(numbers[0], 0);
  difficulty = std::clamp(numbers[3], 0, 2);
  // A progress outside 0..1 is clamped, and a non-finite one becomes 0.
  stageProgress = progressInRange(progress[0]);
  planetProgress = progressInRange(progress[1]);
  reservedCounter = reserved;
}

// Reads a copy of the saved bytes in the layout of serializeProgress and the solo player's part.
// The save is accepted only when every part is present and each value is consistent.
bool GameController::isValidSavedGame(const Packet& saved, int32_t type) {
  std::unique_ptr<Packet> p(Packet::fromBytes(saved.buffer, saved.size()));
  // A packet that cannot be made from the bytes is refused.
  if (!p) return false;
  // A planet save holds no records and no player counters: only the numbers, the progresses, the
  // reserved counter and the weapon.
  const bool planetOnly = type == ProfileData::SAVEGAME_PLANET;
  int32_t numbers[4] = {};
  for (int32_t& n : numbers) p->doInt(&n);
  float progress[2] = {};
  for (float& f : progress) doRawFloat(p.get(), &f);
  int32_t reserved = 0;
  p->doInt(&reserved);
  CareerStats stats[2];
  if (!planetOnly)
    for (CareerStats& s : stats) doStats(p.get(), &s);
  // The player's part: its counters on a wave, then its ship's weapon.
  int32_t player[6] = {};
  if (!planetOnly)
    for (int32_t& n : player) p->doInt(&n);
  int32_t weapon[2] = {};
  for (int32_t& n : weapon) p->doInt(&n);
  // Any read past the end fails the packet, so a cut-short save is refused here.
  if (p->failed()) return false;

  const auto [stage, planet, wave, difficulty] = numbers;
  // Waves per planet as this check knows them: one on the opening planet 0, ten on each of the
  // others.
  static constexpr int32_t WAVES[PLANET_COUNT] = {1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  if (planet < 0 || planet >= PLANET_COUNT || wave < 0 || wave >= WAVES[planet]) return false;
  // The stage must match the planet and the wave: planet 0 needs stage 0, and planet 3, wave 4
  // needs 1 + (3 - 1) * 10 + 4 = 25.
  if (stage != (planet == 0 ? 0 : 1 + (planet - 1) * 10 + wave)) return false;
  if (difficulty < 0 || difficulty > 2 || reserved < 0) return false;
  // The progresses only need to be finite; serializeProgress clamps them on load.
  if (!std::isfinite(progress[0]) || !std::isfinite(progress[1])) return false;
  for (const CareerStats& s : stats) {
    if (!std::isfinite(s.flightTime) || s.flightTime < 0.0) return false;
    for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i)
      if (s.counter(i) < 0) return false;
  }
  for (int32_t n : player)
    if (n < 0) return false;
  // The weapon type must be one a ship knows, and its level must not be negative.
  return weapon[0] >= 0 && weapon[0] < PlayerObject::WEAPON_TYPES && weapon[1] >= 0;
}

// ---------------------------------------------------------------- states and the tick

void GameController::onStateChange() {
  NetRole* role = currentRole();
  // A client learns of the server's changes through the forced state and the
  // trigger, so every machine runs each entry exactly once.
  if (!onServer(role)) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  netForceState(state);
  rpcOnStateChange();
}

// This acts only when F1 changes state, and only while debug keys are on. Held, it puts the camera
// at minus the view width; released, at minus half of it. A width of 800 gives -800 and -400.
void GameController::debugZoom() {
  if (!kez || kez->debugOff || !kez->input) return;
  const bool down = (kez->input->keys[InputCodes::DIK_F1] & 0x80) != 0;
  if (down == zoomKeyWasDown) return;
  zoomKeyWasDown = down;
  const int32_t width = kez->pKezGraphics ? kez->pKezGraphics->fovWidth : GameField::WIDTH;
  const float z = down ? -float(width) : -float(width / 2);
  if (camera) camera->position.z = z;
  // The world view's camera blend gets the same depth, in its origin and its position.
  if (ContextBlender* view = getWorld())
    if (CameraBlend* blend = view->getCameraBlend()) blend->origin.z = blend->position.z = z;
}

void GameController::tickContents(double time, double dt) {
  debugZoom();
  NetRole* role = currentRole();
  // The server's rules run only once a player has joined; until then the controller's children are
  // not ticked either.
  if (onServer(role)) {
    RootObject* root = RootObject::of(role);
    if (!root || root->countPlayers() == 0) return;
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    KezBase* waves = getLayer(WAVE_LAYER);
    // A running wave is won when the wave layer has no children left.
    if (state == STATE_WAVE_RUNNING && waves && !waves->firstKezChild()) netSetState(STATE_WAVE_WON, 0.0);
    // This is checked after the wave check in the same tick, so a wave emptied by the last
    // player's loss still leads to GAME_LOST being set.
    if (state == STATE_WAVE_RUNNING || state == STATE_WAVE_WON || state == STATE_PLANET_WON) {
      bool allOut = true;
      for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) allOut = allOut && p->bOut;
      if (allOut) netSetState(STATE_GAME_LOST, 0.0);
    }
    // Only the server adds flight time; clients receive it in the replicated wave record.
    waveStats.flightTime += dt;
  }
  Context::tickContents(time, dt);
  // Every machine prunes its target proxies after its children have ticked.
  dropStaleProxies(enemyTargets);
  dropStaleProxies(playerTargets);
}

// Marks each child that is not a GameObjectShapeProxy or whose shape is gone, then ends each
// marked child.
void GameController::dropStaleProxies(KezBase& layer) {
  for (KezBase* c = layer.firstKezChild(); c;) {
    // The next sibling is taken first, as the current child may be deleted below.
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

void GameController::netPostReplicate() {
  NetRole* role = currentRole();
  // Only clients act after a replication; a number outside 0..MUSIC_COUNT-1 starts nothing.
  if (!onClient(role)) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  // A machine that joins later hears what the others hear.
  if (music >= 0 && music < MUSIC_COUNT) local_playMusic(music);
}

// ---------------------------------------------------------------- drawing

void GameController::renderContents() {
  NetRole* role = currentRole();
  // The second local player's client draws only its display and none of the controller's other
  // children.
  if (role && role->gameType == NetRole::GAME_TWO_PLAYERS && role->bSecondLocalPlayer) {
    if (ContextGame* display = getHud()) display->render();
    return;
  }
  Context::renderContents();
  // Bit 256 of the debug level draws every proxy's hit shape.
  if (!kez || !(kez->debugLevel & 256)) return;
  for (KezBase* layer : {&enemyTargets, &playerTargets})
    for (KezBase* c = layer->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c))
        if (HitSphere* shape = proxy->getShape()) shape->drawDebug();

  // The statistics are the server's: only its own world draws them, never a
  // client's, not even the one whose process hosts the server.
  if (!onServer(role) || !global) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  if (FontQuad* font = global->fonts[1]) {
    // Three lines of flight time, 20 units apart from the centre downwards: wave, planet and game.
    const double times[3] = {waveStats.flightTime, planetStats.flightTime, gameStats.flightTime};
    const char* labels[3] = {"wave time: %.3lf", "planet time: %.3lf", "game time: %.3lf"};
    for (int i = 0; i < 3; ++i)
      font->drawTextAt(0.0f, float(-20 * i), 0.0f, 0xFFFFFFFFu, 0, Kez::format(labels[i], times[i]).c_str());
  }
  FontQuad* font = global->fonts[0];
  if (!font) return;
  // Each row pairs a label with a member pointer, so one loop prints the same counter from all
  // three records.
  static constexpr struct {
    const char* label;
    int32_t CareerStats::*counter;
  } ROWS[15] = {{"score: %d", &CareerStats::score},
                {"shotsFired: %d", &CareerStats::shotsFired},
                {"shotsImpacted: %d", &CareerStats::shotsImpacted},
                {"missilesUsed: %d", &CareerStats::missilesUsed},
                {"livesLost: %d", &CareerStats::livesLost},
                {"powerupsSpawned: %d", &CareerStats::powerupsSpawned},
                {"powerupsCollected: %d", &CareerStats::powerupsCollected},
                {"foodSpawned: %d", &CareerStats::foodSpawned},
                {"foodCollected: %d", &CareerStats::foodCollected},
                {"coinsSpawned: %d", &CareerStats::coinsSpawned},
                {"coinsCollected: %d", &CareerStats::coinsCollected},
                {"enemiesSpawned: %d", &CareerStats::enemiesSpawned},
                {"enemiesKilled: %d", &CareerStats::enemiesKilled},
                {"largestMultikill: %d", &CareerStats::largestMultikill},
                {"wavesFlown: %d", &CareerStats::wavesFlown}};
  // Rows run 10 units apart from y = -100: the wave's value with its label at x 0, the planet's at
  // -100 and the game's at -150.
  for (int i = 0; i < 15; ++i) {
    const float y = float(-100 - 10 * i);
    font->drawTextAt(0.0f, y, 0.0f, 0xFFFFFFFFu, 0, Kez::format(ROWS[i].label, waveStats.*ROWS[i].counter).c_str());
    font->drawTextAt(-100.0f, y, 0.0f, 0xFFFFFFFFu, 0, Kez::format("%d", planetStats.*ROWS[i].counter).c_str());
    font->drawTextAt(-150.0f, y, 0.0f, 0xFFFFFFFFu, 0, Kez::format("%d", gameStats.*ROWS[i].counter).c_str());
  }
}

// ---------------------------------------------------------------- construction

void GameController::construct() {
  // Construction goes through GameControllerConstructRPC; local_construct holds the work.
  GameControllerConstructRPC m(this);
  m.run();
}

void GameController::local_construct() {
  NetRole* role = currentRole();
  KEZ_ASSERT(role);
  // The difficulty comes from the current profile's skill level, clamped; it is 0 without a
  // global.
  difficulty = global ? std::clamp(global->profiles.getCurrentProfile().skillLevel, 0, 2) : 0;
  // Every machine makes these in this order, so they get the same ids.
  auto* backdrop = new ContextBackground();
  role->registerObject(backdrop, 0);
  background.set(backdrop);
  netAddChild(backdrop);
  auto* view = new ContextBlender();
  role->registerObject(view, 0);
  world.set(view);
  netAddChild(view);
  auto* display = new ContextGame();
  role->registerObject(display, 0);
  hud.set(display);
  netAddChild(display);
  // Each layer is a plain KezBase added under the world view.
  for (ObjectRef& layer : layers) {
    auto* node = new KezBase();
    role->registerObject(node, 0);
    layer.set(node);
    view->netAddChild(node);
  }
  // Clients stop here, and their state follows the server's.
  if (!role->isServer) return;
  // What follows is the server's: its state calls reach the clients.
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  RootObject* root = RootObject::of(role);
  // A wave save in savegames[0] wins over a planet checkpoint in savegames[1]. Either one skips
  // the arrival and shows the planet's title 3 s later.
  if (Packet* saved = root ? root->savegames[0].get() : nullptr) {
    NET_CONSOLE(true, "Restored wave progress...");
    serializeProgress(false, saved);
    netSetState(STATE_PLANET_TITLE, 3.0);
  } else if (Packet* checkpoint = root ? root->savegames[1].get() : nullptr) {
    NET_CONSOLE(true, "Starting from planet checkpoint...");
    serializeProgress(true, checkpoint);
    netSetState(STATE_PLANET_TITLE, 3.0);
  } else if (!holdGames) {
    netSetState(STATE_ARRIVAL, 0.0);
  }
}

// ---------------------------------------------------------------- the states

void GameController::openStory(int32_t type) {
  // Opens a story of the given type as the shared overlay: the hook hears of it first, then the
  // story is registered, typed by a remote call and activated.
  NetRole* role = currentRole();
  if (storyOpened) storyOpened(this, type);
  KEZ_ASSERT(StoryOverlay::make != nullptr);
  StoryOverlay* story = StoryOverlay::make();
  role->registerObject(story, 0);
  story->rpcSetType(type);
  story->netActivate();
  if (RootObject* root = RootObject::of(role)) root->setSharedOverlay(story);
}

void GameController::setBackdrop(float vx, float vy, float vz, bool hyperspace) {
  if (ContextBackground* b = getBackground()) b->rpcSetVelocity(vx, vy, vz, hyperspace);
}

void GameController::local_onStateChange() {
  NetRole* role = currentRole();
  // Each case does its state's entry work and schedules the next state, with its delay in seconds.
  if (!role) return;
  if (stateEntered) stateEntered(this);
  RootObject* root = RootObject::of(role);
  const double hintSeconds = 4.0;
  switch (state) {
    case STATE_ARRIVAL:
      // The opening story is type 1, and the planet intro follows a second later.
      openStory(1);
      netSetState(STATE_PLANET_INTRO, 1.0);
      break;
    case STATE_PLANET_INTRO:
      // Planets 1 to 12 open stories 2 to 13, and a planet past 12 opens story 0. On planet 0
      // every ship gets OPENING_WEAPON at level 10.
      if (planet > 0) {
        openStory(planet <= 12 ? planet + 1 : 0);
      } else {
        for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
          if (PlayerObject* ship = p->getShip()) ship->setWeapon(OPENING_WEAPON, OPENING_WEAPON_LEVEL);
      }
      // Planet 1 follows the opening stage and takes that weapon back: every ship gets the default
      // weapon at level 0.
      if (planet == 1)
        for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
          if (PlayerObject* ship = p->getShip()) ship->setWeapon(WeaponTypes::DEFAULT, 0);
      netSetState(STATE_ARRIVAL_IN_SYSTEM, 1.0);
      break;
    case STATE_ARRIVAL_IN_SYSTEM:
      // On every arrival the backdrop scrolls slowly, at 25 units with hyperspace off.
      setBackdrop(0.0f, 25.0f, 0.0f, false);
      if (planet == 0) {
        if (role->gameType == NetRole::GAME_LAN || role->gameType == NetRole::GAME_INTERNET) {
          const std::string chat = keyName(Configuration::KEY_CHAT);
          setMessage(9, 0, Kez::format(tableText(TEXT_CHAT_KEY).c_str(), chat.c_str()), 3.0f);
        }
        if (inGameHelpEnabled()) {
          const std::string up = keyName(Configuration::KEY_UP), down = keyName(Configuration::KEY_DOWN),
                            left = keyName(Configuration::KEY_LEFT), right = keyName(Configuration::KEY_RIGHT);
          showHint(0,
                   Kez::format(tableText(TEXT_FLY_KEYS).c_str(), up.c_str(), down.c_str(), left.c_str(),
                               right.c_str()),
                   hintSeconds);
        }
      } else if (planet >= 2) {
        playSound("hyperspaceEngineStop");
      }
      netSetState(STATE_PLANET_TITLE, 3.0);
      break;
    case STATE_PLANET_TITLE: {
      // The planet's record starts empty, and waveResults merges each wave into it.
      planetStats.reset();
      if (planet == 0) {
        setMessage(2, TEXT_PROLOGUE, {}, 3.0f);
      } else {
        setMessage(1, planet == 5 || planet == 10 ? TEXT_DEEP_SPACE : TEXT_EN_ROUTE, {}, 3.0f);
        if (planet >= 1 && planet <= 12) setMessage(2, 0, tableText(TEXT_PROLOGUE + planet), 3.0f);
      }
      // An entry of -1 starts no music.
      static constexpr int32_t MUSIC_OF_PLANET[PLANET_COUNT] = {-1, 1, 2, 3, 1, 6, 2, 3, 1, 2, 6, 3, 7};
      // A planet out of range fails before the table is indexed.
      if (planet < 0 || planet >= PLANET_COUNT)
        ErrorManager::fail("GameController::local_onStateChange", SOURCE_FILE, __LINE__, "Should not be here");
      if (MUSIC_OF_PLANET[planet] >= 0) playMusic(MUSIC_OF_PLANET[planet]);
      netSetState(STATE_WAVE_START, 4.0);
      break;
    }
    case STATE_WAVE_START:
      // The wave is built at once, and its number shows for the 3 s before it is announced.
      startWave();
      netSetState(STATE_WAVE_ANNOUNCED, 3.0);
      break;
    case STATE_WAVE_ANNOUNCED:
      // Stages 0, 1 and 16 carry a hint for the solo player.
      if (stage == 0) showHint(0, tableText(TEXT_FIRE_AT_WILL), 0.0);
      else if (stage == 1) showHint(0, tableText(TEXT_ZORBLETS), 0.0);
      else if (stage == 16) showHint(0, tableText(TEXT_MONEY_BACK), 0.0);
      netSetState(STATE_WAVE_RUNNING, 0.1);
      break;
    case STATE_WAVE_WON:
      // waveWon and waveResults schedule their own next states.
      waveWon();
      break;
    case STATE_WAVE_RESULTS:
      waveResults();
      break;
    case STATE_PLANET_WON:
      playSound("soundMinorWin");
      // Planet 1 here means that the opening stage has just been won.
      if (planet == 1) {
        setMessage(2, TEXT_OUTSTANDING, {}, 3.0f);
        showHint(0, tableText(TEXT_STAY_OUT), hintSeconds);
      } else {
        setMessage(2, TEXT_SYSTEM_CLEAR, {}, 3.0f);
        setMessage(3, TEXT_PREPARE_WARP, {}, 3.0f);
      }
      netSetState(STATE_WAVE_RESULTS, 3.0);
      break;
    case STATE_HYPERSPACE_JUMP:
      // planet is already the one being entered. Planets 1 to 5 have tips, and the one for planet
      // 2 has the missile key filled in.
      switch (planet) {
        case 1: showTip(784, {}, 785, {}, 5.0); break;
        case 2: {
          const std::string missile = keyName(Configuration::KEY_MISSILE);
          showTip(786, {}, 0, Kez::format(tableText(TEXT_MISSILE_TIP).c_str(), missile.c_str()), 5.0);
          break;
        }
        case 3: showTip(788, {}, 789, {}, 5.0); break;
        case 4: showTip(790, {}, 791, {}, 5.0); break;
        case 5: showTip(792, {}, 793, {}, 5.0); break;
        default: break;
      }
      // From the opening stage to planet 1 there is no hyperspace: the transition follows 5 s
      // later.
      if (planet == 1) {
        netSetState(STATE_JUMP_TRANSITION, 5.0);
        break;
      }
      // Every other jump races the backdrop at 3000 units with hyperspace on and starts the engine
      // sound, for 7 s.
      setBackdrop(0.0f, 3000.0f, 0.0f, true);
      playSound("hyperspaceEngine");
      netSetState(STATE_JUMP_TRANSITION, 7.0);
      break;
    case STATE_JUMP_TRANSITION:
    case STATE_GAME_OVER_TRANSITION:
      // Only a client's screen fades: its fade effect's target is set to 1.
      if (onClient(role)) {
        RoleFlagScope clientSide(role->bExecutesOnServer, 0);
        ContextManager* screens = global ? global->contextManager : nullptr;
        if (screens && screens->fadeEffect) screens->fadeEffect->target = 1.0f;
      }
      // Two seconds later, a jump goes on to the next planet's intro and a game over goes to the
      // end.
      if (state == STATE_JUMP_TRANSITION) netSetState(STATE_PLANET_INTRO, 2.0);
      else netSetState(STATE_END, 2.0);
      break;
    case STATE_GAME_LOST:
      // The lost game is recorded first; then the music fades, and the game-over text follows 3 s
      // later.
      endGame(false);
      fadeOutMusic(2.0f);
      netSetState(STATE_GAME_OVER, 3.0);
      break;
    case STATE_GAME_OVER:
      setMessage(2, TEXT_GAME_OVER, {}, 7.0f);
      playSound("soundGameOver");
      gameOverTip();
      netSetState(STATE_GAME_OVER_TRANSITION, 10.0);
      break;
    case STATE_MISSION_WON:
      playSound("soundMinorWin");
      // The win message stays 6 s, and the closing story opens 10 s after this state began.
      setMessage(2, TEXT_EXCELLENT, {}, 6.0f);
      netSetState(STATE_ENDING, 10.0);
      break;
    case STATE_ENDING:
      openStory(14);
      netSetState(STATE_END, SOON);
      break;
    case STATE_END:
      role->quitReason = 3;
      break;
    default:
      break;
  }
}

void GameController::gameOverTip() {
  NetRole* role = currentRole();
  const double seconds = 5.0;
  // The checks run in order: stage 10, stage 20, planet 5, then the final stage.
  if (stage == 10) {
    showTip(794, {}, 795, {}, seconds);
  } else if (stage == 20) {
    showTip(796, {}, 797, {}, seconds);
  } else if (planet == 5) {
    if (isLastWaveOfPlanet()) {
      showTip(798, {}, 799, {}, seconds);
    } else {
      // Drawn on every machine, shown or not.
      const uint32_t pick = role->netRandom.getI(3);
      if (pick == 0) showTip(800, {}, 801, {}, seconds);
      else if (pick == 1) showTip(802, {}, 0, {}, seconds);
      else showTip(803, {}, 804, {}, seconds);
    }
  } else if (stage == STAGE_COUNT) {
    const uint32_t pick = role->netRandom.getI(2);
    if (pick == 0) showTip(805, {}, 806, {}, seconds);
    else showTip(807, {}, 808, {}, seconds);
  }
}

void GameController::startWave() {
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);
  // The first id the wave's objects can take, passed to the waveStarted hook.
  const int32_t firstId = role->nextUID;
  const bool last = isLastWaveOfPlanet();
  // Power-ups for whoever's gun is behind the planet's level.
  const int32_t target = planet / 2 - 1 + (last ? 3 : 0);
  for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p)) {
    PlayerObject* ship = p->getShip();
    // A missing ship counts as level 0, and so does a negative level.
    const int32_t level = ship ? std::max(ship->getWeaponLevel(), 0) : 0;
    if (level >= target) continue;
    for (int32_t i = level; i < target; ++i) WaveBuilder::get().dropPowerup(*this, p);
    p->giveBonus(BONUS_CHARITY, 0);
  }

  // The record is emptied before the wave is built, so the wave's spawns count in it.
  emptyWaveStats();
  setMessage(2, 0, formatted(TEXT_WAVE_NUMBER, stage), 3.0f);

  WaveBuilder::get().buildWave(*this, last);
  if (waveStarted) waveStarted(this, firstId);
}

void GameController::waveWon() {
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);
  // stage counts waves over the whole game, and wave counts them within the planet.
  stage += 1;
  wave += 1;
  stageProgress = std::clamp(float(stage) / float(STAGE_COUNT), 0.0f, 1.0f);
  // After the last planet there is none: planet 13 has no waves.
  if (wave >= wavesOfPlanet(planet)) {
    planet += 1;
    wave = 0;
    // planetProgress is (planet - 1) / 11: planet 1 gives 0, planet 12 gives 1, and planet 13 is
    // held at 1.
    planetProgress = std::clamp(float(planet - 1) / 11.0f, 0.0f, 1.0f);
  }
  stateLine(role->isServer != 0, Kez::format("Wave is now %d", int(stage)));
  waveStats.wavesFlown += 1;
  // A clean sweep needs at least 10 enemies spawned in the wave, each of them killed; every player
  // gets the bonus with the kill count.
  if (waveStats.enemiesSpawned >= 10 && waveStats.enemiesSpawned == waveStats.enemiesKilled)
    for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
      p->giveBonus(BONUS_CLEAN_SWEEP, waveStats.enemiesKilled);

  // Past planet 12 the mission is won. Each player gets 25000 per life and 10000 per missile,
  // computed in 64 bits and capped at INT32_MAX, so 3 lives give 75000.
  if (planet > 12) {
    for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p)) {
      p->addScore(int32_t(std::min<int64_t>(int64_t(p->lives) * 25000, INT32_MAX)));
      p->addScore(int32_t(std::min<int64_t>(int64_t(p->missiles) * 10000, INT32_MAX)));
    }
    fadeOutMusic(2.0f);
    netSetState(STATE_WAVE_RESULTS, 3.0);
  } else if (wave == 0) {
    fadeOutMusic(2.0f);
    netSetState(STATE_PLANET_WON, 3.0);
  } else if (isLastWaveOfPlanet()) {
    fadeOutMusic(2.0f);
    netSetState(STATE_WAVE_RESULTS, 3.0);
  } else {
    netSetState(STATE_WAVE_RESULTS, 1.5);
  }
}

void GameController::waveResults() {
  // wave 0 means a planet was just finished, and a planet past 12 means the mission was.
  const bool planetDone = wave == 0;
  const bool missionDone = planet > 12;
  // The wave is merged into the planet and game records before medals are judged; awardMedals
  // reads waveStats and planetStats.
  planetStats.merge(waveStats);
  gameStats.merge(waveStats);
  if (reservedCounter == 0) awardMedals(planetDone);
  if (missionDone) {
    // endGame merges waveStats once more, so it is emptied first and the last wave counts once.
    emptyWaveStats();
    endGame(true);
    netSetState(STATE_MISSION_WON, SOON);
    return;
  }
  if (planetDone && planet == 1) {
    // The opening stage is not worth a saved game.
    netSetState(STATE_HYPERSPACE_JUMP, SOON);
    return;
  }
  // Each later wave is saved, and a finished planet is also saved as a checkpoint.
  saveProgress(ProfileData::SAVEGAME_WAVE);
  if (planetDone) {
    saveProgress(ProfileData::SAVEGAME_PLANET);
    netSetState(STATE_HYPERSPACE_JUMP, SOON);
  } else {
    netSetState(STATE_WAVE_START, SOON);
  }
}

void GameController::saveProgress(int32_t type) {
  NetRole* role = currentRole();
  // Only the server of a local game with a global saves.
  if (!onServer(role) || role->gameType != NetRole::GAME_LOCAL || !global) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  RootObject* root = RootObject::of(role);
  const bool planetOnly = type == ProfileData::SAVEGAME_PLANET;
  if (planetOnly) stateLine(true, Kez::format("Saving progress: PLANET (%d)", int(planet)));
  else stateLine(true, Kez::format("Saving progress: WAVE (%d)", int(stage)));
  // The packet holds the controller's progress and, with exactly one player, the solo player's
  // part after it, in the order isValidSavedGame reads.
  auto packet = std::make_unique<Packet>(ProfileData::MAX_SAVEGAME_PACKET);
  serializeProgress(planetOnly, packet.get());
  if (root && root->countPlayers() == 1)
    if (PlayerInfo* solo = root->findSoloPlayerInfo()) solo->serializeProgress(planetOnly ? 1 : 0, packet.get());
  global->profiles.getCurrentProfile().saveSavegamePacket(type, *packet);
  global->saveUserFiles();  // the profile now names the saved game
  // The root keeps the packet under its type, where local_construct looks for it on a restart.
  if (root) root->savegames[type] = std::move(packet);
}

SoundStream* GameController::musicEnum2SoundStream(int32_t number) {
  // Index 0 names no stream, so it plays no music; the others are looked up by name.
  static constexpr const char* STREAMS[MUSIC_COUNT] = {nullptr,          "musicGame1", "musicGame2", "musicGame3",
                                                       "musicBossFight", "musicVesk",  "musicWin",   "musicTheme"};
  // A number out of range fails before the table is indexed.
  if (number < 0 || number >= MUSIC_COUNT)
    ErrorManager::fail("GameController::musicEnum2SoundStream", SOURCE_FILE, __LINE__, "Should not be here.");
  if (!STREAMS[number] || !kez || !kez->resourceManager) return nullptr;
  return dynamic_cast<SoundStream*>(kez->resourceManager->find(STREAMS[number], true));
}

// ---------------------------------------------------------------- medals and the end of a game

void GameController::awardMedals(bool planetDone) {
  NetRole* role = currentRole();
  // Medals go only to the profile on the server of a local game.
  if (!onServer(role) || role->gameType != NetRole::GAME_LOCAL || !global) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  ProfileData& profile = global->profiles.getCurrentProfile();
  int32_t awarded = 0;
  // Each earned medal adds to the profile's count, unlocks the option after it when that option
  // exists, and counts towards the solo bonus.
  auto award = [&](int medal, bool earned) {
    if (!earned) return;
    profile.medals[medal] += 1;
    // The first of each medal 0..5 unlocks option medal + 1.
    if (medal + 1 < ProfileData::OPTION_COUNT) profile.unlocked[medal + 1] = 1;
    awarded += 1;
  };
  const CareerStats& w = waveStats;
  // The wave medals need a multikill of 30, or nine tenths of at least 10 coins, shots or food
  // collected or hit.
  award(0, w.largestMultikill >= 30);
  // Example: 9 coins of 10 give 90 >= 90 and earn the medal; 8 of 9 give 80 < 81 and do not.
  award(1, w.coinsSpawned >= 10 && nineTenths(w.coinsCollected, w.coinsSpawned));
  award(2, w.shotsFired >= 10 && nineTenths(w.shotsImpacted, w.shotsFired));
  award(3, w.foodSpawned >= 10 && nineTenths(w.foodCollected, w.foodSpawned));
  // Planet medals are judged only when a planet is done, and never for the opening stage (planet 1
  // just reached).
  if (planetDone && planet != 1) {
    const CareerStats& p = planetStats;
    award(4, p.enemiesSpawned >= 10 && nineTenths(p.enemiesKilled, p.enemiesSpawned));
    award(5, p.livesLost == 0);
    award(6, p.missilesUsed == 0);
    award(7, p.powerupsSpawned > 0 && p.powerupsCollected == 0);
  }
  RootObject* root = RootObject::of(role);
  // Only a single player gets the medal bonus, with the number of medals awarded by this call.
  if (awarded > 0 && root && root->countPlayers() == 1)
    if (PlayerInfo* solo = root->findSoloPlayerInfo()) solo->giveBonus(BONUS_MEDALS, awarded);
}

int32_t GameController::cappedScore(const CareerStats& stats) {
  // The billions and the remainder are joined in 64 bits, and a total beyond the int32 range is
  // held at its limit.
  const int64_t total = int64_t(stats.scoreBillions) * CareerStats::BILLION + stats.score;
  return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void GameController::endGame(bool won) {
  NetRole* role = currentRole();
  if (!onServer(role) || role->gameType != NetRole::GAME_LOCAL || !global) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  ProfileData& profile = global->profiles.getCurrentProfile();
  // The mission is counted in the wave record, which is then merged like any wave.
  waveStats.missionsFlown += 1;
  if (won) waveStats.missionsCompleted += 1;
  planetStats.merge(waveStats);
  gameStats.merge(waveStats);
  // While reservedCounter is above 0 the career statistics stay untouched, and the hall-of-fame
  // entry is passed false.
  if (reservedCounter == 0) profile.careerStats.merge(gameStats);
  // The statistics keep neither the stage nor the difficulty: the game's are used.
  global->profiles.addHallOfFameEntry(cappedScore(gameStats), stage, getDifficulty(), reservedCounter == 0);
  // The wave save is always cleared. A won game also drops the planet save and, on difficulty 1 or
  // 2, unlocks option 0.
  profile.clearWaveSavegame();
  if (won) {
    profile.hasSavegame[ProfileData::SAVEGAME_PLANET] = 0;
    if (getDifficulty() >= 1) profile.unlocked[0] = 1;
  }
  global->saveUserFiles();
}

// ---------------------------------------------------------------- remote calls

void GameController::rpcOnStateChange() {
  // Each wrapper builds its message and runs it; the local_ method of the same name does the work.
  GameControllerStateChangeRPC m(this);
  m.run();
}

void GameController::fadeOutMusic(float seconds) {
  GameControllerFadeOutMusicRPC m(this, seconds);
  m.run();
}

void GameController::playMusic(int32_t number) {
  GameControllerPlayMusicRPC m(this, number);
  m.run();
}

void GameController::setMessage(int32_t line, int32_t textId, const std::string& text, float seconds) {
  GameControllerSetMessageRPC m(this, line, textId, text, seconds);
  m.run();
}

void GameController::rpcBroadcastText(uint32_t hostId, int32_t line, int32_t textId, const std::string& text,
                                      float seconds) {
  GameControllerBroadcastTextRPC m(this, hostId, line, textId, text, seconds);
  m.run();
}

void GameController::showZoneBanner(const Vector3& position, float width, bool safe) {
  GameControllerShowZoneBannerRPC m(this, position, width, safe);
  m.run();
}

void GameController::blendCameras(float a, float b) {
  GameControllerBlendCamerasRPC m(this, a, b);
  m.run();
}

void GameController::local_fadeOutMusic(float seconds) {
  NetRole* role = currentRole();
  // The audio fades only on a client, but every machine records MUSIC_NONE, which serialize
  // carries to machines that join.
  if (onClient(role) && kez && kez->audio) {
    RoleFlagScope clientSide(role->bExecutesOnServer, 0);
    kez->audio->fadeOutMusic(seconds);
  }
  music = MUSIC_NONE;
}

void GameController::local_playMusic(int32_t number) {
  // The number is kept before any check, so serialize carries it even where nothing plays.
  music = number;
  NetRole* role = currentRole();
  // Music plays only on a client, never for the second local player, and only with in-game music
  // on.
  if (!onClient(role) || !kez || !kez->audio || role->bSecondLocalPlayer) return;
  if (!global || !global->configuration.inGameMusic) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  kez->audio->setMusic(musicEnum2SoundStream(number));
}

void GameController::local_setMessage(int32_t line, int32_t textId, const std::string& text, float seconds) {
  ContextGame* display = getHud();
  MessageDisplay* slot = display ? display->messenger(line) : nullptr;
  // The line and text id are checked here too, before any slot or hook sees them.
  if (!validLine(line) || !validTextId(textId)) {
    NET_LOG("A message for line %d with text %d; it is dropped.", int(line), int(textId));
    return;
  }
  // A text that is not the table's is shown as it stands, never as a format.
  const std::string shown = textId > 0 ? tableText(textId) : text;
  // The hook hears the message even where no display exists, as on the server.
  if (messageShown) messageShown(line, shown, seconds);
  if (slot) slot->showMessage(shown, seconds);
}

void GameController::local_broadcastText(uint32_t hostId, int32_t line, int32_t textId, const std::string& text,
                                         float seconds) {
  NetRole* role = currentRole();
  // Only the machine whose hostUID matches shows the text; the others drop it.
  if (role && hostId == role->hostUID) local_setMessage(line, textId, text, seconds);
}

void GameController::local_showZoneBanner(const Vector3& position, float width, bool safe) {
  // A width that is no size makes no banner (its ring would be nonsense).
  if (!std::isfinite(width) || width < 0.0f || !std::isfinite(position.x) || !std::isfinite(position.y) ||
      !std::isfinite(position.z)) {
    NET_LOG("A zone banner of width %g; it is dropped.", double(width));
    return;
  }
  NetRole* role = currentRole();
  KezBase* layer = getLayer(BANNER_LAYER);
  // Banners are made on clients only, into the banner layer.
  if (!onClient(role) || !layer) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  // The position is cut to whole units: 12.7 becomes 12 and -3.4 becomes -3.
  const float x = std::trunc(position.x), y = std::trunc(position.y);
  layer->append(WaveBuilder::get().makeZoneBanner(x, y, position.z, width, safe));
}

void GameController::local_blendCameras(float a, float b) {
  // The background and the world view both shake with the same two values.
  for (ContextBlender* view : {static_cast<ContextBlender*>(getBackground()), getWorld()})
    if (CameraBlend* blend = view ? view->getCameraBlend() : nullptr) blend->shake(double(a), double(b));
}

void GameController::showHint(int32_t kind, const std::string& text, double seconds) {
  NetRole* role = currentRole();
  // Hints go only to a solo local game, spoken through the ship's rpcSay; without a ship nothing
  // shows.
  if (!role || role->gameType != NetRole::GAME_LOCAL) return;
  RootObject* root = RootObject::of(role);
  if (!root || root->countPlayers() != 1) return;
  PlayerInfo* solo = root->findSoloPlayerInfo();
  if (PlayerObject* ship = solo ? solo->getShip() : nullptr) ship->rpcSay(kind, text, float(seconds));
}

void GameController::showTip(int32_t textId1, const std::string& text1, int32_t textId2, const std::string& text2,
                             double seconds) {
  if (!inGameHelpEnabled()) return;
  setMessage(8, textId1, text1, float(seconds));
  if (textId2 != 0 || !text2.empty()) setMessage(9, textId2, text2, float(seconds));
}

// ---------------------------------------------------------------- wire forms

void GameControllerFadeOutMusicRPC::serialize(Packet* p) {
  // Each serialize writes or reads the same fields in the same order, after the target.
  serializeTarget(p);
  p->doFloat16(&seconds);
}

// isValid refuses a call without a target, or with a number that is not finite, before it runs.
bool GameControllerFadeOutMusicRPC::isValid() const { return target && std::isfinite(seconds); }

void GameControllerPlayMusicRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&number);
}

// An out-of-range number is logged and refused, so musicEnum2SoundStream never receives it.
bool GameControllerPlayMusicRPC::isValid() const {
  if (!target) return false;
  if (number >= 0 && number < GameController::MUSIC_COUNT) return true;
  NET_LOG("Music %d is not in the table; the call is dropped.", int(number));
  return false;
}

void GameControllerSetMessageRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&line);
  p->doInt(&textId);
  // The text is bounded by MAX_TEXT in either direction.
  p->doCString(&text, MAX_TEXT);
  p->doFloat16(&seconds);
}

bool GameControllerSetMessageRPC::isValid() const {
  return target && validLine(line) && validTextId(textId) && std::isfinite(seconds);
}

void GameControllerBroadcastTextRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The host id goes as four bytes, lowest first; on a read it is rebuilt from them, so all 32
  // bits travel as they are.
  uint8_t b[4] = {uint8_t(hostId), uint8_t(hostId >> 8), uint8_t(hostId >> 16), uint8_t(hostId >> 24)};
  p->doBytes(b, 4);
  hostId = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  p->doInt(&line);
  p->doInt(&textId);
  p->doCString(&text, GameControllerSetMessageRPC::MAX_TEXT);
  p->doFloat16(&seconds);
}

bool GameControllerBroadcastTextRPC::isValid() const {
  return target && validLine(line) && validTextId(textId) && std::isfinite(seconds);
}

void GameControllerShowZoneBannerRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&position);
  p->doFloat16(&width);
  p->doBool(&safe);
}

bool GameControllerShowZoneBannerRPC::isValid() const {
  // A negative or non-finite width is refused, as local_showZoneBanner would drop it too.
  return target && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(width) && width >= 0.0f;
}

void GameControllerBlendCamerasRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&a);
  p->doFloat16(&b);
}

bool GameControllerBlendCamerasRPC::isValid() const { return target && std::isfinite(a) && std::isfinite(b); }

// ---------------------------------------------------------------- the area hit

void GameController::rpcSendMessage(KezBase* attacker, int32_t damage, int32_t kindMask, const Vector3& position) {
  // The area hit runs as a remote call, and local_hitAllEnemies does the work.
  GameControllerSendMessageRPC m(this, attacker, damage, kindMask, position);
  m.run();
}

void GameController::local_hitAllEnemies(KezBase* attacker, int32_t damage, int32_t kindMask,
                                         const Vector3& position) {
  // The shapes are gathered first: a hit may end its object (and its
  // proxies) while the layer is walked.
  std::deque<ObjectRef> shapes;
  // One shape per owner object, so an enemy with several shapes is hit once per call.
  std::unordered_set<const GameObject*> owners;
  for (KezBase* c = enemyTargets.firstKezChild(); c; c = c->nextKezSibling()) {
    auto* proxy = dynamic_cast<GameObjectShapeProxy*>(c);
    HitSphere* shape = proxy ? proxy->getShape() : nullptr;
    if (!shape || !shape->bActive) continue;
    GameObject* owner = shape->getOwnerObject();
    // Inactive shapes, ownerless ones, collision-exempt objects and players' ships are left out.
    if (!owner || owner->bCollisionExempt || dynamic_cast<PlayerObject*>(owner)) continue;
    if (!owners.insert(owner).second) continue;
    shapes.emplace_back();
    shapes.back().set(shape);
  }
  // Each ref is read again and checked as a HitSphere just before its hit.
  for (ObjectRef& ref : shapes)
    if (auto* shape = dynamic_cast<HitSphere*>(ref.get()))
      shape->forwardHit(attacker, damage, kindMask, position.x, position.y, position.z);
}

void GameControllerSendMessageRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The attacker travels as an object reference, followed by the damage, the kind mask and the
  // position.
  rpcDoReference(p, &attacker);
  p->doInt(&damage);
  p->doInt(&kindMask);
  p->doVector2(&position);
}

bool GameControllerSendMessageRPC::isValid() const {
  return target && std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}
