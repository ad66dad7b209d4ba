// The weapons' side of the ships' kit: the weapon types, the launcher, the
// flame, the arrival ring and the ships' effects, made for the play of a
// game, which sits below the weapons and knows them only through the kit.

#include <string>

#include "game/net/NetRole.h"
#include "game/play/PlayerInfo.h"
#include "game/play/ShipKit.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExhaustSpaceship.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/MissileLauncherPlayer.h"
#include "game/weapons/PointsText.h"
#include "game/weapons/Ring.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"
#include "game/weapons/Weapon.h"

namespace {

// Play code reaches the weapon side only through these hooks, so it can make weapons, launchers,
// exhausts, arrival rings and effects without naming their classes.
class WeaponsShipKit final : public ShipKit {
 public:
  constexpr WeaponsShipKit() = default;

  bool canMakeWeapon(int32_t type) const override { return Weapon::canCreate(type); }

  // Type checks go through canMakeWeapon first, because createByType stops the program on a type
  // it cannot make.
  ShipWeapon* makeWeapon(int32_t type) const override { return Weapon::createByType(type); }

  ShipLauncher* makeLauncher() const override { return new MissileLauncherPlayer(); }

  ShipExhaust* makeExhaust() const override { return new ExhaustSpaceship(); }

  // The ring is registered with the given role before it is built for the player and activated, so
  // the caller gets it back already live.
  GameObject* makeArrivalRing(NetRole& role, PlayerInfo* player) const override {
    auto* ring = new Ring();
    role.registerObject(ring, 0);
    ring->construct(player, Ring::SHIELD_LIFE);
    ring->netActivate();
    return ring;
  }

  // Smoke and sparks are added only for a detailed explosion; the bright explosion emitter is
  // added in both cases.
  void shipExploded(const Vector3& at, bool detailed) const override {
    if (detailed) {
      EffectKit::addToEffectLayer([&] {
        return new SmokeEmitter(15, at.x, at.y, at.z, 10.0f, 60.0f, 0.0f, EffectKit::TWO_PI, 0.5, 1.0, 1.0f, 2.0f,
                                0xFF808080);
      });
      EffectKit::addToEffectLayer(
          [&] { return new Sparks(20, at.x, at.y, at.z, 50.0f, 150.0f, 0.0f, EffectKit::TWO_PI, 0, 1.0, 1.0f); });
    }
    EffectKit::addToEffectLayer([&] {
      return new ExplosionEmitter(10, at.x, at.y, at.z, 10.0f, 80.0f, 0.0f, EffectKit::TWO_PI, 1.0, 2.0, 1.5f, 2.5f,
                                  0xFFFFFFFF);
    });
  }

  void risingText(const Vector3& at, const std::string& text, uint32_t colour, double seconds) const override {
    EffectKit::addToEffectLayer([&]() -> KezBase* { return new PointsText(at.x, at.y, at.z, text, colour, seconds); });
  }
};

// Because the kit is constinit, it exists before any dynamic initializer runs. Setting `installed`
// puts it into ShipKit::installed during this file's static initialization, before main; the order
// against other files' initializers is not fixed.
constinit WeaponsShipKit kit;
const bool installed = (ShipKit::installed = &kit, true);

}  // namespace
