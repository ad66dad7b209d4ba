#pragma once
#include <cstdint>

#include "engine/Renderable.h"
#include "game/enemies/Enemy.h"

// The last enemy of the mission: the blob that comes out when the egg boss
// bursts. A white blob over a smaller inner blob falls into the field (5 s),
// then roams in 2 s legs between points the server draws (x -350..350, y
// -250..250). It does not shoot and carries no loot. It has 200000 hit
// points, never scaled by players or planet.
//
// Its look is the clients' own, from the damage fraction d (0 unhurt, 1
// dead): the white blob is twice its picture's size unhurt and shrinks to
// it as d grows, squashing while it wobbles after hits; the inner blob's
// colour blends from white to magenta; it spins with its heading, never
// faster than 2 pi d radians a second.
//
// Replication: the enemy's only.
class BossVesk : public Enemy {
  KEZ_DECLARE_CLASS(BossVesk)
 public:
  static constexpr int32_t HIT_POINTS = 200000;
  static constexpr double BUBBLE_SOUND_GAP = 0.5;
  // Legs' targets lie within these bounds.
  static constexpr float LEG_MIN_X = -350.0f, LEG_MAX_X = 350.0f, LEG_MIN_Y = -250.0f, LEG_MAX_Y = 250.0f;

  // Its points and its two pictures.
  BossVesk();

  // Follows its driver; on the server a new leg whenever the last has
  // ended; on the clients wobble, scale, colour and spin; the enemy's tick.
  void tick(double time, double dt) override;
  // The inner blob, then the boss.
  void render() override;
  void onHit(float x, float y, float z, bool killed) override;
  void onDestroyed(KezBase* attacker) override;

  // Remote call (server and every client).
  void construct();
  void local_construct();

  // The damage fraction of `hp` hit points.
  float damage(int32_t hp) const;
  // The leg target of the server's draws r1, r2 in [0, 1).
  static Vector3 legTarget(float r1, float r2);
  // The tangent at a leg's target: 300 along the way from `from` to `to`,
  // or along `heading` when the two are the same point.
  static Vector3 arrivalTangent(const Vector3& from, const Vector3& to, float heading);
  // The white blob's scale at damage d with the wobble term c.
  static Vector3 blobScale(float d, float c);
  // The inner blob's colour at damage d.
  static uint32_t innerColour(float d);
  // The spin after one frame with the driver heading `heading` at damage d:
  // it changes by 0.05 cos(heading) each frame and stays within +-2 pi d.
  static float nextSpin(float spin, float heading, float d);

  int32_t maxHitPoints = HIT_POINTS;
  double lastBubbleSound = 0.0;
  float spin = 0.0f;
  float wobble = 0.0f;
  Renderable inner;
  // The time of the last tick (the clock of the bubble sounds).
  double now = 0.0;
};

class BossVeskConstructRPC : public TargetedRPC<BossVesk> {
  KEZ_DECLARE_CLASS(BossVeskConstructRPC)
 public:
  explicit BossVeskConstructRPC(BossVesk* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second driver would leave the first behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};
