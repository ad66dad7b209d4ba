// The scene effects: feathers, tumbling pieces of clothing, egg splats, the
// black hole and the sun: the order of their random draws, how they move,
// grow and end, their sounds, and how they look on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameServices.h"
#include "engine/KezRand.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "support/MenuTestKit.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/BlackHoleParticle.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EggSplat.h"
#include "game/weapons/Feather.h"
#include "game/weapons/Sun.h"
#include "game/weapons/TumblingCloth.h"
#include "support/Angles.h"

namespace {


// The draws of the C generator from `seed`, one by one.
struct SceneDraws {
  explicit SceneDraws(unsigned seed) { kezSrand(seed); }
  float next() { return float(kezRand()) * (1.0f / 32768.0f); }
  int raw() { return kezRand(); }
};

// The next draw of the generator as it stands, without disturbing a copy of it
// made from `seed` after `skip` draws.
float drawAfter(unsigned seed, int skip) {
  kezSrand(seed);
  for (int i = 0; i < skip; ++i) kezRand();
  return float(kezRand()) * (1.0f / 32768.0f);
}

// Ticks `effect` by `dt` until it asks to be deleted; returns the age at that
// tick (or -1 when it never did within `limit` ticks).
double ageAtEnd(KezBase& effect, double dt, int limit = 100000) {
  double time = 0.0;
  for (int i = 1; i <= limit; ++i) {
    time += dt;
    effect.tick(time, dt);
    if (effect.deleteMe) return effect.timeInState;
  }
  return -1.0;
}

}  // namespace

// ---------------------------------------------------------------- the order of the draws

TEST(SceneEffectDraws, AFeatherTakesSevenDrawsInItsOrder) {
  for (unsigned seed : {1u, 2u, 77u, 4242u}) {
    SCOPED_TRACE(seed);
    kezSrand(seed);
    const float after = [&] {
      Feather f(10, 20, 0, PI / 2, 40);
      SceneDraws d(seed);
      EXPECT_EQ(f.life, (double(d.next()) + 1.0) * 1.5);
      EXPECT_EQ(f.swayFrequency, (double(d.next()) + 1.0) * 2.0);
      EXPECT_EQ(f.swayPhase, 2.0 * M_PI * double(d.next()));
      EXPECT_EQ(f.size, 1.0f + 0.4f * d.next());
      const float r5 = d.next();
      const float way = (d.raw() & 1) ? 1.0f : -1.0f;
      EXPECT_EQ(f.flutterRate, way * (2.5f * r5 + 0.5f));
      EXPECT_EQ(f.flutter, d.next());
      EXPECT_GE(f.life, 1.5);
      EXPECT_LT(f.life, 3.0);
      EXPECT_EQ(f.start, Vector3(10, 20, 0));
      EXPECT_NEAR(f.end.x, 10.0f, 1e-5);
      EXPECT_FLOAT_EQ(f.end.y, 60.0f);
      EXPECT_EQ(f.bSkipVisibility, 1);
      return d.next();
    }();
    EXPECT_EQ(after, drawAfter(seed, 7));
  }
}

TEST(SceneEffectDraws, ATumblingPieceTakesFourDrawsAndSpinsEitherWay) {
  int clockwise = 0, counter = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    kezSrand(seed);
    TumblingPiece piece(nullptr, 5, 6, 0);
    SceneDraws d(seed);
    EXPECT_EQ(piece.velocity.y, (d.next() + 1.0f) * 128.0f);
    EXPECT_EQ(piece.velocity.x, 512.0f * d.next() - 256.0f);
    EXPECT_EQ(piece.velocity.z, 0.0f);
    const float r3 = d.next();
    const float way = (d.raw() & 1) ? 1.0f : -1.0f;
    EXPECT_EQ(piece.spin, way * (r3 + 1.0f) * TWO_PI);
    EXPECT_EQ(piece.angle, 0.0f);
    EXPECT_EQ(piece.position, Vector3(5, 6, 0));
    EXPECT_EQ(drawAfter(seed, 4), [&] {
      SceneDraws again(seed);
      for (int i = 0; i < 4; ++i) again.next();
      return again.next();
    }());
    (piece.spin > 0 ? clockwise : counter)++;
  }
  EXPECT_GT(clockwise, 0);
  EXPECT_GT(counter, 0);
}

