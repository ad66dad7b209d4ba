// The title logo: its glows pulse, the subtitle unfolds between 2 and 3 s,
// the parts follow the logo, and pictures at 1 s, at 3 s and without subtitle.
#include "game/widgets/Logo.h"

#include <cmath>

#include "support/MenuTestKit.h"

namespace {

class LogoTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"logo"});
    screen->bShowMousePointer = 0;
  }
  // Lit pixels in the rows y0..y1 (view units, y up) of a picture.
  static size_t litRows(const Picture& picture, int y0, int y1) {
    size_t lit = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = -256; x < 256; ++x) lit += (picture.at(x, y) & 0xFFFFFF) > 0x202020;
    return lit;
  }
};

TEST_F(LogoTest, GlowsPulseAndTheSubtitleUnfoldsBetweenTwoAndThreeSeconds) {
  Logo logo(true);
  EXPECT_EQ(logo.image, nullptr);
  struct Step {
    double dt;            // the frame that reaches this point of the logo's life
    float subtitleHeight; // 1 - k^2 with k = 1 - clamp(age - 2, 0, 1)
  } steps[] = {{1.0, 0.0f}, {1.0, 0.0f}, {0.5, 0.75f}, {0.25, 0.9375f}, {0.25, 1.0f}, {1.0, 1.0f}};
  double time = 10.0;
  for (const Step& s : steps) {
    time += s.dt;
    logo.tick(time, s.dt);
    SCOPED_TRACE(logo.timeInState);
    EXPECT_FLOAT_EQ(logo.subtitle.scale.y, s.subtitleHeight);
    EXPECT_FLOAT_EQ(logo.subtitleGlow.scale.y, s.subtitleHeight);
    EXPECT_EQ(logo.subtitle.scale.x, 1.0f);
    EXPECT_EQ(logo.title.colour, logo.colour);
    EXPECT_EQ(logo.subtitle.colour, logo.colour);
    uint32_t glow = uint32_t(255.0 * (0.75 + 0.25 * std::sin(2.0 * time)));
    EXPECT_EQ(logo.titleGlow.colour, glow << 24 | 0xFFFFFF);
    EXPECT_EQ(logo.subtitleGlow.colour, glow << 24 | 0xFFFFFF);
  }

  // Fading in: the glows follow the logo's own alpha.
  Logo fading(false);
  fading.fadeIn = 1.0;
  fading.tick(0.0, 0.5);
  EXPECT_EQ(fading.colour >> 24, 127u);
  EXPECT_EQ(fading.title.colour, fading.colour);
  EXPECT_EQ(fading.titleGlow.colour >> 24, 95u);  // trunc(127 x 0.75)
  // Without the subtitle it still unfolds, undrawn.
  fading.tick(3.0, 2.5);
  EXPECT_FLOAT_EQ(fading.subtitle.scale.y, 1.0f);
}

TEST_F(LogoTest, ThePartsFollowTheLogo) {
  Logo logo(true);
  logo.setPosition(100.0f, 50.0f, 0.0f);
  logo.setScale(2.0f, 2.0f, 1.0f);
  Vector3 at;
  EXPECT_EQ(transformCoord(at, Vector3(0, 0, 0), logo.title.worldMatrix), Vector3(100, 50, 0));
  EXPECT_EQ(transformCoord(at, Vector3(0, 0, 0), logo.subtitle.worldMatrix), Vector3(100, 50 - 260, 0));
  EXPECT_EQ(transformCoord(at, Vector3(0, 0, 0), logo.subtitleGlow.worldMatrix), Vector3(100, 50 - 260, 0));
}

TEST_F(LogoTest, PicturesAtOneAndThreeSecondsAndWithoutSubtitle) {
  auto* logo = new Logo(true);
  auto* plain = new Logo(false);
  plain->setPosition(0.0f, 200.0f, 0.0f);
  plain->setScale(0.5f, 0.5f, 1.0f);
  screen->append(logo);
  screen->append(plain);
  game.runFrames(int(1.0 / 0.015));
  std::string one = shotNext("logo1.bmp");
  game.runFrames(int(2.0 / 0.015) + 1);
  std::string three = shotNext("logo3.bmp");
  game.runFrames(1);
  Picture early(one), late(three);
  ASSERT_TRUE(early.ok);
  ASSERT_TRUE(late.ok);
  // The title in both; the subtitle (rows -150 to -110) only once unfolded.
  EXPECT_GT(litRows(early, -30, 30), 2000u);
  EXPECT_GT(litRows(late, -30, 30), 2000u);
  EXPECT_EQ(litRows(early, -150, -110), 0u);
  EXPECT_GT(litRows(late, -150, -110), 1000u);
  // The small one without subtitle: its title around y 200, nothing where its subtitle would be.
  EXPECT_GT(litRows(late, 190, 215), 300u);
  EXPECT_EQ(litRows(late, 120, 150), 0u);
}

}  // namespace
