// The wave build: the stage's power-ups, the wave's container, which wave a
// stage is, its texts, the stage table of the scripted waves and the boss of
// every planet. The game's controller reaches it through its wave builder,
// set here when the program loads.
#include "game/waves/WaveScripts.h"

#include <initializer_list>
#include <iterator>

#include "engine/Kez.h"
#include "game/core/GameField.h"
#include "game/core/Global.h"
#include "game/enemies/BossEgg.h"
#include "game/enemies/BossMotherZorblet.h"
#include "game/enemies/BossSphereShip.h"
#include "game/enemies/BossUfoVariant1.h"
#include "game/enemies/BossUfoVariant2.h"
#include "game/enemies/BossUfoVariant3.h"
#include "game/enemies/BossUfoVariant4.h"
#include "game/enemies/BossZorblet.h"
#include "game/enemies/BossZorbletClothed.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"
#include "game/play/GameController.h"
#include "game/play/WaveBuilder.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/DangerZoneBanner.h"
#include "game/weapons/SafeZoneBanner.h"
#include "game/waves/WaveKit.h"
#include "game/waves/WaveScriptValues.h"

namespace {
// Text ids of the closed stage and the asteroid wave, used by `createWave` below.
constexpr int32_t TEXT_CLOSED_1 = 712;
constexpr int32_t TEXT_CLOSED_2 = 713;
constexpr int32_t TEXT_CLOSED_3 = 714;
constexpr int32_t TEXT_ASTEROIDS = 715;
constexpr int32_t TEXT_OBLIGATORY = 716;

// The texts of the wave starts and the bosses.
enum WaveStartText : int32_t {
  // Ids of the wave-start and boss texts; TEXT_FIRST_BODY is the base of a run of ids indexed by
  // the wave number on planet 12.
  TEXT_WARP = 756,
  TEXT_CANT_TAKE_MORE = 757,
  TEXT_INCOMING = 758,
  TEXT_HANG_IN = 759,
  TEXT_LAST_ONE = 760,
  TEXT_PASSING_THROUGH = 761,
  TEXT_FIRST_BODY = 762,
  TEXT_MERCURY = 770,
  TEXT_WOO_HOO = 772,
  TEXT_BONUS_CHALLENGE = 773,
  TEXT_WHATS_THIS = 726,
  TEXT_MYSTERIOUS_SHIP = 727,
  TEXT_SHOW_EM = 717,
  TEXT_TWINS = 728,
  TEXT_CLONES = 733,
  TEXT_UFO_ENCOUNTER = 718,
  TEXT_UFO_FOOTNOTE = 719,
  TEXT_UFO_SIGHTING = 724,
  TEXT_UFO_HOSTILE = 725,
  TEXT_UFO_CLOSE_ENCOUNTERS = 729,
  TEXT_ZORBLET_KIND = 730,
  TEXT_UFO_APPROACHING = 734,
  TEXT_VESK_STAR = 736,
  TEXT_YOU_WILL_PAY = 737,
  TEXT_BLAST_FROM_THE_PAST = 720,
  TEXT_MOTHER_ZORBLET_SHIP = 721,
  TEXT_COLD_IN_SPACE = 722,
  TEXT_TURN_UP_THE_HEAT = 723,
  TEXT_HOT_IN_HERE = 731,
  TEXT_JUST_ME = 732,
  TEXT_HAT_ON = 735,
};

// A text of the table that is a format, filled with one value.
std::string formatted(int32_t id, int32_t value) { return Kez::format(netText(id).c_str(), value); }

// The wave that is closed: texts and an empty container.
constexpr int32_t CLOSED_STAGE = 16;

enum class Script {
  GreatBall,
  Surround,
  SineWave,
  Harmonics,
  Acrobatics,
  Reinforcements,
  Terminators,
  Geometry,
  SquareDance,
  Huddle,
  MissileStrike,
  MissileStorm,
  Minefield,
  MinefieldWide,
  BalloonPop,
  CloseEncounters,
  EggshipsBehind,
  EggshipFlyBy,
};

// One scripted wave: its stage, its script and the script's arguments in
// call order (whole numbers stand for the integer and flag arguments).
struct StageRow {
  int32_t stage;
  Script script;
  float args[7];
};

// Stages 35 and 115 call their script twice; both results are attached, in
// this order.
constexpr StageRow STAGE_TABLE[] = {
    {2, Script::Acrobatics, {16, 250.0f, 0, 0}},
    {3, Script::BalloonPop, {20, 1.5f, 50.0f, 75.0f, 3, 4}},
    {5, Script::MissileStrike, {12, 0.5f, 250.0f}},
    {8, Script::GreatBall, {2, 3}},
    {12, Script::Harmonics, {1}},
    {13, Script::Geometry, {10, 3, 100.0f}},
    {15, Script::Minefield, {12, 1.0f, 3.0f, 100.0f, 0.5f, 3.0f, 3.0f}},
    {18, Script::Surround, {12, 250.0f}},
    {22, Script::Huddle, {10, 3, 5, 50.0f}},
    {23, Script::CloseEncounters, {20, 0.25f, 2.5f, 100.0f, 300.0f}},
    {25, Script::EggshipFlyBy, {18, 2.0f, 150.0f, 1}},
    {28, Script::SquareDance, {10, 3, 100.0f, 3, 3}},
    {32, Script::Terminators, {30, 4}},
    {33, Script::Reinforcements, {10, 50.0f}},
    {35, Script::Acrobatics, {10, 250.0f, 0, 0}},
    {35, Script::Acrobatics, {10, 250.0f, 1, 1}},
    {38, Script::Huddle, {11, 3, 6, 65.0f}},
    {52, Script::GreatBall, {3, 2}},
    {53, Script::EggshipsBehind, {25, 1.0f, 3.0f, 100.0f, 200.0f}},
    {55, Script::BalloonPop, {30, 1.0f, 50.0f, 100.0f, 0, 3}},
    {58, Script::SquareDance, {10, 3, 125.0f, 4, 3}},
    {62, Script::SineWave, {25, 1.0f, 75.0f, 7.853982f}},
    {63, Script::Huddle, {12, 3, 7, 80.0f}},
    {65, Script::Terminators, {45, 6}},
    {68, Script::Reinforcements, {12, 100.0f}},
    {72, Script::MinefieldWide, {20, 1.0f, 3.0f, 150.0f, 0.5f, 3.0f, 3.0f}},
    {73, Script::MissileStorm, {16, 0.25f, 300.0f}},
    {75, Script::Surround, {20, 400.0f}},
    {78, Script::CloseEncounters, {35, 0.25f, 2.5f, 100.0f, 300.0f}},
    {82, Script::Harmonics, {2}},
    {83, Script::Reinforcements, {15, 125.0f}},
    {85, Script::EggshipFlyBy, {24, 1.5f, 200.0f, 0}},
    {88, Script::SineWave, {40, 0.75f, 100.0f, 6.2831855f}},
    {102, Script::SquareDance, {10, 3, 150.0f, 6, 2}},
    {103, Script::Geometry, {12, 5, 100.0f}},
    {105, Script::GreatBall, {4, 1}},
    {108, Script::BalloonPop, {50, 0.75f, 50.0f, 150.0f, 0, 1}},
    {112, Script::CloseEncounters, {40, 0.25f, 2.5f, 100.0f, 300.0f}},
    {113, Script::Terminators, {60, 8}},
    {115, Script::Acrobatics, {14, 250.0f, 0, 0}},
    {115, Script::Acrobatics, {14, 250.0f, 1, 0}},
    {118, Script::SquareDance, {10, 3, 150.0f, 4, 5}},
};

// The table covers the stages 2 to 118.
constexpr int32_t FIRST_TABLE_STAGE = 2;
constexpr int32_t LAST_TABLE_STAGE = 118;

int32_t whole(float v) { return int32_t(v); }

// The controller's way to the scripts: a script object for each request.
class Builder final : public WaveBuilder {
 public:
  // Each request wraps the controller in a fresh WaveScripts, so nothing persists from one request
  // to the next.
  void dropPowerup(GameController& gc, KezBase* player) override { WaveScripts(gc).dropPowerup(player); }
  void buildWave(GameController& gc, bool last) override { WaveScripts(gc).buildWave(last); }
  WaveEnemyB* buildFormation(GameController& gc, int32_t count, int32_t maxActive) override {
    return WaveScripts(gc).buildFormation(count, maxActive);
  }
  // Builds the banner directly; the flag alone picks the safe or danger kind.
  KezBase* makeZoneBanner(float x, float y, float z, float width, bool safe) override {
    if (safe) return new SafeZoneBanner(x, y, z, width);
    return new DangerZoneBanner(x, y, z, width);
  }
};

// A single static builder serves every controller.
Builder builder;
// The assignment runs during this file's static initialisation, which installs the builder without
// any call from the program.
const bool builderInstalled = (WaveBuilder::installed = &builder, true);
}  // namespace

