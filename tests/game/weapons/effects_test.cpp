// The local visual effects: the order of their random draws, their lives,
// sizes and fades, their frames and colours, and how they look on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameServices.h"
#include "engine/KezRand.h"
#include "engine/Quad.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "support/MenuTestKit.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EmitterParticle.h"
#include "game/weapons/EnergyPull.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/Flare.h"
#include "game/weapons/FlareBig.h"
#include "game/weapons/FlareSmall.h"
#include "game/weapons/Glint.h"
#include "game/weapons/GlintSpawner.h"
#include "game/weapons/ParticleEmitter.h"
#include "game/weapons/ParticleTrailEmitter.h"
#include "game/weapons/PointsText.h"
#include "game/weapons/RingStripMesh.h"
#include "game/weapons/ShockRing.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/SparkParticle.h"
#include "game/weapons/Sparks.h"
#include "game/weapons/TrailParticle.h"
#include "support/Angles.h"

namespace {


// The draws of the C generator from `seed`, one by one.
struct Draws {
  explicit Draws(unsigned seed) { kezSrand(seed); }
  float next() { return float(kezRand()) * (1.0f / 32768.0f); }
};

// Ticks `effect` by `dt` until it asks to be deleted; returns the number of
// ticks it took (or `limit` + 1 when it never did).
int ticksToEnd(KezBase& effect, double dt, int limit = 1000) {
  double time = 0.0;
  for (int i = 1; i <= limit; ++i) {
    time += dt;
    effect.tick(time, dt);
    if (effect.deleteMe) return i;
  }
  return limit + 1;
}

template <class T>
std::vector<T*> childrenOf(const KezBase& parent) {
  std::vector<T*> all;
  for (KezBase* c = parent.firstKezChild(); c; c = c->nextKezSibling()) all.push_back(dynamic_cast<T*>(c));
  return all;
}

}  // namespace

// ---------------------------------------------------------------- the order of the draws

TEST(EffectDraws, EmitterParticlesTakeFanScaleRateAndRollInThisOrder) {
  struct Case {
    float spread;
    bool shrinks;
  } cases[] = {{TWO_PI, false}, {PI, true}, {0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spread);
    kezSrand(1234);
    ParticleEmitter emitter(3, 10.0f, 20.0f, 0.0f, 25.0f, 100.0f, 1.0f, c.spread, 1.0, 2.0, 4.0f, 5.0f, 0xFFFF8080,
                            nullptr);
    Draws d(1234);
    auto particles = childrenOf<EmitterParticle>(emitter);
    ASSERT_EQ(particles.size(), 3u);
    for (EmitterParticle* p : particles) {
      const float u = 2.0f * d.next() - 1.0f;
      const float angle = 1.0f + c.spread * 0.5f * u;
      float distance = 25.0f + 75.0f * d.next();
      if (c.shrinks) distance *= std::cos(u * (PI / 2.0f));
      const float scale = 4.0f + 1.0f * d.next();
      const double rate = 1.0 + 1.0 * double(d.next());
      const float roll = TWO_PI * d.next();
      EXPECT_EQ(p->start, Vector3(10, 20, 0));
      EXPECT_FLOAT_EQ(p->end.x, 10.0f + std::cos(angle) * distance);
      EXPECT_FLOAT_EQ(p->end.y, 20.0f + std::sin(angle) * distance);
      EXPECT_EQ(p->scale.x, scale);
      EXPECT_EQ(p->scale.y, scale);
      EXPECT_EQ(p->rate, rate);
      EXPECT_EQ(p->rotation.z, roll);
      EXPECT_EQ(p->colour, 0xFFFF8080u);
      EXPECT_EQ(p->bSkipVisibility, 1);
    }
    // Five draws a particle, nothing more.
    const float after = d.next();
    kezSrand(1234);
    for (int i = 0; i < 15; ++i) kezRand();
    EXPECT_EQ(float(kezRand()) * (1.0f / 32768.0f), after);
  }
}

