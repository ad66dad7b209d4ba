#pragma once
#include <cstdint>

#include "game/enemies/EnemyGroup.h"

// The last planet's boss: a giant egg that slides down until its place is
// on the field's top edge (its picture hangs below it), guarded by four ray
// guns (its members) that roam under its shell. It is broken five times: each time its hit points run
// out it cracks, gets 80000 hit points again and sends a formation of 2n
// hunting zorblets (n the new stage), two gifts and two power-ups. The fifth
// break bursts it: four power-ups, the Vesk takes its place, and the
// enemy's death follows (its points, thirty coins, removal with its guns).
//
// Unlike other groups it counts as an enemy, and it stays when it has no
// member left. Everything it makes it makes inside calls every machine runs,
// in one order, so every machine holds the same objects under the same ids;
// its hit points are never scaled by the players or the planet.
//
// Replication, after the enemy's: stage (signed varint). From a peer a stage
// outside 0..4 fails the packet.
class BossEgg : public EnemyGroup {
  KEZ_DECLARE_CLASS(BossEgg)
 public:
  static constexpr int32_t HIT_POINTS = 80000;
  static constexpr int32_t LAST_STAGE = 4;
  // The hit disc: radius 750, centred 750 above the origin of the egg's
  // frame, so its lowest point is that origin.
  static constexpr float DISC_RADIUS = 750.0f;
  // Crack sounds come at most this often.
  static constexpr double CRACK_SOUND_GAP = 0.5;
  // The egg's picture's height when there is no picture (a game without
  // graphics); the picture of the data has this height.
  static constexpr float PICTURE_HEIGHT = 256.0f;

  struct Stretch {
    float xMin, xMax;
  };
  // The four guns' stretches, left to right.
  static Stretch gunStretch(int i);
  // Where the egg starts: above the field by 1.5 picture heights.
  static float entryY(float pictureHeight);

  // Counted, stays when empty, its points, its thirty coins, its picture.
  BossEgg();

  // Keeps the time (the clock of the crack sounds); the group's tick.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  void onHit(float x, float y, float z, bool killed) override;
  // A crack (the next stage) or, at the fifth break, the burst.
  void onDestroyed(KezBase* attacker) override;

  // Remote calls (server and every client).
  void construct();
  void setStage(int32_t n);
  void local_construct();
  void local_setStage(int32_t n);

  static bool stageValid(int32_t n) { return n >= 0 && n <= LAST_STAGE; }

  int32_t stage = 0;
  double lastCrackSound = 0.0;
  double now = 0.0;

 private:
  // One power-up above the top edge, anywhere across (two shared draws).
  void dropPowerup();
};

class BossEggConstructRPC : public TargetedRPC<BossEgg> {
  KEZ_DECLARE_CLASS(BossEggConstructRPC)
 public:
  explicit BossEggConstructRPC(BossEgg* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second driver would leave the first behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// setStage(n): n as a signed varint. A stage outside 0..4 is dropped with a
// log line (a large one would build a formation of 2n zorblets).
class BossEggSetStageRPC : public TargetedRPC<BossEgg> {
  KEZ_DECLARE_CLASS(BossEggSetStageRPC)
 public:
  BossEggSetStageRPC(BossEgg* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), stage(n) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&stage);
  }
  bool isValid() const override;
  void execute() override { target->local_setStage(stage); }
  int32_t stage;
};