// The power-up is registered before the random draws, then spawned, activated, targeted and
// attached, in that order on every machine.
void WaveScripts::dropPowerup(KezBase* player) {
  NetRole* role = currentRole();
  auto* powerup = new CollectiblePowerup();
  role->registerObject(powerup, 0);
  // Two draws in this order on every machine.
  const float a = role->netRandom.getF(0.25f);
  const float b = role->netRandom.getF(1.8f);
  // The x offset is centred on a draw of 0.9: b = 0.9 gives x = 0, and b = 1.8 gives 0.45 × WIDTH.
  const float x = float(GameField::WIDTH) * (b - 0.9f) * 0.5f;
  // Unlike x, this has no centring offset: a draw of 0 already gives y = 0.525 × HEIGHT.
  const float y = float(GameField::HEIGHT) * (a + 1.05f) * 0.5f;
  powerup->spawn(Vector3(x, y, 0.0f));
  powerup->netActivate();
  powerup->setTarget(player);
  // With no pickup layer the power-up is registered and active but attached to nothing.
  if (KezBase* pickups = gc.getLayer(GameController::PICKUP_LAYER)) pickups->netAddChild(powerup);
}

// The wave container is made, registered, constructed and activated first. The chosen script fills
// it, and it joins the wave layer last.
void WaveScripts::buildWave(bool last) {
  NetRole* role = currentRole();
  auto* container = new WaveEnemyA();
  role->registerObject(container, 0);
  // First delay 3.0 and minimum and maximum 0.001, in the parameter order that WaveKit::timedQueue
  // uses.
  container->construct(3.0, 0.001, 0.001);
  container->netActivate();

  // The backdrop climbs 25 per wave: wave 0 gives 25, wave 4 gives 125.
  const float climb = float(gc.wave + 1) * 25.0f;
  // The branches are tested in order, so the boss beats everything and planets 5 and 10 never get
  // a bonus wave. Planet 12 plays its own boss music.
  if (last) {
    gc.playMusic(gc.planet == 12 ? GameController::MUSIC_VESK : GameController::MUSIC_BOSS);
    gc.setBackdrop(0.0f, 0.0f, 0.0f, false);
    createBoss(container);
  } else if (gc.planet == 5) {
    gc.setBackdrop(0.0f, 350.0f, 0.0f, false);
    // The warp text counts from 1: wave 0 shows 1.
    gc.setMessage(2, 0, formatted(TEXT_WARP, gc.wave + 1), 3.0f);
    if (gc.wave == 0) {
      // On planet 5 only wave 0 places a zone banner, at -0.9 of the half height and 0.8 of the
      // half width wide.
      gc.showZoneBanner(Vector3(0.0f, GameField::HALF_HEIGHT * -0.9f, 0.0f), GameField::HALF_WIDTH * 0.8f, false);
    } else if (gc.wave == 8) {
      gc.setMessage(3, TEXT_CANT_TAKE_MORE, {}, 3.0f);
    }
    startCometWave(container);
  } else if (gc.planet == 10) {
    gc.setBackdrop(0.0f, climb, 0.0f, false);
    gc.setMessage(1, 0, formatted(TEXT_WAVE_NUMBER, gc.stage), 3.0f);
    gc.setMessage(2, TEXT_INCOMING, {}, 3.0f);
    // On planet 10, wave 4's text wins over the last-wave text for slot 3.
    if (gc.wave == 4) gc.setMessage(3, TEXT_HANG_IN, {}, 3.0f);
    else if (gc.isWaveBeforeLast()) gc.setMessage(3, TEXT_LAST_ONE, {}, 3.0f);
    startMeteorWave(container);
  } else if (gc.isWaveBeforeLast()) {
    gc.setBackdrop(0.0f, climb, 0.0f, false);
    if (gc.planet == 12) {
      gc.setMessage(1, TEXT_PASSING_THROUGH, {}, 3.0f);
      gc.setMessage(2, TEXT_MERCURY, {}, 3.0f);
    } else {
      gc.setMessage(1, 0, formatted(TEXT_WAVE_NUMBER, gc.stage), 3.0f);
      gc.setMessage(2, TEXT_BONUS_CHALLENGE, {}, 3.0f);
    }
    startBonusWave(container);
  } else {
    gc.setBackdrop(0.0f, climb, 0.0f, false);
    // createWave runs before planet 12's texts, so for slots 1 to 3 those calls come after any
    // that createWave makes.
    createWave(container);
    if (gc.planet == 12) {
      gc.setMessage(1, TEXT_PASSING_THROUGH, {}, 3.0f);
      // The text id advances with the wave: wave 2 gives TEXT_FIRST_BODY + 2.
      gc.setMessage(2, TEXT_FIRST_BODY + gc.wave, {}, 3.0f);
      if (gc.wave == 6) gc.setMessage(3, TEXT_WOO_HOO, {}, 3.0f);
      else gc.setMessage(3, 0, {}, 3.0f);
    }
  }
  // Without a wave layer the filled container is attached to nothing.
  if (KezBase* waves = gc.getLayer(GameController::WAVE_LAYER)) waves->netAddChild(container);
}

