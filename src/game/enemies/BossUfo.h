#pragma once
#include <cstdint>
#include <memory>

#include "engine/ObjectRef.h"
#include "engine/Renderable.h"
#include "game/enemies/EnemyGroup.h"

class SoundChannel;
class TentacleEnemy;
class Texture;

// The saucer boss: a group whose members are tentacle turrets, with an
// animated saucer drawn over them, a looping engine hum that follows it
// across the stereo field, three hit spheres of its own and a leg planner
// that also turns every turret towards the bottom edge. It neither fires nor
// moves by itself: its variants build the turrets and run the attack cycle,
// planning a leg at the start of each. The turrets never get hit points, so
// they shield the saucer; only the saucer's own spheres take damage, and the
// turrets go with it.
//
// Unlike other groups it counts in the wave's statistics and stays when it
// has no members. Lightning, neutron and plasma shots hurt it a quarter
// more. It drops a power-up and fifteen coins.
//
// The engine hum plays only where a world object's sounds would (a client
// role, not the second local player, not muted) and stops whenever the
// saucer goes, whichever role is current then.
class BossUfo : public EnemyGroup {
  KEZ_DECLARE_CLASS(BossUfo)
 public:
  // The saucer's frames a second.
  static constexpr float FRAME_RATE = 4.0f;

  BossUfo();
  // Stops the hum.
  ~BossUfo() override;

  // The group's tick; on the clients the saucer's frame and place and the
  // hum's pan.
  void tick(double time, double dt) override;
  // The members, then the saucer over them.
  void render() override;
  void onHit(float x, float y, float z, bool killed) override;
  // Every enemy shot ends; on the clients smoke, sparks, the blast and a
  // camera shake.
  void onDestroyed(KezBase* attacker) override;

  // Set-up on every machine (each variant's construct call runs it first):
  // the group's, the driver above the top edge, the three spheres, the hum.
  void local_construct();
  // A client that receives the saucer in its welcome starts the hum.
  void netPostReplicate() override;
  // Every machine: the next curved leg at `rate` of its path a second, and
  // every turret turned towards its side of the bottom edge at the same
  // rate. Draws a, b, c, d, then L and R, always in this order.
  void newLeg(double rate);

  // The leg's end and middle points from the four draws a, b, c, d (each
  // already shifted into its range; `high` when the saucer still stands
  // above the top edge, so the middle bends through 0.3 of the height).
  static Vector3 legEnd(float a, float b);
  static Vector3 legMiddle(float c, float d, bool high);

  // What sets the variants apart in the cycle.
  struct Cycle {
    // Leg rate (a leg lasts 1 / legRate seconds), volleys per cycle, the
    // delays after a volley and after a re-aim.
    double legRate;
    int32_t volleys;
    double afterVolley;
    double afterAim;
  };
  // The attack cycle's states: a leg, the first aim, a volley, a re-aim.
  enum CycleState : int32_t { STATE_LEG = 1, STATE_AIM = 2, STATE_VOLLEY = 3, STATE_REAIM = 4 };

  // The variants' turret plans, run on the server only: where each turret
  // aims (turning at the given rate: that fraction of the turn a second)
  // and which fire, by the volley counter.
  virtual void aimGuns(double) {}
  virtual void fireGuns() {}

  // The position of the ship of a player picked at random with the C
  // generator (server code only); false when there is no such ship.
  static bool findShip(Vector3& at);
  // The turret a member reference names, or null (gone, or not a turret in a
  // peer's copy).
  static TentacleEnemy* turretOf(const ObjectRef& ref);
  // The named turret aims at `at` turning at `turnRate`, or fires from where
  // its head is, along its angle; nothing when it is no turret.
  static void aimTurret(const ObjectRef& ref, const Vector3& at, double turnRate);
  static void fireTurret(const ObjectRef& ref);

  float framePhase = 0.0f;
  double lastRicochetTime = 0.0;
  Renderable saucer;
  Texture* saucerFrames = nullptr;
  // The hum: made and started only where it may play.
  std::unique_ptr<SoundChannel> engine;
  // The time of the last tick (the clock of the ricochets' pause).
  double now = 0.0;
  // Volleys fired in the current cycle; replicated by the variants.
  int32_t volleyCounter = 0;

 protected:
  // The variant's state hook: on every machine the leg and the counter, on
  // the server the aims and the volleys, on the clients the engine's pitch.
  void runCycle(const Cycle& cycle);
  // On every machine: `turret` registered, started at (x, y) in the saucer's
  // frame with its base angle and style, activated, made a member and held
  // in `ref`.
  void addTurret(TentacleEnemy* turret, ObjectRef& ref, float x, float y, float angle, bool style);
  // After the enemy's: the timed state, the counter (signed varint), then
  // the references.
  void serializeCycle(Packet& packet, ObjectRef* refs, int32_t count);

  // The engine's frequency slides to `factor` of its own over `seconds`, on
  // client roles only.
  void slideEngine(float factor, double seconds);
  // The hum, once, where a world object's sounds play.
  void startHum();
};

// The saucer's own construct call: registered, never sent (each variant has
// its own, which runs the saucer's set-up first).
class BossUfoConstructRPC : public TargetedRPC<BossUfo> {
  KEZ_DECLARE_CLASS(BossUfoConstructRPC)
 public:
  explicit BossUfoConstructRPC(BossUfo* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// The saucer's own copies of the hit and destroyed calls' shapes: registered,
// never sent (the events travel through the enemy's calls).
class BossUfoHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(BossUfoHitRPC)
};

class BossUfoDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(BossUfoDestroyedRPC)
};