TEST(EffectDraws, TrailsGlintsAndSparksTakeTheFanThenTheirOwnDraw) {
  kezSrand(99);
  ParticleTrailEmitter trail(2, 0, 0, 0, 50, 100, 0.5f, TWO_PI, 1.0, 0xFF80FF00);
  GlintSpawner glints(2, 0, 0, 0, 50, 75, 0.0f, TWO_PI, 2.0);
  Sparks sparks(2, 0, 0, 0, 50, 100, 0.0f, PI, 0, 2.0, 0.4f);
  Draws d(99);
  auto fan = [&](float direction, float spread, float lo, float hi, float& angle, float& distance) {
    const float u = 2.0f * d.next() - 1.0f;
    angle = direction + spread * 0.5f * u;
    distance = lo + (hi - lo) * d.next();
    if (spread < TWO_PI) distance *= std::cos(u * (PI / 2.0f));
  };
  float angle = 0, distance = 0;
  for (TrailParticle* p : childrenOf<TrailParticle>(trail)) {
    fan(0.5f, TWO_PI, 50, 100, angle, distance);
    EXPECT_FLOAT_EQ(p->end.x, std::cos(angle) * distance);
    EXPECT_EQ(p->spin, TWO_PI * d.next());
    EXPECT_EQ(p->colour, 0xFF80FF00u);
  }
  for (Glint* p : childrenOf<Glint>(glints)) {
    fan(0.0f, TWO_PI, 50, 75, angle, distance);
    EXPECT_FLOAT_EQ(p->end.y, std::sin(angle) * distance);
    EXPECT_EQ(p->spin, TWO_PI * d.next());
    EXPECT_EQ(p->colour, 0xFFFFFFFFu);
  }
  // Sparks draw nothing of their own: only the fan.
  for (SparkParticle* p : childrenOf<SparkParticle>(sparks)) {
    fan(0.0f, PI, 50, 100, angle, distance);
    EXPECT_EQ(p->angle, angle);
    EXPECT_EQ(p->distance, distance);
    EXPECT_EQ(p->rotation.z, angle);
  }
  // Sixteen draws in all, nothing more.
  const float after = d.next();
  kezSrand(99);
  for (int i = 0; i < 16; ++i) kezRand();
  EXPECT_EQ(float(kezRand()) * (1.0f / 32768.0f), after);
}

TEST(EffectDraws, AFlareFlickersWithOneDrawATickAndAFlareBigDrawsDistanceThenAngle) {
  Flare flare(0, 0, 0, 0xFFFFFFFF, 2.0f, 2.0, 0);
  kezSrand(5);
  flare.tick(0.25, 0.25);  // half shrunk
  Draws d(5);
  EXPECT_FLOAT_EQ(flare.scale.x, (2.0f - 2.0f * 0.5f) * (0.75f + 0.5f * d.next()));

  FlareBig big(3, 4, 0, 1.0);
  kezSrand(6);
  big.tick(0.0, 0.01);
  Draws e(6);
  auto streaks = childrenOf<EnergyPull>(big);
  ASSERT_EQ(streaks.size(), 1u);
  EXPECT_EQ(streaks[0]->distance, 50.0f + 250.0f * e.next());
  EXPECT_EQ(streaks[0]->angle, TWO_PI * e.next());
  EXPECT_EQ(streaks[0]->centre, Vector3(3, 4, 0));
}

// ---------------------------------------------------------------- lives and shapes

