// The story props: frame choices, the ship's frame and mirroring for every
// heading and its exhaust, the burger's turns, the station's part, the
// comet's leaving the view, the random draws in their order, the beam, and a
// picture of them all.
#include <cmath>
#include <string>

#include "support/ScreenTestKit.h"
#include "engine/KezRand.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "game/frontend/IntroAsteroid.h"
#include "game/frontend/IntroBoss.h"
#include "game/frontend/IntroComet.h"
#include "game/frontend/IntroFryingPan.h"
#include "game/frontend/IntroSaucer.h"
#include "game/frontend/IntroStar.h"
#include "game/widgets/PropFrames.h"
#include "game/frontend/SpaceBurger.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/TaperBeam.h"
#include "game/weapons/TaperQuad.h"
#include "support/ReplayRand.h"
#include "support/Angles.h"

namespace {


TEST(PropFrames, LoopAndPingPongForAnyFrameCount) {
  struct Case {
    int32_t frames;
    float phase;
    int32_t loop, pingPong;
  } cases[] = {
      {1, 0.0f, 0, 0},   {1, 0.99f, 0, 0},  {8, 0.0f, 0, 0},      {8, 0.5f, 3, 7},
      {8, 0.25f, 1, 3},  {8, 0.75f, 5, 3},  {8, 0.999f, 6, 0},    {8, 0.499f, 3, 6},
      {2, 0.6f, 0, 0},   {41, 0.5f, 20, 40}, {0, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PropFrames::loop(c.frames, c.phase), c.loop) << c.frames << " " << c.phase;
    EXPECT_EQ(PropFrames::pingPong(c.frames, c.phase), c.pingPong) << c.frames << " " << c.phase;
  }
}

// World resources are loaded after the base setup, so the frame names looked up below exist when
// each test runs.
class PropTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
  }
  // Props are compared to these by pointer; the dynamic_cast gives nullptr when the found resource
  // is of another type.
  static Skin* frame(const std::string& name) { return dynamic_cast<Skin*>(kez->resourceManager->find(name, true)); }
  static int32_t frames(const char* set) {
    return PropFrames::count(dynamic_cast<Texture*>(kez->resourceManager->find(set, true)));
  }
};

// Facing +x and facing −x can share a middle frame and differ only in mirroring. With n = 9,
// heading 0 gives int(12) + 1 − 9 = 4 unmirrored, and π gives 8 − 4 = 4 mirrored. Straight up is
// the last frame mirrored, a hair below it is the frame before unmirrored, and straight down is
// frame 0.
TEST_F(PropTest, TheShipPicksItsFrameAndMirrorsByHeading) {
  const int32_t n = frames("spaceship360");
  ASSERT_GE(n, 3);
  struct Case {
    float heading;
    float wrapped;
    int32_t frame;
    bool mirrored;
  } cases[] = {
      {PI / 2.0f, PI / 2.0f, n - 1, true},
      {std::nextafter(PI / 2.0f, 0.0f), std::nextafter(PI / 2.0f, 0.0f), n - 2, false},
      {3.0f * PI / 2.0f, 3.0f * PI / 2.0f, 0, true},
      {-PI / 2.0f, 3.0f * PI / 2.0f, 0, true},  // wrapped by the tick
      {0.0f, 0.0f, int32_t(1.5f * float(n - 1)) + 1 - n, false},  // facing +x: the unmirrored half
      {PI, PI, n - 1 - (n - 1) / 2, true},
      {5.0f * PI, PI, n - 1 - (n - 1) / 2, true},
  };
  for (const Case& c : cases) {
    Spaceship360 ship;
    ship.setScaleXY(0.75f);
    ship.heading = c.heading;
    // A zero-length tick is enough to wrap the heading and choose the frame: −π/2 becomes 3π/2 and
    // 5π becomes π.
    ship.tick(0.0, 0.0);
    EXPECT_NEAR(ship.heading, c.wrapped, 1e-5f) << c.heading;
    EXPECT_EQ(ship.ship.image, frame("spaceship360:" + std::to_string(c.frame))) << c.heading;
    // Mirroring negates only the x scale of the inner sprite; y keeps the set scale.
    EXPECT_EQ(ship.ship.scale.x, c.mirrored ? -0.75f : 0.75f) << c.heading;
    EXPECT_EQ(ship.ship.scale.y, 0.75f);
  }
}