TEST(SceneEffectDraws, ABlackHoleStreakTakesDistanceThenAngle) {
  BlackHole hole(3, 4, 0);
  kezSrand(9);
  hole.tick(0.0, 0.01);
  SceneDraws d(9);
  ASSERT_EQ(hole.count(), 1u);
  auto* streak = dynamic_cast<BlackHoleParticle*>(hole.firstKezChild());
  ASSERT_NE(streak, nullptr);
  EXPECT_EQ(streak->distance, 50.0f + 250.0f * d.next());
  EXPECT_EQ(streak->angle, TWO_PI * d.next());
  EXPECT_EQ(streak->centre, Vector3(3, 4, 0));
  EXPECT_EQ(streak->colour, 0x80000000u);  // black at half alpha
}

// ---------------------------------------------------------------- feathers

TEST(FeatherFlight, DriftsFallsAndSwaysWiderAsItAges) {
  struct Case {
    float distance;
    double age;
    float baseX;  // the eased drift along x (angle 0)
  } cases[] = {
      {0.0f, 0.25, 0.0f},  {0.0f, 1.0, 0.0f},           // distance 0: it stays where it came loose
      {100.0f, 0.5, 75.0f}, {100.0f, 1.0, 100.0f},      // the drift eases out over one second
      {100.0f, 1.25, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at " << c.age);
    kezSrand(31);
    Feather f(50, 100, 0, 0.0f, c.distance);
    f.life = 3.0;  // long enough for every age of the table
    f.tick(c.age, c.age);
    const double t = c.age / f.life;
    const float sway = float(16.0 * std::cos(c.age * f.swayFrequency + f.swayPhase) * t);
    EXPECT_NEAR(f.position.x, 50.0f + c.baseX + sway, 1e-3);
    EXPECT_NEAR(f.position.y, 100.0f - 64.0f * float(c.age), 1e-3);  // 64 units a second
    EXPECT_LE(std::fabs(f.position.x - 50.0f - c.baseX), 16.0f * float(t) + 1e-3f);
  }
  // The sway reaches its full 16 units only at the end of the life.
  kezSrand(32);
  Feather f(0, 0, 0, 0.0f, 0.0f);
  f.life = 2.0;
  f.swayPhase = 0.0;
  f.swayFrequency = M_PI;  // a whole turn every two seconds
  f.tick(1.0, 1.0);
  EXPECT_NEAR(f.position.x, 16.0f * std::cos(float(M_PI)) * 0.5f, 1e-4);
  f.tick(2.0, 1.0);
  EXPECT_NEAR(f.position.x, 16.0f, 1e-4);
  EXPECT_FALSE(f.deleteMe);
}

TEST(FeatherFlight, FullSizeUntilSixtyPercentThenShrinksAndEndsAfterItsLife) {
  kezSrand(5);
  Feather f(0, 0, 0, 0.0f, 0.0f);
  f.life = 2.0;
  f.size = 1.25f;
  f.tick(1.2, 1.2);  // 60 %
  EXPECT_FLOAT_EQ(f.scale.x, 1.25f);
  EXPECT_EQ(f.scale.z, 1.0f);
  f.tick(1.6, 0.4);  // 80 %: half way down
  EXPECT_FLOAT_EQ(f.scale.x, 0.625f);
  EXPECT_FLOAT_EQ(f.scale.y, 0.625f);
  f.tick(2.0, 0.4);  // exactly the life: still there, at size 0
  EXPECT_FALSE(f.deleteMe);
  EXPECT_FLOAT_EQ(f.scale.x, 0.0f);
  f.tick(2.1, 0.1);
  EXPECT_TRUE(f.deleteMe);

  // Whatever the draws, a feather ends within 1.5 to 3 s (plus one tick).
  for (unsigned seed = 1; seed <= 40; ++seed) {
    kezSrand(seed);
    Feather g(0, 0, 0, 1.0f, 30.0f);
    const double end = ageAtEnd(g, 1.0 / 64.0);
    EXPECT_GT(end, 1.5) << seed;
    EXPECT_LE(end, 3.0 + 1.0 / 64.0) << seed;
  }
}

TEST(FeatherFlight, TheFlutterSlowsToAStopAndWrapsWhateverItsRate) {
  kezSrand(8);
  Feather f(0, 0, 0, 0.0f, 0.0f);
  f.life = 2.0;
  f.flutter = 0.25f;
  f.flutterRate = 2.0f;
  f.tick(0.125, 0.125);  // t = 1/16: 0.25 + 2 x 15/16 x 1/8
  EXPECT_FLOAT_EQ(f.flutter, 0.25f + 2.0f * (15.0f / 16.0f) * 0.125f);
  f.flutterRate = -3.0f;
  f.tick(0.25, 0.125);  // t = 1/8: back by 3 x 7/8 x 1/8, wrapped
  EXPECT_FLOAT_EQ(f.flutter, 0.484375f - 0.328125f);
  f.tick(2.0, 1.75);  // at the end of the life it no longer flutters
  const float last = f.flutter;
  f.life = 10.0;
  f.tick(2.0, 0.0);
  EXPECT_EQ(f.flutter, last);

  // A huge or broken rate keeps the place in [0, 1) and the tick short.
  for (float rate : {1e30f, -1e30f, 3e9f, INFINITY, NAN}) {
    kezSrand(8);
    Feather g(0, 0, 0, 0.0f, 0.0f);
    g.flutterRate = rate;
    g.tick(0.5, 0.5);
    EXPECT_GE(g.flutter, 0.0f) << rate;
    EXPECT_LT(g.flutter, 1.0f) << rate;
  }
}

// ---------------------------------------------------------------- tumbling pieces

TEST(TumblingPieceFlight, ThrownUpThenFallsUnderGravityAndSpins) {
  kezSrand(12);
  TumblingPiece piece(nullptr, 0, 0, 0);
  const Vector3 v0 = piece.velocity;
  const float spin = piece.spin;
  piece.tick(0.125, 0.125);
  EXPECT_FLOAT_EQ(piece.velocity.y, v0.y - 32.0f);
  EXPECT_FLOAT_EQ(piece.position.y, (v0.y - 32.0f) * 0.125f);  // the new velocity moves it
  EXPECT_FLOAT_EQ(piece.position.x, v0.x * 0.125f);
  EXPECT_FLOAT_EQ(piece.angle, spin * 0.125f);
  EXPECT_FLOAT_EQ(piece.rotation.z, piece.angle);
  // The angle stays within a turn however fast or long it spins.
  piece.spin = 1e30f;
  piece.tick(0.25, 0.125);
  EXPECT_TRUE(std::isfinite(piece.angle));
  EXPECT_LT(std::fabs(piece.angle), TWO_PI);
  kezSrand(12);
  TumblingPiece slow(nullptr, 0, 0, 0);
  for (int i = 0; i < 1000; ++i) slow.tick(i * 0.125, 0.125);
  EXPECT_LT(std::fabs(slow.angle), TWO_PI);
  // Without the camera having lost sight of it, it never asks to go.
  EXPECT_LT(slow.position.y, -300.0f);
  EXPECT_FALSE(slow.deleteMe);
}

// ---------------------------------------------------------------- the black hole and the sun

TEST(BlackHoleStreaks, AtMostTwentyFiveOneATickAsManyAsItsAgeWants) {
  // With the age held (dt 0) the streaks never end: the count settles at
  // trunc((2 age + 1)^2), at most 25, one more each tick.
  struct Case {
    double age;
    size_t wanted;
  } cases[] = {{0.0, 1}, {0.5, 4}, {1.0, 9}, {1.5, 16}, {2.0, 25}, {7.0, 25}, {1000.0, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    BlackHole hole(0, 0, 0);
    hole.timeInState = c.age;
    for (size_t i = 1; i <= 30; ++i) {
      hole.tick(1.0, 0.0);
      EXPECT_EQ(hole.count(), std::min(i, c.wanted));
    }
  }
  // Ticking on: never more than 25, one more a tick at most, and never ends.
  BlackHole hole(10, 20, 0);
  double time = 0.0;
  for (int i = 0; i < 600; ++i) {
    const size_t before = hole.count();
    hole.tick(time, 0.01);
    time += 0.01;
    EXPECT_LE(hole.count(), before + 1);
    EXPECT_LE(hole.count(), 25u);
  }
  EXPECT_GE(hole.count(), 24u);
  EXPECT_FALSE(hole.deleteMe);  // its scene removes it
  EXPECT_FLOAT_EQ(hole.scale.x, 2.0f);
  EXPECT_FLOAT_EQ(hole.scale.y, 2.0f);
  EXPECT_FLOAT_EQ(hole.rotation.z, -float(time - 0.01));
  BlackHole young(0, 0, 0);
  young.tick(0.0, 0.5);
  EXPECT_FLOAT_EQ(young.scale.x, 0.5f);
  EXPECT_EQ(young.position, Vector3(0, 0, 0));
}

TEST(SunCorona, TurnsSlowlyAndBreathesAroundTheSun) {
  Sun sun;
  sun.setPosition(100, 50, 0);
  sun.setScaleXY(0.5f);
  sun.tick(0.0, 2.0);
  EXPECT_FLOAT_EQ(sun.coronaAngle, 0.0625f);
  EXPECT_FLOAT_EQ(sun.corona.rotation.z, 0.0625f + PI / 4);
  EXPECT_FLOAT_EQ(sun.corona.scale.x, 1.55f * 0.5f);  // cos 0 x 0.05 + 1.5
  EXPECT_FLOAT_EQ(sun.corona.scale.y, 1.55f * 0.5f);
  EXPECT_EQ(sun.corona.position, Vector3(100, 50, 0));
  sun.tick(PI, 2.0);
  EXPECT_FLOAT_EQ(sun.corona.scale.x, 1.45f * 0.5f);
  // The angle stays within a turn however long the scene lasts.
  for (int i = 0; i < 1000; ++i) sun.tick(0.0, 1000.0);
  EXPECT_LT(sun.coronaAngle, TWO_PI);
  EXPECT_GE(sun.coronaAngle, 0.0f);
}

// ---------------------------------------------------------------- on screen

namespace {

class SceneEffectScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"feather", "splatWhite", "splatVesk", "blackHole", "sun", "sunCorona", "energyPull",
                          "bossClothesCoat_0", "eggSplat", "glassSqueak"});
  }
  void TearDown() override {
    setDetailLevelOption(1);
    MenuTest::TearDown();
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
  int soundsNamed(const char* name) const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == name;
    return n;
  }
};

}  // namespace