// Planets 0 to 12 each get their boss and texts; any other planet leaves the container empty.
void WaveScripts::createBoss(WaveEnemyA* container) {
  NetRole* role = currentRole();
  // Each boss whole, one after the other from left to right: registered, set
  // up by its construct call, activated, attached.
  auto attach = [&](Enemy* boss) {
    boss->netActivate();
    container->attachObject(boss);
  };
  // Giant zorblets at the given fractions of the field's half width.
  auto giantZorblets = [&](auto make, std::initializer_list<float> factors) {
    for (float f : factors) {
      BossZorblet* boss = make();
      // Registration is skipped when there is no current role.
      if (role) role->registerObject(boss, 0);
      boss->construct(f * GameField::HALF_WIDTH);
      attach(boss);
    }
  };
  // The one boss of planets 1, 2, 3, 4, 7, 8, 10 and 11: a saucer, the
  // mother zorblet or a clothed zorblet, set up by a construct call of no
  // argument.
  auto single = [&](auto* boss) {
    if (role) role->registerObject(boss, 0);
    boss->construct();
    attach(boss);
  };
  switch (gc.planet) {
    case 1:
      gc.setMessage(2, TEXT_UFO_ENCOUNTER, {}, 3.0f);
      // Slot 9 stays up 5 seconds, longer than the 3 of the other texts.
      gc.setMessage(9, TEXT_UFO_FOOTNOTE, {}, 5.0f);
      single(new BossUfoVariant1());
      break;
    case 2:
      gc.setMessage(2, TEXT_BLAST_FROM_THE_PAST, {}, 3.0f);
      gc.setMessage(3, TEXT_MOTHER_ZORBLET_SHIP, {}, 3.0f);
      single(new BossMotherZorblet());
      break;
    case 3:
      gc.setMessage(2, TEXT_COLD_IN_SPACE, {}, 3.0f);
      gc.setMessage(3, TEXT_TURN_UP_THE_HEAT, {}, 3.0f);
      single(new BossZorbletClothedVariant1());
      break;
    case 4:
      gc.setMessage(2, TEXT_UFO_SIGHTING, {}, 3.0f);
      gc.setMessage(3, TEXT_UFO_HOSTILE, {}, 3.0f);
      single(new BossUfoVariant2());
      break;
    case 7:
      gc.setMessage(2, TEXT_UFO_CLOSE_ENCOUNTERS, {}, 3.0f);
      gc.setMessage(3, TEXT_ZORBLET_KIND, {}, 3.0f);
      single(new BossUfoVariant3());
      break;
    case 10:
      gc.setMessage(2, TEXT_UFO_APPROACHING, {}, 3.0f);
      single(new BossUfoVariant4());
      break;
    case 0: {
      gc.setMessage(2, TEXT_SHOW_EM, {}, 3.0f);
      auto* boss = new BossZorbletVariant1();
      if (role) role->registerObject(boss, 0);
      // A construct value of 0 puts the single giant zorblet at the field's centre line.
      boss->construct(0.0f);
      attach(boss);
      break;
    }
    case 5: {
      gc.setMessage(2, TEXT_WHATS_THIS, {}, 3.0f);
      gc.setMessage(3, TEXT_MYSTERIOUS_SHIP, {}, 3.0f);
      auto* boss = new BossSphereShip();
      if (role) role->registerObject(boss, 0);
      boss->construct();
      attach(boss);
      // The banner is placed after the ship is attached, at -0.4 × HEIGHT and 100 wide.
      gc.showZoneBanner(Vector3(0.0f, -0.4f * float(GameField::HEIGHT), 0.0f), 100.0f, false);
      break;
    }
    case 6:
      gc.setMessage(2, TEXT_TWINS, {}, 3.0f);
      giantZorblets([] { return new BossZorbletVariant2(); }, {-0.5f, 0.5f});
      break;
    case 8:
      gc.setMessage(2, TEXT_HOT_IN_HERE, {}, 3.0f);
      gc.setMessage(3, TEXT_JUST_ME, {}, 3.0f);
      single(new BossZorbletClothedVariant2());
      break;
    case 9:
      gc.setMessage(2, TEXT_CLONES, {}, 3.0f);
      // Four clones at ±0.25 and ±0.75 of HALF_WIDTH, built from left to right.
      giantZorblets([] { return new BossZorbletVariant3(); }, {-0.75f, -0.25f, 0.25f, 0.75f});
      break;
    case 11:
      gc.setMessage(2, TEXT_HAT_ON, {}, 3.0f);
      single(new BossZorbletClothedVariant3());
      break;
    case 12: {
      gc.setMessage(2, TEXT_VESK_STAR, {}, 3.0f);
      gc.setMessage(3, TEXT_YOU_WILL_PAY, {}, 3.0f);
      auto* egg = new BossEgg();
      if (role) role->registerObject(egg, 0);
      egg->construct();
      attach(egg);
      break;
    }
    default:
      break;
  }
}


