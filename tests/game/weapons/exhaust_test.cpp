// The engine flame of a ship and the flame trail of a missile: flame length
// and particle travel, the flicker, the colour frames, and the particles'
// fade and recycling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/KezRand.h"
#include "support/MenuTestKit.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Exhaust.h"
#include "game/weapons/ExhaustSpaceship.h"
#include "support/StandInResources.h"
#include "support/Angles.h"

namespace {
}  // namespace

TEST(ExhaustSpaceship, FlameLengthGrowsOnlyWithThrustAboveOne) {
  struct Case {
    float length, thrust, stored, speed;
  } cases[] = {{16.0f, 0.5f, 16.0f, 30.0f}, {16.0f, 1.0f, 16.0f, 60.0f}, {16.0f, 2.0f, 32.0f, 120.0f},
               {10.0f, 1.5f, 15.0f, 90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thrust);
    ExhaustSpaceship flame;
    flame.setFlame(c.length, c.thrust);
    EXPECT_FLOAT_EQ(flame.length, c.stored);
    EXPECT_FLOAT_EQ(flame.flameSpeed, c.speed);
    EXPECT_EQ(flame.thrust, c.thrust);
    EXPECT_EQ(flame.thrustFactor, c.thrust);
  }
}

TEST(ExhaustSpaceship, ParticlesTravelTheFlameSpeedBackwardsAcrossItsBreadth) {
  kezSrand(77);
  ExhaustSpaceship flame;
  flame.setPosition(10.0f, -20.0f, 0.0f);
  flame.setRotation(0.0f, 0.0f, HALF_PI);  // a ship's flame: the particles stream down
  flame.setFlame(16.0f, 2.0f);
  // Every particle respawns within a second at Detail 1 (the default).
  for (int i = 0; i < 40; ++i) flame.tick(0.05 * (i + 1), 0.05);
  for (const ExhaustSpaceshipParticle& p : flame.particles) {
    EXPECT_TRUE(p.active);
    EXPECT_NEAR(p.start.y, -20.0f, 1e-3);
    EXPECT_LE(std::fabs(p.start.x - 10.0f), 16.0f + 1e-3);  // half of the length 32 either side
    EXPECT_NEAR(p.end.x, p.start.x, 1e-3);
    EXPECT_NEAR(p.end.y, p.start.y - 120.0f, 1e-3);
    EXPECT_LE(p.peakAlpha, 160);
    EXPECT_GE(p.peakAlpha, 32);
    EXPECT_LE(p.colour >> 24, p.peakAlpha);
    EXPECT_LT(p.progress, 1.0f);
  }
}

TEST(ExhaustSpaceship, StoppedParticlesStayHiddenUntilEachRespawns) {
  kezSrand(5);
  ExhaustSpaceship flame;
  // Built stopped: nothing drawn until a particle's first respawn.
  for (const ExhaustSpaceshipParticle& p : flame.particles) EXPECT_FALSE(p.active);
  for (int i = 0; i < 40; ++i) flame.tick(0.05 * (i + 1), 0.05);
  flame.stopParticles();
  for (const ExhaustSpaceshipParticle& p : flame.particles) EXPECT_FALSE(p.active);
  // One short tick: only the particles that passed their end came back.
  float before[ExhaustSpaceship::PARTICLES];
  for (int i = 0; i < ExhaustSpaceship::PARTICLES; ++i) before[i] = flame.particles[i].progress;
  flame.tick(2.05, 0.05);
  for (int i = 0; i < ExhaustSpaceship::PARTICLES; ++i)
    EXPECT_EQ(flame.particles[i].active != 0, before[i] + 1.3f * 0.05f >= 1.0f) << i;
}

