// The zone banners: the tape's repeat and band, the segments by detail, the
// turn, the fade of strip and text, the end after three seconds, the texts
// and colours of the two kinds, and the sequencer's call that puts one on
// every client (and refuses one a peer sends without a size).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameServices.h"
#include "engine/Skin.h"
#include "support/MenuTestKit.h"
#include "game/widgets/TextLabel.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/DangerZoneBanner.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/RingStripMesh.h"
#include "game/weapons/SafeZoneBanner.h"
#include "game/weapons/WarningStrip.h"
#include "support/WorldGame.h"

TEST(ZoneBannerShape, TheTapeRepeatsOncePer256UnitsRoundedDownToAQuarter) {
  struct Case {
    float radius;
    float repeat;
  } cases[] = {
      {100.0f, 2.25f},   // trunc(628.3 / 64) / 4
      {320.0f, 7.75f},   // the planet-5 banner: trunc(125.66) / 4
      {40.0f, 0.75f},    // trunc(3.93) / 4
      {0.0f, 0.0f},
      {10.0f, 0.0f},     // short of a quarter
      {11.0f, 0.25f},
  };
  for (const Case& c : cases) EXPECT_EQ(WarningStrip::tapeRepeat(c.radius), c.repeat) << c.radius;
}

TEST(ZoneBannerLife, FadesInAndOutWithItsTextAndEndsAfterThreeSeconds) {
  WarningStrip strip(10, 20, 0, 100.0f, 0xFF112233, "words");
  TextLabel* label = strip.label;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(strip.firstKezChild(), label);
  const double dt = 0.125;
  // The strip's alpha of each tick, from the time before the tick's advance.
  const uint32_t alphas[] = {0, 63, 127, 191, 255, 255, 255, 255, 255, 255, 255, 255,
                             255, 255, 255, 255, 255, 255, 255, 255, 255, 191, 127, 63, 0};
  double time = 0.0;
  for (size_t i = 0; i < std::size(alphas); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(strip.deleteMe);
    time += dt;
    strip.tick(time, dt);
    EXPECT_EQ(strip.colour >> 24, alphas[i]);
    EXPECT_EQ(strip.colour & 0xFFFFFF, 0x112233u);
    // The text fades over the same half seconds, a tick ahead.
    if (label && strip.firstKezChild() == label) {
      const uint32_t next = i + 1 < std::size(alphas) ? alphas[i + 1] : 0;
      EXPECT_NEAR(double(label->colour >> 24), double(next), 1.0);
    }
  }
  // 3.0 s have passed in the 24th tick; the 25th passes them: it goes.
  EXPECT_TRUE(strip.deleteMe);
  EXPECT_NEAR(strip.elapsed, 3.125, 1e-9);
  EXPECT_NEAR(strip.rotation.z, 0.125f * 3.125f, 1e-5);  // an eighth of a radian a second
}

TEST(ZoneBannerLife, TheTurnStaysWithinOneTurnHoweverLong) {
  WarningStrip strip(0, 0, 0, 100.0f, 0xFFFFFFFF, "");
  strip.duration = 1e12;
  for (int i = 0; i < 200; ++i) strip.tick(0.0, 1e6);
  EXPECT_TRUE(std::isfinite(strip.rotation.z));
  EXPECT_GE(strip.rotation.z, 0.0f);
  EXPECT_LT(strip.rotation.z, EffectKit::TWO_PI);
}

namespace {

class ZoneBannerScreenTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"warningStrip", "fontSmallOutline"});
  }
  void TearDown() override {
    setDetailLevelOption(1);
    MenuTest::TearDown();
  }
};

}  // namespace