// The exhaust's offset behind the ship is 16 × scale along x but 12 × scale along y. At heading
// π/3 and scale 0.75 it lands at x = 100 − 12 · 0.5 = 94 and y = 50 − 9 · 0.866 ≈ 42.2, with full
// thrust scaled to 0.75.
TEST_F(PropTest, TheExhaustSitsBehindAndBurnsWithTheThrust) {
  Spaceship360 ship;
  EXPECT_EQ(ship.thrust.value, 1.0f);
  ship.setScaleXY(0.75f);
  ship.setPosition(100.0f, 50.0f, 0.0f);
  ship.heading = PI / 3.0f;
  ship.tick(0.0, 0.015);
  EXPECT_EQ(ship.exhaust.length, 12.0f);  // 16 x 0.75
  EXPECT_EQ(ship.exhaust.thrust, 0.75f);
  EXPECT_NEAR(ship.exhaust.position.x, 100.0f - 16.0f * 0.75f * std::cos(PI / 3.0f), 1e-4f);
  EXPECT_NEAR(ship.exhaust.position.y, 50.0f - 12.0f * 0.75f * std::sin(PI / 3.0f), 1e-4f);
  EXPECT_EQ(ship.exhaust.rotation.z, ship.heading);

  // setValue takes effect on the next tick, with no ramp.
  ship.thrust.setValue(0.0f);
  ship.tick(0.0, 0.015);
  EXPECT_EQ(ship.exhaust.thrust, 0.0f);  // no flame

  // A new target is reached in 0.25 s at the ship's own rate.
  ship.thrust.setTarget(1.0f, 0.0f);
  // The ramp is linear: half of the 0.25 s gives half the thrust.
  ship.tick(0.0, 0.125);
  EXPECT_FLOAT_EQ(ship.thrust.value, 0.5f);
  ship.tick(0.0, 0.125);
  EXPECT_FLOAT_EQ(ship.thrust.value, 1.0f);
}

// The scene time passed to tick chooses the picture, not the step: the first image shows while
// floor(time / 2) is odd, so 2.0 and 6.5 show it, and 0, 1.9 and 4.0 show the second.
TEST_F(PropTest, TheBurgerChangesPictureEveryTwoSecondsOfTheSceneClock) {
  SpaceBurger burger;
  struct Case {
    double time;
    bool firstShown;
  } cases[] = {{0.0, false}, {1.9, false}, {2.0, true}, {3.99, true}, {4.0, false}, {6.5, true}};
  for (const Case& c : cases) {
    burger.tick(c.time, 0.015);
    EXPECT_EQ(burger.image0.bHidden, c.firstShown ? 0 : 1) << c.time;
    EXPECT_EQ(burger.image1.bHidden, c.firstShown ? 1 : 0) << c.time;
  }
  EXPECT_EQ(burger.image0.image, frame("spaceBurger:0"));
  EXPECT_EQ(burger.image1.image, frame("spaceBurger:1"));
  // Moving the burger writes the translation into row 3 of each image's post matrix.
  burger.setPosition(10.0f, 20.0f, 0.0f);
  EXPECT_EQ(burger.image1.postMatrix.m[3][0], 10.0f);
  EXPECT_EQ(burger.image1.postMatrix.m[3][1], 20.0f);
}