TEST_F(SceneEffectScreenTest, AFeatherFluttersThroughItsSheet) {
  Texture* sheet = EffectKit::sheet("feather");
  ASSERT_GT(sheet->skins.size(), 1u);
  Feather f(0, 0, 0, 0.0f, 0.0f);
  EXPECT_EQ(f.sheet, sheet);
  EXPECT_EQ(f.image, nullptr);  // no frame before its first tick
  f.flutter = 0.5f;
  f.flutterRate = 0.0f;
  f.tick(0.01, 0.01);
  EXPECT_EQ(f.image, sheet->skins[size_t(float(sheet->skins.size() - 1) * 0.5f)]);
  EXPECT_EQ(drawn(f), 1);
}

TEST_F(SceneEffectScreenTest, ATumblingPieceGoesOnceBelowTheViewAndUnseen) {
  Skin* coat = EffectKit::frame("bossClothesCoat_0:0");
  struct Case {
    const char* name;
    float x, y;
    bool gone;
  } cases[] = {
      {"below and unseen", 0.0f, -1000.0f, true},
      {"beside the view, not below it", 2000.0f, 0.0f, false},
      {"below the edge but still seen", 0.0f, -310.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto piece = std::make_unique<TumblingPiece>(coat, c.x, c.y, 0.0f);
    piece->velocity = Vector3(0, 0, 0);
    piece->spin = 0.0f;
    piece->tick(0.0, 0.0);
    EXPECT_FALSE(piece->deleteMe);  // the camera has not looked yet
    drawn(*piece);
    piece->tick(0.0, 0.0);
    EXPECT_EQ(piece->deleteMe != 0, c.gone);
  }
}

TEST_F(SceneEffectScreenTest, ASplatSoundsOnceSqueaksOnceAndSlidesOutOfView) {
  struct Case {
    double dt;
  } cases[] = {{0.125}, {0.1}, {1.0 / 60.0}, {0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    const int splats = soundsNamed("eggSplat"), squeaks = soundsNamed("glassSqueak");
    auto splat = std::make_unique<EggSplat>(40.0f, 100.0f, 0.0f, 1.0f);
    game.runFrames(1);
    EXPECT_EQ(soundsNamed("eggSplat"), splats + 1);
    double time = 0.0;
    int ticks = 0;
    while (!splat->deleteMe && ticks < 10000) {
      time += c.dt;
      splat->tick(time, c.dt);
      drawn(*splat);
      ++ticks;
      if (splat->timeInState < 0.5) {
        EXPECT_FALSE(splat->deleteMe);
      }
    }
    game.runFrames(1);
    EXPECT_TRUE(splat->deleteMe);
    EXPECT_EQ(soundsNamed("glassSqueak"), squeaks + 1);
    EXPECT_EQ(soundsNamed("eggSplat"), splats + 1);
    // It left through the bottom of the view.
    EXPECT_LT(splat->white.worldMatrix.m[3][1], -300.0f);
  }
}

TEST_F(SceneEffectScreenTest, ASplatDrawsTurnsPitchesAndWobbles) {
  kezSrand(21);
  const size_t sounds = game.soundsStarted().size();
  EggSplat splat(0, 0, 0, 1.5f);
  game.runFrames(1);
  SceneDraws d(21);
  EXPECT_FLOAT_EQ(splat.white.rotation.z, PI / 4 * d.next() - PI / 8);
  EXPECT_FLOAT_EQ(splat.core.rotation.z, PI / 2 * d.next() - PI / 4);
  // Bigger splats sound lower: scale 1.5 plays between 0.5 and 0.75.
  const float r3 = d.next();
  ASSERT_GT(game.soundsStarted().size(), sounds);
  const GameHarness::SoundStart& s = game.soundsStarted()[sounds];
  EXPECT_EQ(s.name, "eggSplat");
  EXPECT_NEAR(s.pitch, 1.0f - 0.5f + 0.25f * r3, 1e-3);
  EXPECT_EQ(splat.white.image, EffectKit::frame("splatWhite:0"));
  EXPECT_EQ(splat.core.image, EffectKit::frame("splatVesk:0"));
  EXPECT_EQ(splat.image, nullptr);
  EXPECT_FLOAT_EQ(splat.scale.x, 1.5f);

  // The impact: the white swells, the core wobbles.
  splat.tick(0.0625, 0.0625);  // p = 0.25
  EXPECT_FLOAT_EQ(splat.white.scale.x, std::sin(0.25f * 3.0f * PI / 4.0f) * 0.7072135785f + 0.5f);
  EXPECT_FLOAT_EQ(splat.core.scale.x, 1.1875f);
  EXPECT_FLOAT_EQ(splat.core.scale.y, 1.0f / 1.1875f);
  EXPECT_EQ(splat.position.y, 0.0f);
  EXPECT_EQ(drawn(splat), 2);  // the white, then the core
  // The slide: at age 0.25 + 4.75 / 2 the drip is sin(pi / 4) long.
  splat.tick(0.0, 0.25 - 0.0625);
  splat.tick(0.0, 2.375);
  const float s2 = std::sin(PI / 4);
  EXPECT_NEAR(splat.white.postScale.y, 1.0f + s2, 1e-5);
  EXPECT_NEAR(splat.white.postScale.x, 1.0f / (1.0f + 0.25f * s2), 1e-5);
  EXPECT_NEAR(splat.core.position.y, 150.0f * s2, 1e-3);
  EXPECT_FLOAT_EQ(splat.velocity.y, -150.0f * (2.375f + 0.1875f));
  // The sprites follow the splat: their post matrix is its world matrix.
  EXPECT_EQ(splat.white.postMatrix.m[3][1], splat.worldMatrix.m[3][1]);
  EXPECT_EQ(splat.core.postMatrix.m[3][0], splat.worldMatrix.m[3][0]);
}

TEST_F(SceneEffectScreenTest, TheSunsCoronaOnlyAtDetailOneAndTheHoleOverItsStreaks) {
  Sun sun;
  sun.tick(0.0, 0.01);
  EXPECT_EQ(sun.image, EffectKit::frame("sun:0"));
  EXPECT_EQ(sun.corona.image, EffectKit::frame("sunCorona:0"));
  setDetailLevelOption(1);
  EXPECT_EQ(drawn(sun), 2);
  setDetailLevelOption(0);
  EXPECT_EQ(drawn(sun), 1);
  setDetailLevelOption(1);

  BlackHole hole(0, 0, 0);
  EXPECT_EQ(hole.image, EffectKit::frame("blackHole:0"));
  hole.timeInState = 1.0;
  hole.tick(1.0, 0.0);
  hole.tick(1.0, 0.0);
  EXPECT_EQ(hole.count(), 2u);
  EXPECT_EQ(drawn(hole), 3);
}

TEST_F(SceneEffectScreenTest, SceneEffectsShowOnScreen) {
  kezSrand(4);
  auto* sun = new Sun();
  sun->setPosition(-250, 120, 0);
  screen->append(sun);
  screen->append(new BlackHole(250, 120, 0));
  for (int i = 0; i < 6; ++i) screen->append(new Feather(-250, -80, 0, TWO_PI * float(i) / 6.0f, 60.0f));
  screen->append(new EggSplat(0, 150, 0, 1.0f));
  auto* piece = new TumblingPiece(EffectKit::frame("bossClothesCoat_0:0"), 250, -150, 0);
  piece->velocity = Vector3(0, 0, 0);
  screen->append(piece);
  game.runFrames(40);  // 0.6 s
  const std::string shot = shotNext("scene-effects.bmp");
  game.runFrames(1);
  keepPicturesIfAsked(pictures);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  struct Spot {
    int x, y;
  } spots[] = {{-250, 120}, {250, 120}, {-250, -120}, {0, 150}, {250, -200}};
  for (const Spot& s : spots) {
    int lit = 0;
    for (int dy = -100; dy <= 100; dy += 4)
      for (int dx = -100; dx <= 100; dx += 4) lit += (picture.at(s.x + dx, s.y + dy) & 0xFFFFFF) > 0x202020;
    EXPECT_GT(lit, 20) << s.x << ", " << s.y;
  }
}