TEST(EffectLife, EachEffectEndsAfterItsLife) {
  // Eighths of a second are exact in binary: no rounding decides a tick.
  const double dt = 0.125;
  struct Case {
    const char* name;
    std::function<KezBase*()> make;
    int ticks;  // the tick in which it asks to be deleted
  } cases[] = {
      // Rate 2: t = 1 at 0.5 s is not yet over; the next tick is.
      {"particle rate 2", [] { return new EmitterParticle(0, 0, 0, 10, 0, 2.0, 1, 0xFFFFFFFF, nullptr); }, 5},
      {"trail rate 2", [] { return new TrailParticle(0, 0, 0, 10, 0, 2.0, 0xFFFFFFFF); }, 5},
      {"glint rate 1", [] { return new Glint(0, 0, 0, 10, 0, 1.0); }, 9},
      {"spawner of none", [] { return new ParticleEmitter(0, 0, 0, 0, 1, 2, 0, 1, 1, 1, 1, 1, 0, nullptr); }, 1},
      {"trail spawner rate 4", [] { return new ParticleTrailEmitter(3, 0, 0, 0, 1, 2, 0, 1, 4.0, 0); }, 3},
      {"glint spawner rate 4", [] { return new GlintSpawner(3, 0, 0, 0, 1, 2, 0, 1, 4.0); }, 3},
      // Progress above 1 after 1 / rate seconds.
      {"flare rate 2", [] { return new Flare(0, 0, 0, 0xFFFFFFFF, 1.0f, 2.0, 0); }, 5},
      // Progress 1 (one second) is the end.
      {"small flare", [] { return new FlareSmall(0, 0, 0); }, 8},
      {"spark of distance 0", [] { return new SparkParticle(nullptr, 0, 0, 0, 0, 0, 0xFFFFFFFF, 2.0); }, 1},
      // The tail catches the head at t = 0.75 (both 37.5 units out of 40).
      {"spark rate 1", [] { return new SparkParticle(nullptr, 0, 0, 0, 40, 0, 0xFFFFFFFF, 1.0); }, 6},
      // The flash lasts a quarter second; the whole effect as long as its sparks.
      {"sparks rate 4", [] { return new Sparks(4, 0, 0, 0, 50, 100, 0, TWO_PI, 0, 4.0, 0.4f); }, 2},
      {"sparks rate 1", [] { return new Sparks(4, 0, 0, 0, 50, 100, 0, TWO_PI, 0, 1.0, 0.4f); }, 6},
      {"shock ring rate 2", [] { return new ShockRing(0, 0, 0, 0xFFFFFFFF, 100, 0.5, 2.0); }, 4},
      {"energy pull", [] { return new EnergyPull(0, 0, 0, 100, 1.0f); }, 4},
      {"points text 0.75 s", [] { return new PointsText(0, 0, 0, "12", 0xFFFF0000, 0.75); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KezBase> effect(c.make());
    EXPECT_EQ(ticksToEnd(*effect, dt), c.ticks);
  }
}

TEST(EffectLife, ParticlesShrinkFadeAndSpiralAsTheyAge) {
  TrailParticle trail(0, 0, 0, 100, 0, 1.0, 0xFFFFFFFF);
  const float spin = trail.spin;
  trail.tick(0.0, 0.0);
  EXPECT_FLOAT_EQ(trail.scale.x, 1.4f);
  EXPECT_EQ(trail.position, Vector3(0, 0, 0));  // no spiral yet
  trail.tick(0.5, 0.5);
  // Half way: eased to 75 of the 100 units, 10 units off the path.
  EXPECT_FLOAT_EQ(trail.scale.x, 1.25f - 0.75f * 1.25f + 0.15f);
  EXPECT_FLOAT_EQ(trail.spin, spin + 2.0f);
  EXPECT_NEAR(trail.position.x, 75.0f + std::cos(spin + 2.0f) * 10.0f, 1e-4);
  EXPECT_NEAR(trail.position.y, std::sin(spin + 2.0f) * 10.0f, 1e-4);

  Glint glint(0, 0, 0, 100, PI / 2, 2.0);
  glint.tick(0.25, 0.25);
  EXPECT_FLOAT_EQ(glint.scale.x, 1.5f - 1.5f * 0.25f);
  EXPECT_NEAR(glint.position.y, 75.0f, 1e-4);
  EXPECT_FLOAT_EQ(glint.rotation.z, glint.spin);

  FlareSmall small(0, 0, 0);
  EXPECT_EQ(small.scale.x, 0.0f);
  small.tick(0.5, 0.5);
  EXPECT_FLOAT_EQ(small.scale.x, 1.0f);  // full size at half a second
  EXPECT_FLOAT_EQ(small.rotation.z, 2.5f);

  // A spark's streak: head 75 % out at t = 0.5, tail at 1 - 0.75^2 of 1.25 x.
  SparkParticle spark(nullptr, 0, 0, 0, 40, 0, 0xFFFFFFFF, 1.0);
  spark.tick(0.5, 0.5);
  EXPECT_FLOAT_EQ(spark.position.x, 30.0f);
  EXPECT_FALSE(spark.deleteMe);

  // Streaks rush in: the head at the centre after 0.25 s, the tail after 0.5 s.
  EnergyPull pull(0, 0, 0, 100, 0.0f);
  pull.tick(0.125, 0.125);
  EXPECT_FLOAT_EQ(pull.position.x, 75.0f);
  pull.tick(0.25, 0.125);
  EXPECT_FLOAT_EQ(pull.position.x, 0.0f);
  EXPECT_FALSE(pull.deleteMe);
}

TEST(EffectLife, ShockRingBandsAndFade) {
  struct Case {
    double lag;
    double at;
    float outer, inner;
    uint32_t alpha;
  } cases[] = {
      {0.0, 0.5, 50.0f, 50.0f, 191},                                 // lag 0: a band of no width
      {0.5, 0.25, 25.0f, 0.0f, 239},                                 // the inner edge waits
      {0.5, 0.5, 50.0f, 0.0f, 191},                                  // widest at t = lag
      {0.5, 0.75, 75.0f, 50.0f, 111}, {1.0, 0.5, 50.0f, 0.0f, 191},  // lag 1: the inner edge never leaves the centre
      {1.0, 1.0, 100.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lag " << c.lag << " at " << c.at);
    ShockRing ring(0, 0, 0, 0xFF80C0FF, 100.0f, c.lag, 1.0);
    ring.tick(c.at, c.at);
    RingStripMesh& m = *ring.mesh;
    ASSERT_EQ(m.vertices.vertexCount, 2 * m.segmentCount + 2);
    for (int32_t i = 0; i < m.vertices.vertexCount; ++i) {
      ASSERT_TRUE(std::isfinite(m.vertices.vertexData[i].x));
      ASSERT_TRUE(std::isfinite(m.vertices.vertexData[i].y));
    }
    // At angle 0: vertex 0 on the growing outer edge, vertex 1 on the inner one.
    EXPECT_NEAR(m.vertices.vertexData[0].x, c.outer, 1e-4);
    EXPECT_NEAR(m.vertices.vertexData[1].x, c.inner, 1e-4);
    EXPECT_EQ(ring.colour >> 24, c.alpha);
    EXPECT_EQ(ring.colour & 0xFFFFFF, 0x80C0FFu);
    EXPECT_EQ(m.width, 2.0f * c.outer);
    // The strip closes: its last pair is its first.
    const int32_t n = m.segmentCount;
    EXPECT_EQ(m.vertices.vertexData[2 * n].x, m.vertices.vertexData[0].x);
    EXPECT_EQ(m.vertices.vertexData[2 * n + 1].y, m.vertices.vertexData[1].y);
  }
}

TEST(EffectLife, FlareBigGathersAtMostFiftyStreaksOneATick) {
  FlareBig big(0, 0, 0, 10.0);
  double time = 0.0;
  const double dt = 0.01;
  // It wants trunc((rate x age + 1)^2) streaks, age taken before the tick:
  // 4 once rate x age is 1 (none has ended yet: a streak lives 0.5 s).
  for (int i = 0; i <= 10; ++i) {
    big.tick(time, dt);
    time += dt;
  }
  EXPECT_EQ(big.count(), 4u);
  size_t most = 0;
  for (int i = 0; i < 300; ++i) {
    const size_t before = big.count();
    big.tick(time, dt);
    time += dt;
    EXPECT_LE(big.count(), before + 1);
    most = std::max<size_t>(most, big.count());
  }
  EXPECT_LE(most, 50u);
  EXPECT_GE(most, 49u);        // streaks end while new ones come
  EXPECT_FALSE(big.deleteMe);  // its creator ends it
  EXPECT_FLOAT_EQ(big.scale.x, 2.0f);
  EXPECT_FLOAT_EQ(big.rotation.z, float(time - dt));
  EXPECT_FLOAT_EQ(big.twin.rotation.z, -float(time - dt));
}

TEST(EffectLife, PointsTextRisesAndFadesOverItsLastQuarterSecond) {
  PointsText text(0, 100, 0, "250", 0xFFFF0000, 0.75);
  EXPECT_EQ(text.shadow, 0);
  EXPECT_EQ(text.textFlags, 0x20001);
  double time = 0.0;
  const double dt = 0.125;
  for (int i = 0; i < 4; ++i) {  // the first 0.5 s: opaque
    time += dt;
    text.tick(time, dt);
    EXPECT_EQ(text.colour, 0xFFFF0000u) << i;
  }
  time += dt;
  text.tick(time, dt);  // 0.625: half of the fade
  EXPECT_EQ(text.colour >> 24, 127u);
  while (!text.deleteMe) {
    time += dt;
    text.tick(time, dt);
  }
  EXPECT_FLOAT_EQ(text.position.y, 148.0f);  // 48 units in all

  // A duration of a quarter second or less fades from the first tick.
  PointsText quick(0, 0, 0, "5", 0xFF00FF00, 0.25);
  quick.tick(dt, dt);
  EXPECT_EQ(quick.colour >> 24, 127u);
}

// ---------------------------------------------------------------- frames, colours and pictures

namespace {

class EffectScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"explosion", "smoke", "particle1", "glint", "flareSmall", "flareBig", "spark", "ring2",
                          "energyPull", "fontSmallOutline"});
  }
  // Renderables drawn when `effect` is drawn once on the test screen.
  int32_t drawn(KezBase& effect) {
    int32_t& counter = kez->frameCounters[Kez::FC_RENDERABLES_DRAWN];
    Context* outer = kez->currentContext;
    kez->currentContext = screen;
    const int32_t before = counter;
    effect.render();
    const int32_t after = counter;
    kez->currentContext = outer;
    return after - before;
  }
};

}  // namespace