TEST(ExhaustSpaceship, FlameFlickersAboutItsThrust) {
  ExhaustSpaceship flame;
  flame.setFlame(16.0f, 1.0f);
  // sin(time x 64) = 1 at time pi/128: f = 0.125.
  flame.tick(3.1415927 / 128.0, 0.0);
  EXPECT_NEAR(flame.scale.x, 1.125f, 1e-4);
  EXPECT_NEAR(flame.scale.y, flame.lengthScale / (1.0f + 0.25f * 0.125f), 1e-5);
  flame.setFlame(16.0f, 4.0f);  // the flicker's width stops at 0.25
  flame.tick(3.1415927 / 128.0, 0.0);
  EXPECT_NEAR(flame.scale.x, 1.25f * 4.0f, 1e-3);
}

// With the program running and the flame's frames loaded.
class ExhaustSpaceshipFrames : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"exhaustSpaceship", "circleBlur"});  // the flame and its particles
  }
};

TEST_F(ExhaustSpaceshipFrames, EachPlayersColourIsItsFrame) {
  Skin* frames[4];
  for (int32_t i = 0; i < 4; ++i) {
    frames[i] = EffectKit::frame("exhaustSpaceship:" + std::to_string(i));
    ASSERT_NE(frames[i], nullptr) << i;
  }
  ExhaustSpaceship flame;
  EXPECT_EQ(flame.image, frames[0]);  // built in the first player's colour
  for (int32_t index : {1, 3, 2, 0}) {
    flame.colorizeExhaust(index);
    EXPECT_EQ(flame.image, frames[index]) << index;
  }
}

// A colour no player has is a fault of the program (a peer's player ids are
// refused before they reach a ship). No display runs: the fatal path takes
// no picture in the child.
TEST(ExhaustSpaceship, AColourOutsideThePlayersIsFatal) {
  const struct {
    int32_t index;
    const char* statement;
  } cases[] = {{4, "colorIndex<4"}, {1000, "colorIndex<4"}, {-1, "colorIndex>=0"}};
  for (const auto& c : cases) {
    ExhaustSpaceship flame;
    EXPECT_EXIT(flame.colorizeExhaust(c.index), ::testing::ExitedWithCode(255),
                std::string("Assertion failed\\.\n Statement: ") + c.statement +
                    "\n Function: ExhaustSpaceship::colorizeExhaust\\(\\)")
        << c.index;
  }
}

TEST(Exhaust, ParticlesLeaveTheNozzleFadeAndComeBack) {
  kezSrand(9);
  Exhaust trail;
  trail.position = Vector3(100.0f, 50.0f, 0.0f);
  trail.angle = 0.0f;
  trail.width = 16.0f;
  trail.speed = 200.0f;
  trail.reset();
  for (const ExhaustParticle& p : trail.particles) {
    EXPECT_NEAR(p.position.x, 100.0f, 1e-4);
    EXPECT_LE(std::fabs(p.position.y - 50.0f), 8.0f + 1e-4);
    EXPECT_NEAR(p.velocity.x, 200.0f, 1e-3);
    EXPECT_GE(p.rate, 4.0f);
    EXPECT_LE(p.rate, 8.0f);
    EXPECT_GE(p.progress, 0.0f);
    EXPECT_LT(p.progress, 1.0f);
  }
  // A particle half way through its life moves on and shows half its alpha.
  ExhaustParticle& first = trail.particles[0];
  first.progress = 0.5f;
  const float x0 = first.position.x, rate = first.rate;
  trail.tick(0.01, 0.01);
  EXPECT_NEAR(first.position.x, x0 + 2.0f, 1e-3);
  EXPECT_EQ(first.colour >> 24, 127u);
  EXPECT_NEAR(first.progress, 0.5f + rate * 0.01f, 1e-6);
  // After a quarter second each has come back to the nozzle at least once.
  for (int i = 0; i < 30; ++i) trail.tick(0.01 * (i + 2), 0.01);
  for (const ExhaustParticle& p : trail.particles) {
    EXPECT_LT(p.position.x, 100.0f + 200.0f * 0.25f + 1e-3);
    EXPECT_LT(p.progress, 1.0f);
  }
}
