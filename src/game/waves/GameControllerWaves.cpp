// The wave build of the game controller: which wave a stage is, its texts,
// and the stage table of the scripted waves.
#include <iterator>

#include "engine/Kez.h"
#include "game/play/GameController.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/net/NetText.h"

namespace {
// Text table ids passed to `setMessage`; TEXT_WAVE_NUMBER is a format filled with the stage
// number.
constexpr int32_t TEXT_WAVE_NUMBER = 692;
constexpr int32_t TEXT_CLOSED_1 = 712;
constexpr int32_t TEXT_CLOSED_2 = 713;
constexpr int32_t TEXT_CLOSED_3 = 714;
constexpr int32_t TEXT_ASTEROIDS = 715;
constexpr int32_t TEXT_OBLIGATORY = 716;
constexpr float TEXT_SECONDS = 3.0f;

// The wave that is closed: texts and an empty container.
constexpr int32_t CLOSED_STAGE = 16;

// Every enumerator has its own case in the switch of `createWave`. A new script needs both a case
// there and rows in STAGE_TABLE.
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
  // Several rows may share a stage; `createWave` attaches them in table order.
  int32_t stage;
  Script script;
  // Seven slots fit the longest call (Minefield and MinefieldWide take seven arguments). Aggregate
  // initialisation zeroes the unused trailing slots, so a row like {1} for Harmonics leaves
  // a[1..6] at 0.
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
}  // namespace

// Stages are picked by wave index first: waves 0, 3 and 6 always build a formation, and wave 5
// always builds asteroids or the closed stage. Only the remaining waves reach the stage table, so
// a table row whose stage falls on one of those waves is never used.
void GameController::createWave(WaveEnemyA* container) {
  if (wave == 0 || wave == 3 || wave == 6) {
    createFormationWave(container);
    return;
  }
  if (wave == 5) {
    // The closed stage returns before the table scan, so the container stays empty and only the
    // three texts show.
    if (stage == CLOSED_STAGE) {
      setMessage(1, TEXT_CLOSED_1, {}, TEXT_SECONDS);
      setMessage(2, TEXT_CLOSED_2, {}, TEXT_SECONDS);
      setMessage(3, TEXT_CLOSED_3, {}, TEXT_SECONDS);
      return;
    }
    setMessage(2, TEXT_ASTEROIDS, {}, TEXT_SECONDS);
    // Planet 1 shows the obligatory text in slot 3. Other planets instead put the formatted wave
    // number in slot 1, passing id 0 with the ready string; stage 20 formats text 692 with 20.
    if (planet == 1) setMessage(3, TEXT_OBLIGATORY, {}, TEXT_SECONDS);
    else setMessage(1, 0, Kez::format(netText(TEXT_WAVE_NUMBER).c_str(), int(stage)), TEXT_SECONDS);
    startAsteroidWave(container);
    return;
  }
  // Every table row lies between 2 and 118, so a stage outside that range would match nothing;
  // this check skips the scan.
  if (stage < FIRST_TABLE_STAGE || stage > LAST_TABLE_STAGE) return;
  // The scan does not stop at the first match, which is how stages 35 and 115 get both of their
  // rows.
  for (const StageRow& row : STAGE_TABLE) {
    if (row.stage != stage) continue;
    const float* a = row.args;
    Enemy* top = nullptr;
    switch (row.script) {
      case Script::GreatBall: top = createGreatBall(whole(a[0]), whole(a[1])); break;
      case Script::Surround: top = createSurround(whole(a[0]), a[1]); break;
      case Script::SineWave: top = createSineWave(whole(a[0]), a[1], a[2], a[3]); break;
      case Script::Harmonics: top = createHarmonics(whole(a[0])); break;
      // The two flag slots become bools by comparing with zero. Stage 35's second row {10, 250, 1,
      // 1} calls createAcrobatics(10, 250.0f, true, true).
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
      // The fourth slot becomes the bool flag: stage 25 passes true, stage 85 false.
      case Script::EggshipFlyBy: top = createEggshipFlyBy(whole(a[0]), a[1], a[2], a[3] != 0.0f); break;
      case Script::MissileStrike: top = createMissileStrike(whole(a[0]), a[1], a[2]); break;
      case Script::MissileStorm: top = createMissileStorm(whole(a[0]), a[1], a[2]); break;
      case Script::BalloonPop:
        top = createBalloonPop(whole(a[0]), a[1], a[2], a[3], whole(a[4]), whole(a[5]));
        break;
    }
    // A null script result or a null container attaches nothing; each non-null result is attached
    // in table order.
    if (top && container) container->attachObject(top);
  }
}