TEST_F(EffectScreenTest, FramesFollowTheLifeAndTheSizeOfTheFlare) {
  auto* sheet = EffectKit::sheet("explosion");
  ASSERT_EQ(sheet->skins.size(), 16u);
  // A sheet of N frames shows frame trunc((N - 1) t); the last only at t = 1.
  struct Case {
    double age;
    size_t frame;
  } cases[] = {{0.125, 1}, {0.5, 7}, {0.875, 13}, {1.0, 15}};
  for (const Case& c : cases) {
    EmitterParticle p(0, 0, 0, 10, 0, 1.0, 1, 0xFFFFFFFF, sheet);
    p.tick(c.age, c.age);
    EXPECT_EQ(p.image, sheet->skins[c.frame]) << c.age;
  }
  Flare small(0, 0, 0, 0xFFFFFFFF, 2.0f, 1.0, 3);
  EXPECT_EQ(small.image, EffectKit::frame("flareSmall:3"));
  EXPECT_EQ(small.size, 2.0f);
  Flare big(0, 0, 0, 0xFFFFFFFF, 2.5f, 1.0, 3);
  EXPECT_EQ(big.image, EffectKit::frame("flareBig:0"));
  EXPECT_EQ(big.size, 1.25f);
  EXPECT_EQ(FlareSmall(0, 0, 0).image, EffectKit::frame("flareSmall:2"));
  EXPECT_EQ(Glint(0, 0, 0, 1, 0, 1).image, EffectKit::frame("glint:0"));
  EXPECT_EQ(TrailParticle(0, 0, 0, 1, 0, 1, 0).image, EffectKit::frame("particle1:0"));
  EXPECT_EQ(EnergyPull(0, 0, 0, 1, 0).image, EffectKit::frame("energyPull:0"));
  ExplosionEmitter fire(1, 0, 0, 0, 1, 2, 0, 1, 1, 1, 1, 1, 0xFFFFFFFF);
  SmokeEmitter smoke(1, 0, 0, 0, 1, 2, 0, 1, 1, 1, 1, 1, 0xFFFFFFFF);
  EXPECT_EQ(childrenOf<EmitterParticle>(fire)[0]->sheet, EffectKit::sheet("explosion"));
  EXPECT_EQ(childrenOf<EmitterParticle>(smoke)[0]->sheet, EffectKit::sheet("smoke"));
}

