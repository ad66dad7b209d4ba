#pragma once
#include <cstdint>

#include "engine/KezMath.h"
#include "game/enemies/Enemy.h"

class Texture;

// A rock (type 0) or a lava rock (type 1; higher types share its sheet) in
// three sizes that flies in a straight line through the field, tumbling
// through its animation, and is removed by the server once it has left the
// view moving outwards. It never fires.
//
// Replication, after the enemy's: velocity (x and y as 16-bit floats),
// tumbleSpeed (16-bit float), rockType and sizeIndex (signed varints). From a
// peer a type below 0, a size outside 0..2 or a speed that is no number fails
// the packet.
class Asteroid : public Enemy {
  KEZ_DECLARE_CLASS(Asteroid)
 public:
  static constexpr int32_t SIZES = 3;
  // Per size: the uniform scale, the hit-point base and the base points
  // before planet scaling.
  static constexpr float SCALE[SIZES] = {0.6f, 1.0f, 1.5f};
  static constexpr int32_t HIT_POINTS[SIZES] = {100, 200, 300};
  static constexpr int32_t POINTS[SIZES] = {100, 200, 400};

  // The tumble starts at a local draw.
  Asteroid();

  // Flies, tumbles, and on the server goes once out of view moving out.
  void tick(double time, double dt) override;
  // The enemy's activation, then the rock's sheet, points and loot.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  // Smoke (type 0) or fire (type 1; other types neither) and a rock sound,
  // on clients.
  void onDestroyed(KezBase* attacker) override;

  // Remote call (server and every client).
  void construct(int32_t type, float x, float y, float z, float speed, float heading, int32_t size);
  void local_construct(int32_t type, float x, float y, float z, float speed, float heading, int32_t size);

  int32_t rockType = 0;
  int32_t sizeIndex = 0;
  Vector3 velocity;
  float tumblePhase = 0.0f;
  float tumbleSpeed = 0.0f;
  Texture* rockSkin = nullptr;
};

// The rock type and size index as signed varints; the place, speed and
// heading as 16-bit floats (z arrives as 0). From a peer a type below 0, a
// size outside its table, or a value that is no number drops the call.
class AsteroidConstructRPC : public TargetedRPC<Asteroid> {
  KEZ_DECLARE_CLASS(AsteroidConstructRPC)
 public:
  AsteroidConstructRPC(Asteroid* t = nullptr, int32_t type = 0, const Vector3& at = Vector3(), float s = 0.0f,
                       float h = 0.0f, int32_t size = 0)
      : TargetedRPC(3, t), rockType(type), position(at), speed(s), heading(h), sizeIndex(size) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override {
    target->local_construct(rockType, position.x, position.y, position.z, speed, heading, sizeIndex);
  }
  int32_t rockType;
  Vector3 position;
  float speed;
  float heading;
  int32_t sizeIndex;
};

// The asteroid's copy of the destroyed event's shape: registered, never sent.
class AsteroidDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(AsteroidDestroyedRPC)
};
