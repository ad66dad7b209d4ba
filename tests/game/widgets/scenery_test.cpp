// The galaxy with its glints and the ladder along a path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/MenuTestKit.h"
#include "engine/KezRand.h"
#include "engine/Quad.h"
#include "engine/Texture.h"
#include "game/core/BezierPath.h"
#include "game/widgets/Galaxy.h"
#include "game/widgets/GalaxyGlint.h"
#include "game/widgets/Ladder.h"
#include "support/ReplayRand.h"

namespace {

class SceneryTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"galaxy", "glint", "ladder"});
    screen->bShowMousePointer = 0;
  }
};

// Something other than black within `reach` pixels of (x, y).
bool litNear(const Picture& picture, float x, float y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (picture.at(int(x) + dx, int(y) + dy) != 0xFF000000u) return true;
  return false;
}

TEST_F(SceneryTest, AGlintOfSpeedOneIsFullSizeAtHalfItsLifeAndGoneAfterOneSecond) {
  GalaxyGlint glint(10.0f, 20.0f, 0.0f);
  EXPECT_EQ(glint.scale.x, 0.0f);
  EXPECT_EQ(glint.scale.y, 0.0f);
  EXPECT_EQ(glint.bSkipVisibility, 1);
  glint.speed = 1.0f;
  glint.tick(0.0, 0.25);
  EXPECT_NEAR(glint.scale.x, std::sin(3.14159265f / 4.0f), 1e-6f);
  glint.tick(0.0, 0.25);
  EXPECT_FLOAT_EQ(glint.scale.x, 1.0f);
  EXPECT_FLOAT_EQ(glint.scale.y, 1.0f);
  EXPECT_FLOAT_EQ(glint.rotation.z, 2.5f);
  EXPECT_EQ(glint.deleteMe, 0);
  glint.tick(0.0, 0.49);
  EXPECT_EQ(glint.deleteMe, 0);
  glint.tick(0.0, 0.01);
  EXPECT_EQ(glint.deleteMe, 1);
  EXPECT_NEAR(glint.scale.x, 0.0f, 1e-6f);
}

TEST_F(SceneryTest, GlintsTakeTheirSpeedAndColourFromTheGeneratorInOrder) {
  const uint32_t colours[8] = {0xFFFF00FF, 0xFF8000FF, 0xFF00FFFF, 0xFF0080FF,
                               0xFFFF80FF, 0xFFC080FF, 0xFF80FFFF, 0xFF80C0FF};
  for (uint32_t seed : {1u, 7u, 12345u}) {
    kezSrand(seed);
    ReplayRand replay{seed};
    GalaxyGlint glint(0.0f, 0.0f, 0.0f);
    float r = replay.unit();
    EXPECT_EQ(glint.speed, (r + 1.0f) * 0.5f);
    EXPECT_EQ(glint.colour, colours[replay.next() % 8]);
  }
}

TEST_F(SceneryTest, TheGalaxyOnlySchedulesAtFirstAndThenSparklesWhereItsDrawsSay) {
  const uint32_t seed = 4242;
  kezSrand(seed);
  ReplayRand replay{seed};
  Galaxy galaxy;
  ASSERT_EQ(galaxy.count(), 1u);  // the picture
  galaxy.tick(0.0, 0.0);
  EXPECT_EQ(galaxy.nextGlint, 0.0);  // time 0 is not past 0: nothing yet
  galaxy.tick(0.5, 0.5);
  EXPECT_EQ(galaxy.count(), 1u);
  double first = 0.5 + 0.1 + 0.9 * double(replay.unit());
  EXPECT_EQ(galaxy.nextGlint, first);
  galaxy.tick(first, 0.0);
  EXPECT_EQ(galaxy.count(), 1u);  // only once the time is past it

  galaxy.tick(first + 0.001, 0.001);
  ASSERT_EQ(galaxy.count(), 2u);
  float r1 = replay.unit(), r2 = replay.unit();
  auto* glint = dynamic_cast<GalaxyGlint*>(galaxy.lastChild);
  ASSERT_NE(glint, nullptr);
  EXPECT_EQ(glint->position, Vector3(0.5f * 800.0f * (1.8f * r2 - 0.9f), 0.5f * 600.0f * (1.8f * r1 - 0.9f), 0.0f));
  EXPECT_EQ(glint->speed, (replay.unit() + 1.0f) * 0.5f);
  replay.next();  // the colour
  EXPECT_EQ(galaxy.nextGlint, first + 0.001 + 0.1 + 0.9 * double(replay.unit()));
  EXPECT_LE(std::fabs(glint->position.x), 360.0f);
  EXPECT_LE(std::fabs(glint->position.y), 270.0f);

  // Each glint goes by itself within two seconds; new ones keep coming.
  double t = first + 0.001;
  int most = 0;
  for (int i = 0; i < 400; ++i) {
    t += 0.015;
    galaxy.tick(t, 0.015);
    most = std::max(most, int(galaxy.count()) - 1);
  }
  EXPECT_GE(most, 1);
  EXPECT_LE(most, 20);  // at most one per 0.1 s, each gone after 2 s
}