// Stage 3 shows stage frame 5, as stage 7 does later, while stages 0 and −1 show frame 2.
TEST_F(PropTest, TheStationShowsItsStageAndMovesAndTintsItsPart) {
  IntroStar star(3);
  EXPECT_EQ(star.stageImage.image, frame("introVeskStar:5"));
  EXPECT_EQ(star.base.image, frame("introVeskStar:0"));
  EXPECT_EQ(star.part.image, frame("introVeskStar:1"));
  EXPECT_EQ(star.part.position, Vector3(46.0f, 24.0f, 0.0f));
  EXPECT_EQ(star.part.colour, 0xFFFFFFFFu);
  star.partOffset.setTarget(Vector3(-30.0f, 55.0f, 0.0f));
  // The part's offset needs 0.5 s to reach its target, so after one 0.25 s step it is still short,
  // and further ticks hold it there.
  star.tick(0.0, 0.25);
  EXPECT_NE(star.part.position, Vector3(-30.0f, 55.0f, 0.0f));
  star.tick(0.0, 0.25);
  EXPECT_EQ(star.part.position, Vector3(-30.0f, 55.0f, 0.0f));  // in 0.5 s
  star.tick(0.0, 0.25);
  EXPECT_EQ(star.part.position, Vector3(-30.0f, 55.0f, 0.0f));
  EXPECT_EQ(star.part.colour, 0xFFFFFFFFu);

  // Tint moves the colour only through its own target; moving the part left it white.
  star.partTint.setTarget(1.0f, 0.0f);
  star.tick(0.0, 2.0);
  EXPECT_EQ(star.part.colour, 0xFFFF00FFu);  // magenta after 2 s

  // Mirrored, the whole station turns with it.
  star.setScale(-1.0f, 1.0f, 1.0f);
  // The mirror reaches the children through their post matrices, not only the prop's own scale.
  EXPECT_EQ(star.part.postMatrix.m[0][0], -1.0f);
  EXPECT_EQ(star.stageImage.postMatrix.m[0][0], -1.0f);
  for (int stage : {-1, 0, 7}) {
    IntroStar held(stage);
    EXPECT_EQ(held.stageImage.image, frame(stage <= 0 ? "introVeskStar:2" : "introVeskStar:5")) << stage;
  }
}

// An animated prop has no image until its first tick picks one. The asteroid moves by velocity ×
// step: 5 + 10 · 0.5 = 10 in x.
TEST_F(PropTest, UntickedAnimatedPropsDrawNothing) {
  IntroSaucer saucer;
  IntroAsteroid asteroid(Vector3(5.0f, 6.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f));
  IntroFryingPan pan;
  EXPECT_EQ(saucer.image, nullptr);
  EXPECT_EQ(asteroid.image, nullptr);
  EXPECT_EQ(pan.image, nullptr);
  EXPECT_EQ(asteroid.position, Vector3(5.0f, 6.0f, 0.0f));
  saucer.tick(0.0, 0.015);
  asteroid.tick(0.0, 0.5);
  pan.tick(0.0, 0.015);
  EXPECT_NE(saucer.image, nullptr);
  EXPECT_NE(asteroid.image, nullptr);
  EXPECT_NE(pan.image, nullptr);
  EXPECT_EQ(asteroid.position, Vector3(10.0f, 6.0f, 0.0f));
}

// Each constructor draws from the shared generator, so the props are built in the order the replay
// reads. The comet takes flicker, spin size, spin sign, then angle, and the asteroid, saucer and
// boss follow. With u = 0.5 and an odd sign draw, spin is 1.5 · 0.25 = 0.375.
TEST_F(PropTest, RandomDrawsComeFromTheCGeneratorInTheirOrder) {
  for (uint32_t seed : {1u, 77u, 31337u}) {
    kezSrand(seed);
    ReplayRand replay{seed};
    IntroComet comet(0.0f, 0.0f, 0.0f, 1.0f, 50.0f);
    const float flicker = replay.unit(), u = replay.unit();
    const int sign = replay.next();
    const float angle = replay.unit();
    EXPECT_EQ(comet.flickerPhase, flicker * 6.2831855f);
    EXPECT_EQ(comet.spin, (sign % 2 ? 1.0f : -1.0f) * (1.0f + u) * 0.25f);
    EXPECT_EQ(comet.rotation.z, angle * 6.2831855f);

    IntroAsteroid asteroid{Vector3(), Vector3()};
    const float phase = replay.unit(), r = replay.unit();
    EXPECT_EQ(asteroid.phase, phase);
    EXPECT_EQ(asteroid.rate, (1.0f + r) * 0.5f);
    IntroSaucer saucer;
    EXPECT_EQ(saucer.phase, replay.unit());
    IntroBoss boss;
    EXPECT_EQ(boss.phase, replay.unit());
  }
}

