#pragma once
#include <cstdint>

#include "game/enemies/BossZorblet.h"

// The giant zorblet dressed in eleven pieces of clothing. Each time its hit
// points run out it loses one piece instead of dying (a tumbling piece of
// cloth, a puff of smoke and a rising "loseClothing" on the clients) and gets
// more hit points; only once it has lost the pieces its variant allows does
// it really die, with the giant zorblet's death, points and loot. It fires
// rings of ten eggs in random directions.
//
// Gloves and boots are other pictures on the wings and feet; the other seven
// pieces are parts of their own over the body.
//
// Replication, after the giant zorblet's: the stage (signed varint). From a
// peer a stage outside 0..11 fails the packet, and a setClothes call with one
// is dropped: it would index the piece tables and overflow the hit points.
class BossZorbletClothed : public BossZorblet {
  KEZ_DECLARE_CLASS(BossZorbletClothed)
 public:
  static constexpr int32_t MAX_STAGE = 11;
  static constexpr int32_t EGGS_PER_RING = 10;

  // What the boss wears at a stage: shown parts, and whether each wing (0
  // the first, 1 the mirrored one) wears its glove and each foot its boot.
  struct Dress {
    bool gloves[2], boots[2];
    bool scarf, cap, pants, coat, shirt, underwear, undershirt;
  };
  static Dress dressFor(int32_t stage);
  // The picture of the piece that falls at `stage` (1..11), else null.
  static const char* fallingPicture(int32_t stage);
  // The part from whose place that piece falls, else null.
  Renderable* fallingFrom(int32_t stage);
  static bool validStage(int32_t stage) { return stage >= 0 && stage <= MAX_STAGE; }

  BossZorbletClothed();

  // The giant zorblet's drawing, then undershirt, underwear, shirt, pants,
  // coat, cap and scarf.
  void render() override;
  void onTransformChanged() override;
  // The enemy's activation, then the clothes of the stage it holds.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;

  // Loses a piece, or dies when there is none left to lose.
  void onDestroyed(KezBase* attacker) override;
  // A ring of ten eggs: per egg the speed, then the heading (shared draws).
  void onFire(float x, float y, float z, int32_t value) override;

  // Shows and hides the clothes of the current stage.
  void applyClothes();

  // Remote calls (server and every client).
  void construct();
  void setClothes(int32_t stage);
  void local_construct();
  void local_setClothes(int32_t stage);

  int32_t piecesToLose = 0;
  int32_t hitPointsStep = 0;
  int32_t stage = 0;
  Renderable scarf;
  Renderable cap;
  Renderable pants;
  Renderable coat;
  Renderable shirt;
  Renderable underwear;
  Renderable undershirt;

 private:
  // The seven clothing parts, in drawing order.
  Renderable* const clothes[7] = {&undershirt, &underwear, &shirt, &pants, &coat, &cap, &scarf};
};

// Dies in coat and underwear: seven pieces, 2000 more hit points a piece.
class BossZorbletClothedVariant1 : public BossZorbletClothed {
  KEZ_DECLARE_CLASS(BossZorbletClothedVariant1)
 public:
  BossZorbletClothedVariant1();
};

// Dies in underwear and undershirt: nine pieces, 2500 a piece.
class BossZorbletClothedVariant2 : public BossZorbletClothed {
  KEZ_DECLARE_CLASS(BossZorbletClothedVariant2)
 public:
  BossZorbletClothedVariant2();
};

// Dies naked: eleven pieces, 3000 a piece.
class BossZorbletClothedVariant3 : public BossZorbletClothed {
  KEZ_DECLARE_CLASS(BossZorbletClothedVariant3)
 public:
  BossZorbletClothedVariant3();
};

class BossZorbletClothedConstructRPC : public TargetedRPC<BossZorbletClothed> {
  KEZ_DECLARE_CLASS(BossZorbletClothedConstructRPC)
 public:
  explicit BossZorbletClothedConstructRPC(BossZorbletClothed* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

class BossZorbletClothedSetClothesRPC : public TargetedRPC<BossZorbletClothed> {
  KEZ_DECLARE_CLASS(BossZorbletClothedSetClothesRPC)
 public:
  BossZorbletClothedSetClothesRPC(BossZorbletClothed* t = nullptr, int32_t s = 0) : TargetedRPC(3, t), stage(s) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&stage);
  }
  bool isValid() const override;
  void execute() override { target->local_setClothes(stage); }
  int32_t stage;
};

// The clothed boss's own copies of the event calls' shapes: registered,
// never sent.
class BossZorbletClothedFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(BossZorbletClothedFireRPC)
};

class BossZorbletClothedDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(BossZorbletClothedDestroyedRPC)
};
