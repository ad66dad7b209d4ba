#pragma once
#include <cstdint>

#include "game/enemies/EnemyGroup.h"

// A wandering group: whenever its path is used up the server gives it a
// curved leg to a random point of a rectangle, carrying its members along.
// A leg starts along the group's heading and ends along the line from the
// start to the target; a target where the group stands is flown to along the
// heading, and a leg shorter than one unit is not made (its draws are), so a
// group whose rectangle is a point comes to rest there instead of getting a
// new mover every tick.
//
// Replication: the enemy's. From a peer the construct values must be numbers.
class WaveEnemyC : public EnemyGroup {
  KEZ_DECLARE_CLASS(WaveEnemyC)
 public:
  // Legs shorter than this are not flown.
  static constexpr float MIN_LEG = 1.0f;

  void tick(double time, double dt) override;

  // Remote call (server and every client).
  void construct(float speed, bool flag, float tangent, float x0, float x1, float y0, float y1);
  void local_construct(float speed, bool flag, float tangent, float x0, float x1, float y0, float y1);

  float legSpeed = 0.0f;
  uint8_t legFlag = 0;
  float tangentLength = 0.0f;
  float xMin = 0.0f, xMax = 0.0f;
  float yMin = 0.0f, yMax = 0.0f;
};

class WaveEnemyCConstructRPC : public TargetedRPC<WaveEnemyC> {
  KEZ_DECLARE_CLASS(WaveEnemyCConstructRPC)
 public:
  WaveEnemyCConstructRPC(WaveEnemyC* t = nullptr, float s = 0, bool f = false, float tl = 0, float x0 = 0,
                         float x1 = 0, float y0 = 0, float y1 = 0)
      : TargetedRPC(3, t), speed(s), flag(f), tangent(tl), xMin(x0), xMax(x1), yMin(y0), yMax(y1) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(speed, flag, tangent, xMin, xMax, yMin, yMax); }
  float speed;
  bool flag;
  float tangent, xMin, xMax, yMin, yMax;
};