// The flap goes once a second from phase 0. After 0.5 s the position is 4 above the anchor, and
// the body squashes by 1/32 in x while stretching by the same factor in y. The wings copy position
// and scale, take the angle set here, and show the ping-pong frame for phase 0.5, the last one.
TEST_F(PropTest, TheBossFlapsAndBobsAroundItsAnchor) {
  IntroBoss boss;
  boss.phase = 0.0f;
  boss.anchor = Vector3(10.0f, 20.0f, 0.0f);
  boss.size = 2.0f;
  boss.setAngle(0.5f);
  boss.tick(0.0, 0.25);  // a quarter flap: cos = 0
  EXPECT_NEAR(boss.position.y, 20.0f, 1e-5f);
  EXPECT_NEAR(boss.scale.x, 2.0f, 1e-5f);
  boss.tick(0.0, 0.25);  // half a flap: cos = -1
  EXPECT_NEAR(boss.position.y, 24.0f, 1e-5f);
  EXPECT_NEAR(boss.scale.x, 2.0f * (1.0f - 1.0f / 32.0f), 1e-5f);
  EXPECT_NEAR(boss.scale.y, 2.0f / (1.0f - 1.0f / 32.0f), 1e-5f);
  EXPECT_EQ(boss.wings.position, boss.position);
  EXPECT_EQ(boss.wings.scale, boss.scale);
  EXPECT_EQ(boss.wings.rotation.z, 0.5f);
  const int32_t n = frames("zorbletWings");
  EXPECT_EQ(boss.wings.image, frame("zorbletWings:" + std::to_string(PropFrames::pingPong(n, 0.5f))));
}

// Both flares are children, the start flare first.
TEST_F(PropTest, TheBeamStretchesBetweenItsEnds) {
  TaperBeam beam;
  EXPECT_EQ(beam.count(), 2u);
  EXPECT_EQ(beam.firstKezChild(), beam.flareStart);
  // Equal ends give a zero length and leave the rotation at 0, with no angle taken from a null
  // vector.
  beam.setEnds(Vector3(5.0f, 5.0f, 0.0f), Vector3(5.0f, 5.0f, 0.0f));
  EXPECT_EQ(beam.length, 0.0f);
  EXPECT_EQ(beam.rotation.z, 0.0f);
  EXPECT_EQ(beam.flareStart->position, Vector3(5.0f, 5.0f, 0.0f));
  EXPECT_EQ(beam.flareEnd->position, Vector3(5.0f, 5.0f, 0.0f));

  beam.widthFactor = 2.0f;
  // The widths scale with widthFactor, 16 at the ends and 32 in the middle per unit. The beam sits
  // at the midpoint and turns to face the end, and the quad spans the length with the middle width
  // as its height.
  beam.setEnds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 100.0f, 0.0f));
  EXPECT_EQ(beam.length, 100.0f);
  EXPECT_EQ(beam.endWidth, 32.0f);
  EXPECT_EQ(beam.middleWidth, 64.0f);
  EXPECT_EQ(beam.position, Vector3(0.0f, 50.0f, 0.0f));
  EXPECT_FLOAT_EQ(beam.rotation.z, PI / 2.0f);
  EXPECT_EQ(beam.quad->width, 100.0f);
  EXPECT_EQ(beam.quad->height, 64.0f);
  EXPECT_EQ(beam.quad->bTiled, 1);
  beam.tick(0.0, 1.5);
  EXPECT_FLOAT_EQ(beam.quad->tileOffset.x, 128.0f);  // 384 modulo 256
  for (Renderable* flare : {beam.flareStart, beam.flareEnd}) {
    EXPECT_GE(flare->scale.x, 1.5f);
    EXPECT_LT(flare->scale.x, 2.5f);
  }
}

// Comets passed to launch are appended to the screen, which ticks and draws them. onScreen walks
// the screen's child list to see whether one has been removed.
class CometTest : public PropTest {
 protected:
  // A comet on the test's screen, ticked and drawn by it.
  IntroComet* launch(float x, float y, float direction) {
    auto* comet = new IntroComet(x, y, 0.0f, direction, 100.0f);
    screen->append(comet);
    return comet;
  }
  bool onScreen(const IntroComet* comet) const {
    for (BasicLink* c = screen->firstChild; c; c = c->next)
      if (c == comet) return true;
    return false;
  }
};

