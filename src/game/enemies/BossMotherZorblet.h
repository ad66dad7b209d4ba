#pragma once
#include <cstdint>

#include "engine/Renderable.h"
#include "game/enemies/Enemy.h"

// The mother zorblet: one big picture that glides between random points of
// the upper field and fires rings of purple bolts. Its hit points run out
// nine times: each of the first eight its shell cracks a little more (an
// overlay grows opaque), it gets 1000 more hit points than before and its
// rings one bolt more; the ninth time it dies with an egg splat over the
// screen and a camera shake, clearing every enemy shot in flight. Points and
// loot come only with that death.
//
// Replication, after the enemy's: the stage (signed varint). From a peer a
// stage outside 0..8 fails the packet, and a setStage call with one is
// dropped: it would index the alpha table and overflow the hit points.
class BossMotherZorblet : public Enemy {
  KEZ_DECLARE_CLASS(BossMotherZorblet)
 public:
  static constexpr int32_t MAX_STAGE = 8;
  static constexpr float BOLT_SPEED = 256.0f;

  // The overlay's alpha at a stage (0..8), else 0.
  static uint8_t crackAlpha(int32_t stage);
  // The angle of bolt i of a ring of n drawn from `start`.
  static float boltAngle(float start, int32_t i, int32_t n);
  static bool validStage(int32_t stage) { return stage >= 0 && stage <= MAX_STAGE; }

  BossMotherZorblet();

  // Follows the driver (the overlay with it); on the server a new glide when
  // none runs; then the enemy's tick.
  void tick(double time, double dt) override;
  // The enemy's drawing, then the cracks.
  void render() override;
  // The enemy's activation, then the cracks of the stage it holds.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;

  void onHit(float x, float y, float z, bool killed) override;
  // A ring of stage + 1 bolts from one shared start angle.
  void onFire(float x, float y, float z, int32_t value) override;
  // Cracks, or dies after the eighth crack.
  void onDestroyed(KezBase* attacker) override;

  // The end of a glide for the server's two draws.
  static Vector3 glideTarget(float r1, float r2);

  // Remote calls (server and every client).
  void construct();
  void setStage(int32_t stage);
  void local_construct();
  void local_setStage(int32_t stage);

  double lastCrackTime = 0.0;
  int32_t stage = 0;
  Renderable cracks;
  // The time of the last tick: the clock of the crack sounds' pause.
  double now = 0.0;

 private:
  void applyCracks();
};

class BossMotherZorbletConstructRPC : public TargetedRPC<BossMotherZorblet> {
  KEZ_DECLARE_CLASS(BossMotherZorbletConstructRPC)
 public:
  explicit BossMotherZorbletConstructRPC(BossMotherZorblet* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

class BossMotherZorbletSetStageRPC : public TargetedRPC<BossMotherZorblet> {
  KEZ_DECLARE_CLASS(BossMotherZorbletSetStageRPC)
 public:
  BossMotherZorbletSetStageRPC(BossMotherZorblet* t = nullptr, int32_t s = 0) : TargetedRPC(3, t), stage(s) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&stage);
  }
  bool isValid() const override;
  void execute() override { target->local_setStage(stage); }
  int32_t stage;
};

// The mother zorblet's own copies of the event calls' shapes: registered,
// never sent.
class BossMotherZorbletHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(BossMotherZorbletHitRPC)
};

class BossMotherZorbletFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(BossMotherZorbletFireRPC)
};

class BossMotherZorbletDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(BossMotherZorbletDestroyedRPC)
};
