#include "game/weapons/DefaultWeapon.h"

#include <cmath>

#include "engine/KezMath.h"
#include "game/play/GameController.h"
#include "game/play/PlayerObject.h"
#include "game/core/Global.h"
#include "game/net/NetRole.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/BulletDefault1.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(DefaultWeapon, "_01ccd54f", Weapon);
KEZ_IMPLEMENT_CLASS(DefaultWeaponFireRPC, "_b9dd9858", RPC);

namespace {
// Where each place fires from (offset from the ship) and in which heading; a
// pair's - side mirrors x and turns the other way.
struct DefaultPlace {
  float dx, dy, turn;
  bool pair;
};
constexpr DefaultPlace DEFAULT_PLACES[DefaultWeapon::PLACE_COUNT] = {
    {0.0f, 0.0f, 0.0f, false},               // C
    {7.0f, 0.0f, 0.0f, true},                // T (level 1)
    {10.0f, -5.0f, 0.0f, true},              // S (level 2)
    {10.0f, -5.0f, PI / 32.0f, true},        // I
    {20.0f, -10.0f, PI / 16.0f, true},       // O
    {20.0f, -10.0f, 3.0f * PI / 32.0f, true} // F
};

BulletDefault* makeDefaultShot(DefaultWeapon::Shot shot) {
  if (shot == DefaultWeapon::SHOT_D1) return new BulletDefault1();
  return new BulletDefault();
}
}  // namespace

DefaultWeapon::DefaultWeapon() {
  type = DEFAULT;
  repeatInterval = 0.25;
  shotCost = 0.125f;
}

DefaultWeapon::Row DefaultWeapon::rowOf(int32_t level) {
  // The rows of the levels: 0 to 9, 10 to 19, 20 and above.
  using R = DefaultWeapon::Row;
  constexpr DefaultWeapon::Shot _ = DefaultWeapon::NO_SHOT, D = DefaultWeapon::SHOT_D, D1 = DefaultWeapon::SHOT_D1;
  //                                C   T  S  I   O   F
  static constexpr R LEVELS[] = {
      {{D, _, _, _, _, _}},    // 0
      {{_, D, _, _, _, _}},    // 1
      {{D, _, D, _, _, _}},    // 2
      {{D, _, _, D, _, _}},    // 3
      {{D1, _, _, D, _, _}},   // 4
      {{D, _, _, D, D, _}},    // 5
      {{D1, _, _, D, D, _}},   // 6
      {{D, _, _, D1, D, _}},   // 7
      {{D1, _, _, D1, D, _}},  // 8
      {{D, _, _, D1, D1, _}},  // 9
      {{D1, _, _, D1, D1, _}}, // 10 to 19
      {{D1, _, _, D1, D1, D1}} // 20 and above
  };
  if (level < 0) return {{_, _, _, _, _, _}};
  if (level >= 20) return LEVELS[11];
  if (level >= 10) return LEVELS[10];
  return LEVELS[level];
}

float DefaultWeapon::pitchOf(int32_t level) { return remapClamped(-0.25f, 0.25f, 0.0f, 10.0f, float(level)); }

void DefaultWeapon::local_fireAt(float x, float y, float z) {
  NetRole* role = currentRole();
  GameController* gc = GameController::current();
  KezBase* layer = gc ? gc->getLayer(GameController::PLAYER_SHOT_LAYER) : nullptr;
  const Row row = rowOf(level);
  // Every machine runs this with the same world: without a shot layer none
  // makes a shot, so the ids stay in step.
  if (role && layer) {
    KezBase* shooter = owner.get();
    for (int place = 0; place < PLACE_COUNT; ++place) {
      if (row.at[place] == NO_SHOT) continue;
      const DefaultPlace& s = DEFAULT_PLACES[place];
      const int sides = s.pair ? 2 : 1;
      for (int side = 0; side < sides; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        BulletDefault* shot = makeDefaultShot(row.at[place]);
        role->registerObject(shot, 0);
        shot->launch(shooter, x + sign * s.dx, y + s.dy, z, HALF_PI - sign * s.turn);
        shot->netActivate();
        layer->netAddChild(shot);
      }
    }
  }
  if (PlayerObject* ship = getShip()) ship->setThrust(RECOIL, RECOIL_DECAY);
  const float pitch = pitchOf(level);
  playSound(findSound("defaultWeaponSound"), Vector3(x, y, z), pitch, pitch);
}

void DefaultWeaponFireRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector3(&point);
}

bool DefaultWeaponFireRPC::isValid() const {
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
