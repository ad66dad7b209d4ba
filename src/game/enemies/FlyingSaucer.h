#pragma once
#include <cstdint>

#include "game/enemies/Enemy.h"

class Texture;

// A flying saucer of one of four sizes (0..3) that follows its driver's
// place, spins through its frames twice a second, fires zig-zag bolts
// straight down in bursts that grow on later planets (1, 2 from planet 5, 3
// from planet 10; a second between bursts, 0.25 s between bolts) and hums
// once when it first comes into the field, lower for the small ones.
//
// Every machine makes its bolts under the same ids inside the fire event.
// Replication, after the enemy's: sizeIndex (signed varint). From a peer a
// size outside 0..3 fails the packet.
class FlyingSaucer : public Enemy {
  KEZ_DECLARE_CLASS(FlyingSaucer)
 public:
  static constexpr int32_t SIZE_COUNT = 4;
  struct Size {
    float scale;
    int32_t hitPointBase;
    int32_t points;
  };
  static const Size SIZES[SIZE_COUNT];

  // The fire schedule, the loot, the first frame and a local animation phase.
  FlyingSaucer();

  // Follows the driver's place (its angle stays), the enemy's tick, then on
  // the clients the frames and the hum.
  void tick(double time, double dt) override;
  // The enemy's activation, then the burst length of the planet and the
  // points of the size.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  // A bolt straight down on every machine.
  void onFire(float x, float y, float z, int32_t value) override;
  void onDestroyed(KezBase* attacker) override;

  // Remote call (server and every client). A size outside 0..3 asked for by
  // this machine's own code is fatal.
  void construct(int32_t size);
  void local_construct(int32_t size);

  // Bolts per burst on `planet`.
  static int32_t burstOfPlanet(int32_t planet);
  // The hum's fixed pitch (both bounds) for a saucer of `scale`.
  static float humPitch(float scale);

  float shotSpeed = 256.0f;
  uint8_t engineSoundPending = 1;
  int32_t sizeIndex = 0;
  Texture* saucerSkin = nullptr;
  float animPhase = 0.0f;
};

// construct: the size as a signed varint. From a peer a size outside 0..3 is
// refused with a log line.
class FlyingSaucerConstructRPC : public TargetedRPC<FlyingSaucer> {
  KEZ_DECLARE_CLASS(FlyingSaucerConstructRPC)
 public:
  FlyingSaucerConstructRPC(FlyingSaucer* t = nullptr, int32_t s = 0) : TargetedRPC(3, t), size(s) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&size);
  }
  bool isValid() const override;
  void execute() override { target->local_construct(size); }
  int32_t size;
};

// The saucer's own copies of the event calls' shapes: registered, never sent
// (the events travel through the enemy's calls).
class FlyingSaucerFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(FlyingSaucerFireRPC)
};

class FlyingSaucerDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(FlyingSaucerDestroyedRPC)
};