TEST_F(SceneryTest, GalaxyWithGlintsOnScreen) {
  kezSrand(99);
  auto* galaxy = new Galaxy();
  screen->append(galaxy);
  game.runFrames(200);
  std::string shot = shotNext("galaxy.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // The bright core in the middle; black outside the 512 x 384 picture.
  EXPECT_GT(picture.at(0, 0) & 0xFF, 0x80u);
  EXPECT_EQ(picture.at(-390, 290), 0xFF000000u);
  EXPECT_GE(galaxy->count(), 2u);
}

namespace {
// A straight path along x from (0, 0) to (100, 0), its control points a third
// of the way apart, so that a distance along it is its x.
void straight(BezierPath& path) {
  path.addPoint(0, 0, 0, 100.0f / 3.0f, 0, 0);
  path.addPoint(100, 0, 0, 100.0f / 3.0f, 0, 0);
}
}  // namespace

TEST_F(SceneryTest, TheLadderHasAPairEveryTwelveUnitsAndTheLastExactlyAtItsLength) {
  BezierPath path;
  straight(path);
  ASSERT_NEAR(path.length, 100.0f, 0.01f);
  Ladder ladder;
  const Texture* texture = ladder.quad->texture;
  ASSERT_EQ(texture->width, 256);
  ASSERT_EQ(texture->skins[0]->height, 16.0f);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float length;
    std::vector<float> pairs;
  } cases[] = {
      {0.0f, {0, 0}},
      {30.0f, {0, 12, 24, 30}},
      {-5.0f, {0, 0}},
      {nan, {0, 0}},
      {-inf, {0, 0}},
      {inf, {0, 0}},
      {24.0f, {0, 12, 24, 24}},
      // Beyond the path's end: the strip stops at the end.
      {1e9f, {0, 12, 24, 36, 48, 60, 72, 84, 96, path.length}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ladder.draw(path, c.length);
    const VertexBuffer& vb = ladder.quad->vertices;
    ASSERT_EQ(vb.vertexCount, int32_t(2 * c.pairs.size()));
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      const Vertex& left = vb.vertexData[2 * i];
      const Vertex& right = vb.vertexData[2 * i + 1];
      // Heading +x: the even vertex on the left (+y), half the image's 16 high.
      EXPECT_NEAR(left.x, c.pairs[i], 1e-3f);
      EXPECT_NEAR(left.y, 8.0f, 1e-3f);
      EXPECT_NEAR(right.x, c.pairs[i], 1e-3f);
      EXPECT_NEAR(right.y, -8.0f, 1e-3f);
      EXPECT_FLOAT_EQ(left.u, c.pairs[i] / 256.0f);
      EXPECT_EQ(left.v, 0.0f);
      EXPECT_EQ(right.v, 16.0f / float(texture->height));
    }
  }
}

TEST_F(SceneryTest, LadderAlongABentPathOnScreen) {
  BezierPath path;
  path.addPoint(-300, -150, 0, 200, 300, 0);
  path.addPoint(0, 100, 0, 300, 0, 0);
  path.addPoint(300, -150, 0, 200, -300, 0);
  auto* ladder = new Ladder();
  screen->append(ladder);
  ladder->draw(path, path.length * 0.75f);
  game.runFrames(1);
  std::string shot = shotNext("ladder.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // On the route near its start and top; not yet near its end.
  float heading = 0.0f;
  Vector3 start = path.evaluate(30.0f, &heading), end = path.evaluate(path.length - 20.0f, &heading);
  EXPECT_TRUE(litNear(picture, start.x, start.y, 6));
  EXPECT_TRUE(litNear(picture, 0, 100, 6));
  EXPECT_FALSE(litNear(picture, end.x, end.y, 6));
}

}  // namespace