// Before the loop, the screen is made the current context so the lone comet's ticks see a view,
// and it is cleared again before the screen runs its own frames.
TEST_F(CometTest, OnlyADrawnCometFlyingAwayFromTheViewIsRemoved) {
  // Never drawn: its tail's flag still holds from construction.
  IntroComet never(2000.0f, 0.0f, 0.0f, 0.0f, 100.0f);
  screen->tickContext(0.0, 0.0);
  kez->currentContext = screen;
  for (int i = 0; i < 10; ++i) never.tick(0.0, 0.1);
  kez->currentContext = nullptr;
  EXPECT_EQ(never.deleteMe, 0);

  IntroComet* away = launch(1200.0f, 0.0f, 0.0f);   // right of the view, flying right
  IntroComet* back = launch(1200.0f, 0.0f, PI);     // right of the view, flying left
  IntroComet* below = launch(0.0f, -1500.0f, -PI / 2.0f);
  IntroComet* inView = launch(-350.0f, 0.0f, 0.0f);
  game.runFrames(3);
  // Removal needs both being outside the view and a course leading away from it; the comet right
  // of the view but flying left stays.
  EXPECT_FALSE(onScreen(away));
  EXPECT_FALSE(onScreen(below));
  EXPECT_TRUE(onScreen(back));
  EXPECT_TRUE(onScreen(inView));
  EXPECT_NEAR(back->tail.position.x, back->position.x - 156.0f, 1e-3f);  // ahead, along its course
}

// The mouse pointer is hidden so it cannot light any box, and the seed fixes every random draw the
// props make.
TEST_F(PropTest, EveryPropOnScreen) {
  screen->bShowMousePointer = 0;
  kezSrand(5);
  auto* boss = new IntroBoss();
  boss->anchor = Vector3(-250.0f, 150.0f, 0.0f);
  auto* comet = new IntroComet(0.0f, 180.0f, 0.0f, PI, 10.0f);
  comet->setScaleXY(0.5f);
  auto* saucer = new IntroSaucer();
  saucer->setPosition(250.0f, 170.0f, 0.0f);
  auto* asteroid = new IntroAsteroid(Vector3(-250.0f, -20.0f, 0.0f), Vector3());
  auto* pan = new IntroFryingPan();
  pan->setPosition(0.0f, -20.0f, 0.0f);
  auto* ship = new Spaceship360();
  ship->setPosition(250.0f, -20.0f, 0.0f);
  ship->heading = PI * 0.75f;
  auto* burger = new SpaceBurger();
  burger->setPosition(-250.0f, -180.0f, 0.0f);
  auto* beam = new TaperBeam();
  beam->setEnds(Vector3(-120.0f, -200.0f, 0.0f), Vector3(120.0f, -160.0f, 0.0f));
  auto* star = new IntroStar(2);
  star->setPosition(250.0f, -190.0f, 0.0f);
  star->partTint.setTarget(1.0f, 0.0f);
  for (Renderable* r : std::initializer_list<Renderable*>{boss, comet, saucer, asteroid, pan, ship, burger, beam, star})
    screen->append(r);
  game.runFrames(5);
  // shotNext names the picture, and the frame after it has to run before the file is read.
  const std::string path = shotNext("story_props.bmp");
  game.runFrames(1);
  Picture picture(path);
  ASSERT_TRUE(picture.ok);
  struct Place {
    const char* what;
    int x, y;
  } places[] = {{"boss", -250, 150}, {"saucer", 250, 170}, {"asteroid", -250, -20}, {"pan", 0, -20},
                {"ship", 250, -20},  {"burger", -250, -180}, {"beam", 0, -180},   {"station", 250, -190}};
  // The beam's box is the midpoint of its ends; the comet is placed but not checked.
  for (const Place& p : places) EXPECT_GT(litAround(picture, p.x, p.y, 20, 20), 40) << p.what;
}

}  // namespace