// Wave 0, 3 and 6 build formations, wave 5 builds asteroids or the closed stage, and the other
// waves use the stage table. The controller's `wave`, `stage` and `planet` pick the case.
void WaveScripts::createWave(WaveEnemyA* container) {
  if (gc.wave == 0 || gc.wave == 3 || gc.wave == 6) {
    createFormationWave(container);
    return;
  }
  if (gc.wave == 5) {
    if (gc.stage == CLOSED_STAGE) {
      gc.setMessage(1, TEXT_CLOSED_1, {}, TEXT_SECONDS);
      gc.setMessage(2, TEXT_CLOSED_2, {}, TEXT_SECONDS);
      gc.setMessage(3, TEXT_CLOSED_3, {}, TEXT_SECONDS);
      return;
    }
    gc.setMessage(2, TEXT_ASTEROIDS, {}, TEXT_SECONDS);
    // Planet 1 gets the obligatory text; other planets show the wave number formatted with the
    // stage in slot 1.
    if (gc.planet == 1) gc.setMessage(3, TEXT_OBLIGATORY, {}, TEXT_SECONDS);
    else gc.setMessage(1, 0, Kez::format(netText(TEXT_WAVE_NUMBER).c_str(), int(gc.stage)), TEXT_SECONDS);
    startAsteroidWave(container);
    return;
  }
  // Stages outside 2 to 118 have no rows, so the scan is skipped.
  if (gc.stage < FIRST_TABLE_STAGE || gc.stage > LAST_TABLE_STAGE) return;
  // The scan runs to the end, attaching both rows of stages 35 and 115 in table order.
  for (const StageRow& row : STAGE_TABLE) {
    if (row.stage != gc.stage) continue;
    const float* a = row.args;
    Enemy* top = nullptr;
    switch (row.script) {
      case Script::GreatBall: top = createGreatBall(whole(a[0]), whole(a[1])); break;
      case Script::Surround: top = createSurround(whole(a[0]), a[1]); break;
      case Script::SineWave: top = createSineWave(whole(a[0]), a[1], a[2], a[3]); break;
      case Script::Harmonics: top = createHarmonics(whole(a[0])); break;
      // The flags turn into bools by a comparison with zero; stage 115's second row gives (14,
      // 250.0f, true, false).
      case Script::Acrobatics: top = createAcrobatics(whole(a[0]), a[1], a[2] != 0.0f, a[3] != 0.0f); break;
      case Script::Reinforcements: top = createReinforcements(whole(a[0]), a[1]); break;
      case Script::Terminators: top = createTerminators(whole(a[0]), whole(a[1])); break;
      case Script::Geometry: top = createGeometry(whole(a[0]), whole(a[1]), a[2]); break;
      case Script::SquareDance:
        top = createSquareDance(whole(a[0]), whole(a[1]), a[2], whole(a[3]), whole(a[4]));
        break;
      case Script::Huddle: top = createHuddle(whole(a[0]), whole(a[1]), whole(a[2]), a[3]); break;
      case Script::Minefield:
        top = createMinefield(whole(a[0]), a[1], a[2], a[3], a[4], a[5], a[6]);
        break;
      case Script::MinefieldWide:
        top = createMinefieldWide(whole(a[0]), a[1], a[2], a[3], a[4], a[5], a[6]);
        break;
      case Script::CloseEncounters: top = createCloseEncounters(whole(a[0]), a[1], a[2], a[3], a[4]); break;
      case Script::EggshipsBehind: top = createEggshipsBehind(whole(a[0]), a[1], a[2], a[3], a[4]); break;
      case Script::EggshipFlyBy: top = createEggshipFlyBy(whole(a[0]), a[1], a[2], a[3] != 0.0f); break;
      case Script::MissileStrike: top = createMissileStrike(whole(a[0]), a[1], a[2]); break;
      case Script::MissileStorm: top = createMissileStorm(whole(a[0]), a[1], a[2]); break;
      case Script::BalloonPop:
        top = createBalloonPop(whole(a[0]), a[1], a[2], a[3], whole(a[4]), whole(a[5]));
        break;
    }
    // A null script result or container attaches nothing.
    if (top && container) container->attachObject(top);
  }
}
