#pragma once
#include <cstdint>

#include "engine/Renderable.h"
#include "game/enemies/Enemy.h"

class BendQuad;
class Texture;

// The giant zorblet: a boss made of six parts (body, two bending wings, two
// swinging feet and a head whose picture shows how hurt it is). It enters
// from above the field, then roams a rectangle of the upper field in smooth
// curved legs that the server plans, bobs, squashes and leans against its
// motion. It drops eggs on the enemy fire schedule (its variants set one; the
// class itself never fires), sheds feathers and shrieks when hit, and dies in
// smoke, sparks and an explosion with a camera shake, clearing every enemy
// shot still in flight.
//
// Every machine runs the same object: set-up, the roaming legs' movers, the
// eggs and the death's clearing happen alike everywhere under the same ids;
// the parts' animation, feathers, sounds and effects only on client roles.
//
// Replication, after the enemy's: the base position's x and y (16-bit
// floats), the bob phase (16-bit float).
class BossZorblet : public Enemy {
  KEZ_DECLARE_CLASS(BossZorblet)
 public:
  // The roam rectangle's edges.
  enum { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

  // The parts and their pictures; masks, and the fire delays of a boss that
  // never fires.
  BossZorblet();
  ~BossZorblet() override;

  // Follows the driver, plans a leg on the server when none runs, bobs,
  // squashes and leans; on clients the wing beat, the feet, the head and the
  // hurt level's fall; then the enemy's tick.
  void tick(double time, double dt) override;
  // The wings, the feet, the body, the head, then the enemy's drawing.
  void render() override;
  // The world object's hook, then every part follows the boss's world matrix.
  void onTransformChanged() override;
  void serialize(Packet& packet) override;

  void onHit(float x, float y, float z, bool killed) override;
  // One egg, dropped below the boss (two shared draws, then its speed).
  void onFire(float x, float y, float z, int32_t value) override;
  void onDestroyed(KezBase* attacker) override;

  // The head picture for hurt level `w` among `frames` pictures: frame 0
  // unhurt, the last from 0.8 on; always one of the frames there are.
  static int32_t headFrame(float w, int32_t frames);
  // The wing bend for the bob angle `theta`, hurt level `w` and time.
  static float wingBend(float theta, float w, double time);
  // The end of a roaming leg for the server's two draws.
  Vector3 roamTarget(float r1, float r2) const;

  // Remote call (server and every client): the set-up at entry position x.
  void construct(float x);
  void local_construct(float x);

  Vector3 basePosition;
  float roam[4] = {-300.0f, 300.0f, 300.0f, -100.0f};
  float legSpeed = 0.0f;
  float eggSpeedMin = 0.0f;
  float eggSpeedMax = 0.0f;
  float size = 1.0f;
  int32_t startHitPoints = 0;
  float bobPhase = 0.0f;
  Renderable body;
  Renderable wings[2];
  BendQuad* wingStrips[2] = {nullptr, nullptr};
  Renderable feet[2];
  Texture* headPictures = nullptr;
  Renderable head;
  float hurt = 0.0f;
  double lastPluckTime = 0.0;
  double lastFeatherTime = 0.0;
  // The time of the last tick: the clock of the pluck and feather pauses.
  double now = 0.0;

 protected:
  // The driver's heading.
  float heading() const;
};

// The giant zorblet of the opening stage: 50000 hit points, one egg every 3
// to 10 s from 6 s on. Its own construct call also cries and shakes the view.
class BossZorbletVariant1 : public BossZorblet {
  KEZ_DECLARE_CLASS(BossZorbletVariant1)
 public:
  BossZorbletVariant1();
  // Remote call (server and every client).
  void construct(float x);
  void local_construct(float x);
};

// The twins: 60000 hit points, fast eggs.
class BossZorbletVariant2 : public BossZorblet {
  KEZ_DECLARE_CLASS(BossZorbletVariant2)
 public:
  BossZorbletVariant2();
};

// The clones: smaller, 40000 hit points.
class BossZorbletVariant3 : public BossZorblet {
  KEZ_DECLARE_CLASS(BossZorbletVariant3)
 public:
  BossZorbletVariant3();
};

// construct(x): x travels as a 16-bit float; from a peer a second set-up or
// an x that is no number is refused.
class BossZorbletConstructRPC : public TargetedRPC<BossZorblet> {
  KEZ_DECLARE_CLASS(BossZorbletConstructRPC)
 public:
  BossZorbletConstructRPC(BossZorblet* t = nullptr, float at = 0.0f) : TargetedRPC(3, t), x(at) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doFloat16(&x);
  }
  bool isValid() const override;
  void execute() override { target->local_construct(x); }
  float x;
};

class BossZorbletVariant1ConstructRPC : public TargetedRPC<BossZorbletVariant1> {
  KEZ_DECLARE_CLASS(BossZorbletVariant1ConstructRPC)
 public:
  BossZorbletVariant1ConstructRPC(BossZorbletVariant1* t = nullptr, float at = 0.0f) : TargetedRPC(3, t), x(at) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doFloat16(&x);
  }
  bool isValid() const override;
  void execute() override { target->local_construct(x); }
  float x;
};

// The boss's own copies of the event calls' shapes: registered, never sent
// (the events travel through the enemy's calls).
class BossZorbletHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(BossZorbletHitRPC)
};

class BossZorbletDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(BossZorbletDestroyedRPC)
};

class BossZorbletFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(BossZorbletFireRPC)
};