TEST_F(ZoneBannerScreenTest, ABandAsHighAsTheTapeAroundTheRadius) {
  Skin* tape = EffectKit::frame("warningStrip:0");
  ASSERT_GT(tape->height, 0.0f);
  struct Case {
    int detail;
    int segments;
  } cases[] = {{1, 64}, {0, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    setDetailLevelOption(c.detail);
    DangerZoneBanner banner(0, 0, 0, 100.0f);
    const RingStripMesh& m = *banner.mesh;
    EXPECT_EQ(m.segmentCount, c.segments);
    EXPECT_EQ(banner.image, banner.mesh);
    EXPECT_EQ(banner.bOwnsImage, 1);
    EXPECT_FLOAT_EQ(m.vertices.vertexData[0].x, 100.0f + tape->height / 2);
    EXPECT_FLOAT_EQ(m.vertices.vertexData[1].x, 100.0f - tape->height / 2);
    EXPECT_FLOAT_EQ(m.vertices.vertexData[2 * c.segments].x, m.vertices.vertexData[0].x);
    EXPECT_EQ(m.width, 2.0f * (100.0f + tape->height / 2));
  }
}

TEST_F(ZoneBannerScreenTest, TheTwoKindsTheirTextsAndColours) {
  struct Case {
    std::unique_ptr<WarningStrip> banner;
    uint32_t colour;
    const char* text;
  };
  Case cases[] = {
      {std::make_unique<DangerZoneBanner>(5, -270, 0, 320.0f), 0xFFFFAD00, "DANGER ZONE!"},
      {std::make_unique<SafeZoneBanner>(5, -270, 0, 100.0f), 0xFF00FF00, "SAFE ZONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WarningStrip& b = *c.banner;
    EXPECT_EQ(b.colour, c.colour);
    EXPECT_EQ(b.position, Vector3(5, -270, 0));
    ASSERT_NE(b.label, nullptr);
    EXPECT_EQ(b.label->text, c.text);
    EXPECT_EQ(b.label->colour, c.colour);
    EXPECT_EQ(b.label->font, EffectKit::font("fontSmallOutline"));
    EXPECT_EQ(b.label->textFlags & 5, 5);  // centred both ways
    EXPECT_EQ(b.label->shadow, 0);
    EXPECT_EQ(b.label->duration, 3.0);
    EXPECT_EQ(b.label->fadeIn, 0.5);
    EXPECT_EQ(b.label->fadeOut, 0.5);
    EXPECT_EQ(b.label->position, b.position);
  }
}

TEST_F(ZoneBannerScreenTest, BannersShowTapeAndText) {
  screen->append(new DangerZoneBanner(-170, 40, 0, 150.0f));
  screen->append(new SafeZoneBanner(220, -60, 0, 100.0f));
  game.runFrames(90);  // 1.35 s: fully shown
  const std::string shot = shotNext("zone-banners.bmp");
  game.runFrames(1);
  keepPicturesIfAsked(pictures);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // Orange tape on the danger ring, green on the safe one, text at the centres.
  auto lit = [&](int cx, int cy, int r, uint32_t mask) {
    int n = 0;
    for (int dy = -r; dy <= r; dy += 2)
      for (int dx = -r; dx <= r; dx += 2) n += (picture.at(cx + dx, cy + dy) & mask) > 0x80;
    return n;
  };
  EXPECT_GT(lit(-170 + 150, 40, 10, 0xFF0000) + lit(-170, 40 + 150, 10, 0xFF0000), 10);
  EXPECT_GT(lit(220 + 100, -60, 10, 0x00FF00) + lit(220, -60 - 100, 10, 0x00FF00), 10);
  EXPECT_GT(lit(-170, 40, 40, 0xFF0000), 10);
  EXPECT_GT(lit(220, -60, 40, 0x00FF00), 10);
  // Nothing between the text and the tape.
  EXPECT_EQ(lit(-170 + 60, 40 - 60, 6, 0xFFFFFF), 0);
  // All gone after three seconds.
  game.runFrames(140);
  EXPECT_EQ(screen->count(), 0u);
}

// ---------------------------------------------------------------- from the sequencer

namespace {

template <class T>
std::vector<T*> banners(WorldGame& w, NetRole* r) {
  std::vector<T*> all;
  for (KezBase* c = w.controller(r)->getLayer(GameController::BANNER_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
    if (auto* b = dynamic_cast<T*>(c)) all.push_back(b);
  return all;
}

}  // namespace

TEST(ZoneBannerCall, EveryClientShowsTheBannerAtWholeUnitsWithTheWidthAsRadius) {
  WorldGame w(WorldGame::options(2, 2));
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  w.as(w.server(), [&] { gc->showZoneBanner(Vector3(12.75f, -270.5f, 0.0f), 320.0f, false); });
  w.as(w.server(), [&] { gc->showZoneBanner(Vector3(-40.25f, 100.0f, 0.0f), 100.0f, true); });
  w.game.runFrames(2);
  EXPECT_TRUE(banners<WarningStrip>(w, w.server()).empty());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto danger = banners<DangerZoneBanner>(w, w.client(i));
    auto safe = banners<SafeZoneBanner>(w, w.client(i));
    ASSERT_EQ(danger.size(), 1u);
    ASSERT_EQ(safe.size(), 1u);
    EXPECT_EQ(danger[0]->position, Vector3(12, -270, 0));
    EXPECT_EQ(safe[0]->position, Vector3(-40, 100, 0));
    EXPECT_EQ(danger[0]->objectUID, -1);  // local, never registered
    // The width is the ring's radius.
    const RingStripMesh& m = *danger[0]->mesh;
    EXPECT_NEAR((m.vertices.vertexData[0].x + m.vertices.vertexData[1].x) / 2, 320.0f, 1e-3);
  }
  w.game.runSeconds(3.2);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(banners<WarningStrip>(w, w.client(i)).empty());
}

TEST(ZoneBannerCall, ABannerWithoutASizeFromAPeerIsRefusedAndTheClientRuns) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto deliver = [&](RPC& m) {
    Packet out(8192);
    w.as(w.server(), [&] { w.server()->sendRPC(&m, &out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    in->node = w.client()->nodeAt(0);
    w.as(w.client(), [&] { w.client()->processPacket(in.get()); });
  };
  // The wire's 16-bit floats carry no infinity: a huge width arrives as the
  // largest they hold, a negative one stays negative.
  struct Case {
    const char* what;
    float width;
    bool shown;
  } cases[] = {
      {"a plain one", 100.0f, true}, {"width 0", 0.0f, true},     {"width 1e9", 1e9f, true},
      {"width -1", -1.0f, false},    {"width -1e9", -1e9f, false}, {"width -inf", -inf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = banners<WarningStrip>(w, w.client()).size();
    GameControllerShowZoneBannerRPC m(gc, Vector3(0, 0, 0), c.width, false);
    deliver(m);
    auto now = banners<WarningStrip>(w, w.client());
    ASSERT_EQ(now.size(), before + (c.shown ? 1 : 0));
    if (c.shown) {
      const RingStripMesh& ring = *now.back()->mesh;
      EXPECT_TRUE(std::isfinite(ring.width));
      EXPECT_GE(ring.width, 0.0f);
    }
  }
  // Called in the client's own code with such values, nothing is made either.
  const size_t before = banners<WarningStrip>(w, w.client()).size();
  GameController* own = w.controller(w.client());
  w.as(w.client(), [&] {
    RoleFlagScope clientSide(w.client()->bExecutesOnClient, 1);
    for (float width : {-5.0f, nan, inf, -inf}) own->local_showZoneBanner(Vector3(0, 0, 0), width, false);
    own->local_showZoneBanner(Vector3(nan, 0, 0), 100.0f, true);
    own->local_showZoneBanner(Vector3(0, inf, 0), 100.0f, true);
  });
  EXPECT_EQ(banners<WarningStrip>(w, w.client()).size(), before);
  w.game.runSeconds(1.0);
  EXPECT_EQ(w.client()->quitReason, 0);
}
