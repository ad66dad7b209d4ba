#pragma once
#include <cstdint>

#include "engine/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/enemies/Enemy.h"

class Texture;

// The common enemy: a winged creature that flaps along the paths it is
// given, blinks, bobs when hit, drops eggs and bursts into smoke when
// destroyed. Its body skin follows the planet; one in two hundred is a rare
// coin-carrying kind (skin 24 for good). With the style flag it flies
// upright and leans against its horizontal direction instead of facing it.
//
// Replication, after the enemy's: skin (signed varint), styleFlag (bit). From
// a peer a skin outside 0..24 fails the packet (and setSkin is dropped).
class Zorblet : public Enemy {
  KEZ_DECLARE_CLASS(Zorblet)
 public:
  static constexpr int32_t SKIN_COUNT = 25;
  static constexpr int32_t RARE_SKIN = 24;

  // The local looks: blink length, flap phase (replaced by a shared draw in
  // the construct call), the wings and the closed eyes.
  Zorblet();

  // Flaps, bobs and follows the driver; blinks; then the enemy's tick.
  void tick(double time, double dt) override;
  // The wings, the body, then (detail 1 or more) the closed eyes.
  void render() override;
  // The enemy's activation, then the fire times, points, loot and skin.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;

  void onHit(float x, float y, float z, bool killed) override;
  // An egg under the same id on every machine.
  void onFire(float x, float y, float z, int32_t value) override;
  // The egg of a fire event at (x, y, z), dropped straight down; every
  // machine runs it (one shared draw) so the egg has the same id everywhere.
  static void dropEgg(float x, float y, float z);
  void onDestroyed(KezBase* attacker) override;
  // Client roles only (both do nothing elsewhere): one of the six pluck
  // sounds at a hit; a zorblet's end where it was, `puffs` puffs of smoke, a
  // feather from Detail 1 up and one of the six cries.
  static void playPluck(const Vector3& at);
  static void showDeath(const Vector3& at, int32_t puffs);

  // The first body skin of the game's planet.
  static int32_t getSkinForLevel();
  // The body image of `skin` ("Unknown skin." outside 0..24).
  void updateSkinEnum();

  // Remote calls (server and every client).
  void construct();
  void setSkin(int32_t n);
  void setStyleFlag(bool flag);
  void local_construct();
  void local_setSkin(int32_t n);
  void local_setStyleFlag(bool flag) { styleFlag = flag ? 1 : 0; }

  float size = 1.0f;
  float flapSpeed = 1.0f;
  float blinkDuration = 0.0f;
  int32_t skin = 0;
  uint8_t styleFlag = 0;
  double lastPluckTime = 0.0;
  float flapPhase = 0.0f;
  Texture* wingsSkin = nullptr;
  InterpolatedValue hitBounce{2, 4.0f, true, false};
  Renderable wings;
  Renderable blink;
  double blinkTimer = 0.0;
  // The time of the last tick (the clock of the hit sound's pause).
  double now = 0.0;
};

class ZorbletConstructRPC : public TargetedRPC<Zorblet> {
  KEZ_DECLARE_CLASS(ZorbletConstructRPC)
 public:
  explicit ZorbletConstructRPC(Zorblet* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

class ZorbletSetSkinRPC : public TargetedRPC<Zorblet> {
  KEZ_DECLARE_CLASS(ZorbletSetSkinRPC)
 public:
  ZorbletSetSkinRPC(Zorblet* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), skin(n) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&skin);
  }
  bool isValid() const override;
  void execute() override { target->local_setSkin(skin); }
  int32_t skin;
};

class ZorbletSetStyleFlagRPC : public TargetedRPC<Zorblet> {
  KEZ_DECLARE_CLASS(ZorbletSetStyleFlagRPC)
 public:
  ZorbletSetStyleFlagRPC(Zorblet* t = nullptr, bool f = false) : TargetedRPC(3, t), flag(f) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doBool(&flag);
  }
  void execute() override { target->local_setStyleFlag(flag); }
  bool flag;
};

// The zorblet's own copies of the event calls' shapes: registered, never
// sent (the events travel through the enemy's calls).
class ZorbletHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(ZorbletHitRPC)
};

class ZorbletFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(ZorbletFireRPC)
};

class ZorbletDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(ZorbletDestroyedRPC)
};