TEST_F(EffectScreenTest, SparksAreWhiteUnderAnOrangeFlashUnlessTinted) {
  Sparks plain(3, 0, 0, 0, 50, 100, 0, TWO_PI, 0, 2.0, 0.4f);
  EXPECT_EQ(plain.colour, 0xFFFF4000u);
  EXPECT_EQ(plain.image, EffectKit::frame("flareBig:0"));
  for (SparkParticle* s : childrenOf<SparkParticle>(plain)) {
    EXPECT_EQ(s->image, EffectKit::frame("spark:1"));
    EXPECT_EQ(s->colour, 0xFFFFFFFFu);
  }
  Sparks tinted(3, 0, 0, 0, 50, 100, 0, TWO_PI, 0xFF40FF40, 2.0, 0.4f);
  EXPECT_EQ(tinted.colour, 0xFF40FF40u);
  for (SparkParticle* s : childrenOf<SparkParticle>(tinted)) {
    EXPECT_EQ(s->image, EffectKit::frame("spark:0"));
    EXPECT_EQ(s->colour, 0xFF40FF40u);
  }
  // The flash shrinks away in a quarter second.
  plain.tick(0.125, 0.125);
  EXPECT_FLOAT_EQ(plain.scale.x, 0.2f);
  // The ring takes its frame, repeated six times around: a frame that is a
  // part of its texture goes back and forth within its own rectangle.
  ShockRing ring(0, 0, 0, 0xFFFFFFFF, 50, 0.5, 1.0);
  const RingStripMesh& m = *ring.mesh;
  const Quad* frame = dynamic_cast<const Quad*>(EffectKit::frame("ring2:0"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(m.texture, frame->getTexture());
  const int32_t n = m.segmentCount;
  EXPECT_EQ(n, 64);  // the richer detail
  float lo = 1.0f, hi = 0.0f;
  int turns = 0;
  for (int32_t k = 0; k <= n; ++k) {
    const float u = m.vertices.vertexData[2 * k].u;
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    EXPECT_EQ(m.vertices.vertexData[2 * k + 1].u, u);
    EXPECT_EQ(m.vertices.vertexData[2 * k].v, frame->vTop);
    EXPECT_EQ(m.vertices.vertexData[2 * k + 1].v, frame->vBottom);
    if (k >= 2) {
      const float a = m.vertices.vertexData[2 * k - 4].u, b = m.vertices.vertexData[2 * k - 2].u;
      turns += (b - a) * (u - b) < 0;
    }
  }
  EXPECT_GT(lo, frame->uLeft);
  EXPECT_LT(hi, frame->uRight);
  EXPECT_EQ(turns, 5);  // six runs across the frame
  setDetailLevelOption(0);
  EXPECT_EQ(ShockRing(0, 0, 0, 0xFFFFFFFF, 50, 0.5, 1.0).mesh->segmentCount, 32);
  setDetailLevelOption(1);
}

TEST_F(EffectScreenTest, ParticlesDrawNothingBeforeTheirFirstTickAndSparksDrawBeneathTheirFlash) {
  struct Case {
    const char* name;
    std::function<KezBase*()> make;
  } cases[] = {
      {"emitter particle",
       [] { return new EmitterParticle(0, 0, 0, 10, 0, 1, 1, 0xFFFFFFFF, EffectKit::sheet("smoke")); }},
      {"trail", [] { return new TrailParticle(300, 200, 0, 10, 0, 1, 0xFFFFFFFF); }},
      {"glint", [] { return new Glint(300, 200, 0, 10, 0, 1); }},
      {"spark", [] { return new SparkParticle(EffectKit::frame("spark:1"), 300, 200, 0, 10, 0, 0xFFFFFFFF, 1); }},
      {"energy pull", [] { return new EnergyPull(300, 200, 0, 10, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KezBase> p(c.make());
    EXPECT_EQ(drawn(*p), 0);
    p->tick(0.01, 0.01);
    EXPECT_EQ(drawn(*p), 1);
  }
  Sparks sparks(4, 0, 0, 0, 50, 100, 0, TWO_PI, 0, 1.0, 0.4f);
  sparks.tick(0.01, 0.01);
  EXPECT_EQ(drawn(sparks), 5);
  FlareBig big(0, 0, 0, 10.0);
  big.tick(0.0, 0.1);
  big.tick(0.1, 0.1);
  EXPECT_EQ(drawn(big), 1 + 2 + 1);  // twin, two streaks, glow
}

TEST_F(EffectScreenTest, EffectsShowOnScreen) {
  kezSrand(3);
  screen->append(new ExplosionEmitter(8, -250, 120, 0, 25, 100, 0, TWO_PI, 1.0, 2.0, 2.0, 3.0, 0xFFFF8080));
  screen->append(new SmokeEmitter(8, -250, -120, 0, 25, 100, 0, TWO_PI, 0.5, 1.0, 2.0, 3.0, 0xFFFFFFFF));
  screen->append(new ParticleTrailEmitter(6, 0, 120, 0, 50, 100, 0, TWO_PI, 1.0, 0xFF80FF00));
  screen->append(new GlintSpawner(4, 0, -120, 0, 50, 75, 0, TWO_PI, 1.0));
  screen->append(new Sparks(12, 250, 120, 0, 50, 100, 0, TWO_PI, 0, 1.0, 0.4f));
  screen->append(new ShockRing(250, -120, 0, 0xFFFFFFFF, 100, 0.5, 1.0));
  screen->append(new FlareBig(0, 0, 0, 2.0));
  screen->append(new PointsText(-100, 0, 0, "1234", 0xFFFF0000, 3.0));
  game.runFrames(20);  // 0.3 s
  const std::string shot = shotNext("effects.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // Something lit in each sixth of the screen where an effect stands.
  struct Spot {
    int x, y;
  } spots[] = {{-250, 120}, {-250, -120}, {250, 120}, {250, -120}, {0, 0}};
  for (const Spot& s : spots) {
    int lit = 0;
    for (int dy = -100; dy <= 100; dy += 4)
      for (int dx = -100; dx <= 100; dx += 4) lit += (picture.at(s.x + dx, s.y + dy) & 0xFFFFFF) > 0x202020;
    EXPECT_GT(lit, 20) << s.x << ", " << s.y;
  }
}
