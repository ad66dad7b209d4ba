// The drawn beams: the laser flash (width by level, flares, fade and life),
// the lightning bolt and the plasma band (their columns, their texture by
// target, a hidden beam left as it was) and how they look on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/KezRand.h"
#include "engine/Quad.h"
#include "engine/Texture.h"
#include "support/MenuTestKit.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Laser.h"
#include "game/weapons/LaserGreen.h"
#include "game/weapons/Lightning.h"
#include "game/weapons/Plasma.h"
#include "support/PictureFiles.h"

namespace {

class BeamEffectTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"laser", "laserGreen", "lightning", "plasmaSmooth", "plasmaNoise", "flareSmall"});
  }
  static std::vector<Vertex> vertices(const Renderable& r) {
    const auto* q = static_cast<const Quad*>(r.image);
    return std::vector<Vertex>(q->vertices.vertexData, q->vertices.vertexData + q->vertices.vertexCount);
  }
};

bool same(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].u != b[i].u || a[i].v != b[i].v) return false;
  return true;
}

}  // namespace

TEST_F(BeamEffectTest, LaserWidthFlaresFadeAndLife) {
  struct Case {
    int32_t level;
    float widthScale, muzzle, end;
  } cases[] = {{0, 0.5f, 1.3f, 1.0f}, {1, 1.0f, 1.8f, 2.0f}, {3, 2.0f, 2.8f, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    kezSrand(7);
    const float angle = 1.2f;
    Laser laser(10, -20, 0, 300, angle, c.level);
    EXPECT_EQ(laser.widthScale, c.widthScale);
    // The band: frame `level` of "laser", entered at a random place, as
    // long as the beam and as high as the frame, starting at the position.
    const auto* frame = dynamic_cast<const Quad*>(EffectKit::sheet("laser")->skins[size_t(c.level)]);
    const auto* band = static_cast<const Quad*>(laser.image);
    kezSrand(7);
    const float r = EffectKit::random();
    EXPECT_FLOAT_EQ(band->uLeft, frame->uLeft + (frame->uRight - frame->uLeft) * r);
    EXPECT_FLOAT_EQ(band->uRight - band->uLeft, 300.0f / float(frame->texture->width));
    EXPECT_EQ(band->vTop, frame->vTop);
    EXPECT_EQ(band->vBottom, frame->vBottom);
    EXPECT_EQ(band->width, 300.0f);
    EXPECT_EQ(band->height, frame->height);
    EXPECT_EQ(laser.rotation.z, angle);
    Vector3 start;
    transformCoord(start, Vector3(-150, 0, 0), laser.worldMatrix);
    EXPECT_NEAR(start.x, 10.0f, 1e-3);
    EXPECT_NEAR(start.y, -20.0f, 1e-3);
    EXPECT_EQ(laser.muzzleFlare->image, EffectKit::frame("flareSmall:2"));
    EXPECT_EQ(laser.muzzleFlare->position.x, 10.0f);
    EXPECT_NEAR(laser.endFlare->position.x, 10.0f + 300.0f * std::cos(angle), 1e-3);
    EXPECT_NEAR(laser.endFlare->position.y, -20.0f + 300.0f * std::sin(angle), 1e-3);

    // The first tick (age 0): the flares at full size, flickering between
    // 75 % and 125 %; the band opaque.
    const float u0 = band->vertices.vertexData[0].u;
    kezSrand(11);
    laser.tick(0.05, 0.05);
    kezSrand(11);
    const float f1 = EffectKit::random(), f2 = EffectKit::random();
    EXPECT_FLOAT_EQ(laser.muzzleFlare->scale.x, c.muzzle * (0.75f + 0.5f * f1));
    EXPECT_FLOAT_EQ(laser.endFlare->scale.x, c.end * (0.75f + 0.5f * f2));
    EXPECT_EQ(laser.colour >> 24, 255u);
    // The pattern flows back along the beam.
    EXPECT_FLOAT_EQ(band->vertices.vertexData[0].u, u0 - 0.05f * 0.5f * c.widthScale);
    // Age 0.1: half the flare, alpha 255 - 255 x 0.25.
    laser.tick(0.1, 0.05);
    laser.tick(0.15, 0.05);
    EXPECT_EQ(laser.colour >> 24, uint32_t(255.0f - 255.0f * 0.25f));
    EXPECT_LE(laser.muzzleFlare->scale.x, c.muzzle * 0.5f * 1.25f + 1e-4f);
    EXPECT_FALSE(laser.deleteMe);
    // The tick that sees age 0.2 ends it.
    laser.tick(0.2, 0.05);
    EXPECT_FALSE(laser.deleteMe);
    laser.tick(0.25, 0.05);
    EXPECT_TRUE(laser.deleteMe);
    EXPECT_EQ(laser.colour >> 24, 0u);
  }
  LaserGreen green(0, 0, 0, 100, 0, 0);
  EXPECT_EQ(static_cast<const Quad*>(green.image)->texture, EffectKit::sheet("laserGreen"));
  EXPECT_EQ(green.muzzleFlare->image, EffectKit::frame("flareSmall:0"));
  EXPECT_EQ(green.endFlare->image, EffectKit::frame("flareSmall:0"));
}

TEST_F(BeamEffectTest, LightningColumnsBendAndWrithe) {
  kezSrand(5);
  Lightning bolt;
  // The draws: per column the phase, the speed and its sign.
  kezSrand(5);
  for (int k = 0; k < Lightning::COLUMNS; ++k) {
    const float r1 = EffectKit::random(), r2 = EffectKit::random();
    const float sign = kezRand() % 2 ? 1.0f : -1.0f;
    EXPECT_FLOAT_EQ(bolt.columns[k].phase, EffectKit::TWO_PI * r1);
    EXPECT_FLOAT_EQ(bolt.columns[k].speed, sign * (EffectKit::TWO_PI + 14.0f * EffectKit::PI * r2));
  }
  EXPECT_EQ(static_cast<const Quad*>(bolt.image)->vertices.vertexCount, 14);
  const auto* frame = dynamic_cast<const Quad*>(EffectKit::frame("lightning:0"));
  bolt.setGeometry(384.0f, 0.5f, 1);
  EXPECT_EQ(bolt.locked, 1);
  EXPECT_FLOAT_EQ(bolt.thickness, (384.0f / frame->width - 1.0f) * 0.5f + 1.0f);
  const float uEnd = frame->uLeft + (frame->uRight - frame->uLeft) * 384.0f / frame->width;
  for (int k = 0; k < Lightning::COLUMNS; ++k) {
    const float s = std::sin(float(k) * EffectKit::PI / 6.0f);
    EXPECT_FLOAT_EQ(bolt.columns[k].x, 192.0f - float(k) * 64.0f);
    EXPECT_FLOAT_EQ(bolt.columns[k].bow, -0.125f * 384.0f * 0.5f * s);
    EXPECT_NEAR(bolt.columns[k].u, frame->uLeft + (uEnd - frame->uLeft) * float(k) / 6.0f, 1e-6);
    EXPECT_LE(std::fabs(bolt.columns[k].amplitude), 384.0f / 14.0f * 0.5f + 1e-3f);
  }
  // Unbent at the same length: the columns stay; bent, they are drawn anew.
  const float amplitude = bolt.columns[3].amplitude;
  bolt.setGeometry(384.0f, 0.0f, 0);
  bolt.setGeometry(384.0f, 0.0f, 0);
  EXPECT_EQ(bolt.columns[3].bow, -0.125f * 384.0f * 0.5f);
  EXPECT_EQ(bolt.columns[3].amplitude, amplitude);
  EXPECT_EQ(bolt.locked, 0);

  bolt.tick(0.01, 0.01);
  const std::vector<Vertex> shape = vertices(bolt);
  const float phase = bolt.columns[2].phase;
  // Each column's two vertices are one thickness apart about the bowed line.
  const float half = frame->height * 0.5f * (std::sin(EffectKit::PI / 3.0f) * bolt.thickness + 1.0f) * 0.5f;
  EXPECT_NEAR(shape[4].y - shape[5].y, 2.0f * half, 1e-3);
  EXPECT_EQ(shape[4].x, shape[5].x);
  // Hidden: nothing moves.
  bolt.bHidden = 1;
  bolt.tick(0.02, 0.01);
  EXPECT_TRUE(same(vertices(bolt), shape));
  EXPECT_EQ(bolt.columns[2].phase, phase);
  bolt.bHidden = 0;
  bolt.tick(0.03, 0.01);
  EXPECT_FLOAT_EQ(bolt.columns[2].phase, phase + bolt.columns[2].speed * 0.01f);
}

TEST_F(BeamEffectTest, PlasmaWavesAndSwitchesItsTextureByTarget) {
  Plasma band;
  EXPECT_EQ(band.smoothSheet, EffectKit::sheet("plasmaSmooth"));
  EXPECT_EQ(band.noiseSheet, EffectKit::sheet("plasmaNoise"));
  const auto* quad = static_cast<const Quad*>(band.image);
  EXPECT_EQ(quad->vertices.vertexCount, 32);
  for (int k = 0; k < Plasma::COLUMNS; ++k) {
    EXPECT_FLOAT_EQ(band.columns[k].phase, float(k) * EffectKit::TWO_PI / 15.0f);
    EXPECT_FLOAT_EQ(band.columns[k].speed, 4.0f * EffectKit::PI);
  }
  band.setGeometry(300.0f, 0.7f, 1);
  EXPECT_EQ(quad->texture, band.noiseSheet);
  for (int k = 0; k < Plasma::COLUMNS; ++k) {
    EXPECT_FLOAT_EQ(band.columns[k].amplitude, 300.0f / 16.0f * std::sin(float(k) * EffectKit::PI / 15.0f));
    EXPECT_FLOAT_EQ(band.columns[k].x, 150.0f - float(k) * 20.0f);
    EXPECT_EQ(band.columns[k].bow, 0.0f);  // the bend is ignored
  }
  // The target is lost at the same length: smooth again at once.
  band.setGeometry(300.0f, 0.0f, 0);
  EXPECT_EQ(quad->texture, band.smoothSheet);
  band.setGeometry(300.0f, 0.0f, 1);
  EXPECT_EQ(quad->texture, band.noiseSheet);

  band.tick(0.3, 0.01);
  const std::vector<Vertex> shape = vertices(band);
  // The texture scrolls two repeats a second; x stays at the column.
  EXPECT_NEAR(shape[2].u, band.columns[1].u + 0.6f, 1e-5);
  EXPECT_EQ(shape[2].x, band.columns[1].x);
  const float phase = band.columns[5].phase;
  band.bHidden = 1;
  band.tick(0.31, 0.01);
  EXPECT_TRUE(same(vertices(band), shape));
  EXPECT_EQ(band.columns[5].phase, phase);
}

TEST_F(BeamEffectTest, BeamsShowOnScreen) {
  kezSrand(3);
  for (int level = 0; level < 4; ++level) {
    auto* laser = new Laser(-300.0f + 60.0f * float(level), -250, 0, 450, 1.5707964f, level);
    // Long-lived for the picture.
    laser->timeInState = -1.0;
    screen->append(laser);
  }
  auto* bolt = new Lightning();
  bolt->setPosition(0, -100, 0);
  bolt->setGeometry(300, 0.5f, 1);
  screen->append(bolt);
  auto* band = new Plasma();
  band->setPosition(0, 100, 0);
  band->setGeometry(300, 0, 0);
  screen->append(band);
  game.runFrames(3);
  const std::string shot = shotNext("beams.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // Steps along a line with something lit within `reach` across it (the
  // bent bolt bows up to 19 units aside).
  auto litAlong = [&](int x0, int y0, int dx, int dy, int steps, int reach = 12) {
    int lit = 0;
    for (int i = 0; i < steps; ++i) {
      bool any = false;
      for (int w = -reach; w <= reach && !any; ++w)
        any = (picture.at(x0 + dx * i + (dy ? w : 0), y0 + dy * i + (dx ? w : 0)) & 0xFFFFFF) > 0x202020;
      lit += any;
    }
    return lit;
  };
  for (int level = 0; level < 4; ++level) EXPECT_GT(litAlong(-300 + 60 * level, -240, 0, 10, 40), 35) << level;
  EXPECT_GT(litAlong(10, -100, 10, 0, 28, 32), 24);
  EXPECT_GT(litAlong(10, 100, 10, 0, 28), 24);
}
