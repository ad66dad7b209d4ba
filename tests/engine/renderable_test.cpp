// Renderables: the world transform, bounds, point and sphere tests under
// rotation and scale, colour states, the debug outlines, the fatal misuses and
// what lands on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Quad.h"
#include "engine/Renderable.h"
#include "engine/Skin.h"
#include "platform/PlatformWindow.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/LiveEngine.h"
#include "support/RecordedDraws.h"
#include "support/Angles.h"

namespace {


// A skin of a given size that draws nothing.
struct SizedSkin : Skin {
  SizedSkin(float w, float h) {
    width = w;
    height = h;
  }
};

void expectPoint(const Vector3& actual, const Vector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

std::vector<std::string> recordedCalls(RecordingGraphicsDevice& d) { return takeDrawCalls(d); }

RecordingGraphicsDevice& recorder() { return dynamic_cast<RecordingGraphicsDevice&>(*kez->pKezGraphics->dxDevice); }

TEST(Renderable, PointAndBoundsTestsUnderRotationAndScale) {
  struct Probe {
    float x, y;
    bool inside;
  };
  struct Case {
    const char* name;
    int anchor;
    float angle;
    Vector3 scale, postScale;
    Vector3 centre;  // the mesh centre in the world
    float radius;
    std::vector<Probe> probes;
  } cases[] = {
      // A 40 x 20 skin at (100, 50): left and bottom edges belong to it, right and top do not.
      {"plain", 0, 0, {1, 1, 1}, {1, 1, 1}, {100, 50, 0}, std::sqrt(500.0f),
       {{100, 50, true}, {80, 40.5f, true}, {119.9f, 59.9f, true}, {120, 50, false}, {100, 60, false},
        {79.9f, 50, false}}},
      // A quarter turn stands the long side upright.
      {"turned", 0, HALF_PI, {1, 1, 1}, {1, 1, 1}, {100, 50, 0}, std::sqrt(500.0f),
       {{100, 69, true}, {100, 71, false}, {109, 50, true}, {111, 50, false}, {100, 31, true}, {100, 29, false}}},
      // Scale before the rotation stretches the long side, now upright.
      {"scaled then turned", 0, HALF_PI, {2, 1, 1}, {1, 1, 1}, {100, 50, 0}, std::sqrt(1700.0f),
       {{100, 89, true}, {100, 91, false}, {109, 50, true}, {111, 50, false}}},
      // Post-scale after the rotation stretches world x: the short side.
      {"turned then post-scaled", 0, HALF_PI, {1, 1, 1}, {2, 1, 1}, {100, 50, 0}, std::sqrt(800.0f),
       {{119, 50, true}, {121, 50, false}, {100, 69, true}, {100, 71, false}}},
      // Anchored at its bottom-left corner, then turned about that corner.
      {"anchored and turned", 1, HALF_PI, {1, 1, 1}, {1, 1, 1}, {90, 70, 0}, std::sqrt(500.0f),
       {{90, 70, true}, {81, 51, true}, {99, 89, true}, {110, 70, false}, {90, 45, false}, {79, 70, false}}},
      // Half size, an eighth of a turn: the corners lie on the axes.
      {"small diagonal", 0, HALF_PI / 2, {0.5f, 0.5f, 1}, {1, 1, 1}, {100, 50, 0}, std::sqrt(125.0f),
       {{106, 50, true}, {111, 50, false}, {107, 57, true}, {108, 58, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizedSkin skin(40, 20);
    skin.setAnchor(c.anchor);
    Renderable r;
    r.bHasInvXform = 1;
    r.setImage(&skin);
    r.setScale(c.scale.x, c.scale.y, c.scale.z);
    r.setPostScale(c.postScale.x, c.postScale.y, c.postScale.z);
    r.setAngle(c.angle);
    r.setPosition(100, 50, 0);
    expectPoint(r.boundsCentre, c.centre, "bounds centre");
    EXPECT_NEAR(r.radius, c.radius, 1e-3);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(r.containsPoint(Vector3(p.x, p.y, 0)), p.inside) << p.x << "," << p.y;
      // A point of the image is inside its bounding sphere.
      if (p.inside) {
        EXPECT_TRUE(r.isPointInsideBounds(Vector3(p.x, p.y, 0))) << p.x << "," << p.y;
      }
      // world2local and local2world undo each other.
      expectPoint(r.local2world(r.world2local(Vector3(p.x, p.y, 3))), Vector3(p.x, p.y, 3), "round trip");
    }
  }
}

TEST(Renderable, TransformOrderAndMatrices) {
  LiveEngine engine;
  engine.start();
  SizedSkin skin(20, 10);
  Renderable r;
  // Nothing is computed before the first setter.
  r.image = &skin;
  r.position = Vector3(5, 5, 5);
  EXPECT_EQ(std::memcmp(&r.worldMatrix, &r.localMatrix, sizeof(Matrix4)), 0);
  EXPECT_EQ(r.boundsCentre, Vector3(0, 0, 0));
  EXPECT_EQ(r.radius, 0.0f);
  // Local matrix first, post matrix last.
  r.setTransform(nullptr, nullptr, nullptr, nullptr);
  r.setLocalMatrix(matrixTranslation(10, 0, 0));
  r.setPostMatrix(matrixTranslation(0, 100, 0));
  r.setTransform(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(r.image, &skin);
  r.setPosition(100, 50, 0);
  r.setAngle(HALF_PI);
  expectPoint(r.local2world(Vector3(0, 0, 0)), Vector3(100, 160, 0), "local then turn then post");
  // Roll about z first, then pitch about x, then yaw about y.
  r.setLocalMatrix(matrixIdentity());
  r.setPostMatrix(matrixIdentity());
  r.setPosition(0, 0, 0);
  r.setRotation(HALF_PI, HALF_PI, HALF_PI);
  expectPoint(r.local2world(Vector3(0, 1, 0)), Vector3(0, 0, 1), "yaw pitch roll");
  EXPECT_EQ(r.getAngle(), HALF_PI);
  // Without rotation and scales: local x translation(-origin), position added, x post.
  skin.origin = Vector3(3, 4, 0);
  Vector3 pos(7, 8, 9);
  Vector3 none(0, 0, 0);
  r.setTransform(nullptr, &pos, &none, nullptr);
  r.setPostMatrix(matrixScaling(2, 2, 2));
  Matrix4 expected = matrixMultiply(matrixTranslation(-3 + 7, -4 + 8, 9), matrixScaling(2, 2, 2));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(r.worldMatrix.m[i][j], expected.m[i][j]) << i << j;
  // The XY setters keep z.
  r.setScale(1, 1, 3);
  r.setScaleXY(2);
  EXPECT_EQ(*r.getScale(), Vector3(2, 2, 3));
  r.setPostScaleXY(0.5f);
  EXPECT_EQ(*r.getPostScale(), Vector3(0.5f, 0.5f, 1));
}

TEST(Renderable, VisualUpdatesOnlyOnRealChanges) {
  LiveEngine engine;
  engine.start();
  int32_t& updates = kez->frameCounters[Kez::FC_VISUAL_UPDATES];
  SizedSkin skin(10, 10);
  Renderable r;
  updates = 0;
  r.setImage(&skin);
  r.setImage(&skin);  // the image it has: nothing recomputed
  EXPECT_EQ(updates, 1);
  r.setPosition(1, 2, 3);
  r.setTransform(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(updates, 3);
  // Without an image the centre is the origin and the radius keeps its value.
  r.radius = 7;
  r.image = nullptr;
  r.setPosition(50, 50, 0);
  EXPECT_EQ(r.boundsCentre, Vector3(0, 0, 0));
  EXPECT_EQ(r.radius, 7.0f);
  // deleteImage deletes whoever owns it and recomputes nothing.
  r.image = new SizedSkin(4, 4);
  updates = 0;
  r.deleteImage();
  EXPECT_EQ(r.image, nullptr);
  EXPECT_EQ(updates, 0);
  // An owned image dies with its Renderable (the sanitizer build sees a leak otherwise).
  auto* owner = new Renderable();
  owner->bOwnsImage = 1;
  owner->setImage(new SizedSkin(4, 4));
  delete owner;
}

TEST(Renderable, SpheresTouchingCollideAndAPointOnTheSphereIsOutside) {
  LiveEngine engine;
  engine.start();
  SizedSkin skin(6, 8);  // half size (3, 4): radius 5
  Renderable a, b;
  a.setImage(&skin);
  b.setImage(&skin);
  EXPECT_FLOAT_EQ(a.radius, 5.0f);
  EXPECT_FALSE(a.isPointInsideBounds(Vector3(5, 0, 0)));
  EXPECT_TRUE(a.isPointInsideBounds(Vector3(4.99f, 0, 0)));
  EXPECT_FALSE(a.isPointInsideBounds(Vector3(3, 4, 0)));
  int32_t& tests = kez->frameCounters[Kez::FC_COLLISION_TESTS];
  tests = 0;
  struct Case {
    float distance, factorA, factorB;
    bool collide;
  } cases[] = {
      {10, 1, 1, true},       {10.01f, 1, 1, false}, {7.5f, 0.5f, 1, true},
      {7.6f, 0.5f, 1, false}, {0, 1, 1, true},       {3, 0, 0, false},
  };
  for (const Case& c : cases) {
    a.radiusFactor = c.factorA;
    b.radiusFactor = c.factorB;
    b.setPosition(0, c.distance, 0);
    EXPECT_EQ(a.collide(&b), c.collide) << c.distance;
    EXPECT_EQ(b.collide(&a), c.collide) << c.distance;
  }
  EXPECT_EQ(tests, 12);
  // The factor plays no part in the point test.
  a.radiusFactor = 0.1f;
  EXPECT_TRUE(a.isPointInsideBounds(Vector3(0, 4.9f, 0)));
}

TEST(Renderable, ColourStatesFollowTheColour) {
  LiveEngine engine;
  engine.start();
  GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
  struct Case {
    uint32_t colour, colourOp, alphaOp;
  } cases[] = {
      {0xFFFFFFFF, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1},
      {0x00FFFFFF, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
      {0xFF808080, D3DTOP_MODULATE, D3DTOP_SELECTARG1},
      {0x80FF0000, D3DTOP_MODULATE, D3DTOP_MODULATE},
      {0xFFFFFFFE, D3DTOP_MODULATE, D3DTOP_SELECTARG1},
  };
  Renderable r;
  for (const Case& c : cases) {
    r.colour = c.colour;
    r.setColourStates();
    EXPECT_EQ(d.getTextureStageState(0, D3DTSS_COLOROP), c.colourOp) << std::hex << c.colour;
    EXPECT_EQ(d.getTextureStageState(0, D3DTSS_ALPHAOP), c.alphaOp) << std::hex << c.colour;
  }
  // The coverage pass of a screenshot keeps its own states.
  kez->pKezGraphics->bAlphaMaskPass = 1;
  r.colour = 0xFFFFFFFF;
  r.setColourStates();
  EXPECT_EQ(d.getTextureStageState(0, D3DTSS_COLOROP), uint32_t(D3DTOP_MODULATE));
  kez->pKezGraphics->bAlphaMaskPass = 0;
}

TEST(Renderable, DrawingCountsAndDebugOutlines) {
  LiveEngine engine;
  engine.start();
  RecordingGraphicsDevice& d = recorder();
  Quad quad;
  quad.build(40, 20);
  Renderable r;
  r.setImage(&quad);
  r.setPosition(10, 20, 0);
  int32_t* counters = kez->frameCounters;
  counters[Kez::FC_RENDERABLES_VISITED] = counters[Kez::FC_RENDERABLES_DRAWN] = 0;
  d.calls.clear();
  r.draw();
  EXPECT_EQ(recordedCalls(d), std::vector<std::string>{"drawPrimitiveVB TRIANGLESTRIP 0 4"});
  EXPECT_EQ(counters[Kez::FC_RENDERABLES_VISITED], 1);
  EXPECT_EQ(counters[Kez::FC_RENDERABLES_DRAWN], 1);
  const Matrix4& world = d.getTransform(D3DTRANSFORMSTATE_WORLD);
  EXPECT_EQ(std::memcmp(&world, &r.worldMatrix, sizeof(Matrix4)), 0);
  // Both outlines: 64 and 68 points as line lists, the world transform left at the identity.
  kez->debugLevel = 0x30;
  r.draw();
  EXPECT_EQ(recordedCalls(d), (std::vector<std::string>{"drawPrimitiveVB TRIANGLESTRIP 0 4",
                                                    "drawPrimitiveVB LINELIST 0 64", "drawPrimitiveVB LINELIST 0 68"}));
  const Matrix4 identity = matrixIdentity();
  EXPECT_EQ(std::memcmp(&d.getTransform(D3DTRANSFORMSTATE_WORLD), &identity, sizeof(Matrix4)), 0);
  // Always-visible objects draw no outline; hidden ones do nothing at all.
  r.bSkipVisibility = 1;
  r.draw();
  EXPECT_EQ(recordedCalls(d), std::vector<std::string>{"drawPrimitiveVB TRIANGLESTRIP 0 4"});
  r.bHidden = 1;
  r.draw();
  EXPECT_TRUE(recordedCalls(d).empty());
  EXPECT_EQ(counters[Kez::FC_RENDERABLES_VISITED], 3);
  kez->debugLevel = 0;
}

TEST(RenderableDeathTest, MisusesAreFatal) {
  SizedSkin skin(10, 10);
  Renderable r;
  r.setImage(&skin);
  EXPECT_EXIT(r.world2local(Vector3(0, 0, 0)), ::testing::ExitedWithCode(255),
              "Assertion failed\\.\n Statement: bHasInvXform\n Function: Renderable::world2local\\(\\)");
  Renderable bare;
  EXPECT_EXIT(bare.world2local(Vector3(0, 0, 0)), ::testing::ExitedWithCode(255), "Statement: bHasInvXform");
  r.bHasInvXform = 1;
  EXPECT_EXIT(r.setScale(0, 1, 1), ::testing::ExitedWithCode(255),
              "Error: Matrix inversion failed\\.\n Function: Renderable::calcXform\\(\\)\n File: engine.Renderable");
  Renderable always;
  always.bSkipVisibility = 1;
  EXPECT_EXIT(always.isPointInsideBounds(Vector3(0, 0, 0)), ::testing::ExitedWithCode(255),
              "Statement: !bSkipVisibility\n Function: Renderable::isPointInsideBounds");
  EXPECT_EXIT(r.collide(&always), ::testing::ExitedWithCode(255),
              "Statement: !bSkipVisibility && !other->bSkipVisibility\n Function: Renderable::collide");
  // A singular matrix is fine without the inverse.
  Renderable flat;
  flat.setImage(&skin);
  flat.setScale(0, 1, 1);
  EXPECT_EQ(flat.worldMatrix.m[0][0], 0.0f);
}

// Culling against the current screen's camera: an object whose bounding sphere
// lies wholly outside the view rectangle at its depth issues no draw call; one
// that touches an edge is drawn.
TEST(Renderable, OffScreenObjectsIssueNoDrawCall) {
  LiveEngine engine;
  engine.start();
  RecordingGraphicsDevice& d = recorder();
  Context screen;  // the default camera: x -400..400, y -300..300 at depth 0
  ASSERT_NE(screen.camera, nullptr);
  kez->currentContext = &screen;
  Quad quad;
  quad.build(40, 30);  // radius 25
  struct Case {
    float x, y, z;
    bool drawn;
  } cases[] = {
      {0, 0, 0, true},        {424, 0, 0, true},     {425, 0, 0, true},     {425.5f, 0, 0, false},
      {-426, 0, 0, false},    {0, 325, 0, true},     {0, 326, 0, false},    {0, -326, 0, false},
      {-420, 320, 0, true},   {-430, 0, 0, false},   {820, 0, 400, true},   {830, 0, 400, false},
      {0, 620, 400, true},    {250, 0, -200, false}, {220, 0, -200, true},
  };
  int32_t* counters = kez->frameCounters;
  counters[Kez::FC_RENDERABLES_VISITED] = counters[Kez::FC_RENDERABLES_DRAWN] = 0;
  int drawn = 0;
  for (const Case& c : cases) {
    Renderable r;
    r.setImage(&quad);
    r.setPosition(c.x, c.y, c.z);
    takeDrawCalls(d);
    r.draw();
    EXPECT_EQ(r.bVisible, c.drawn ? 1 : 0) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(takeDrawCalls(d).size(), c.drawn ? 1u : 0u) << c.x << "," << c.y << "," << c.z;
    drawn += c.drawn;
  }
  EXPECT_EQ(counters[Kez::FC_RENDERABLES_VISITED], int(sizeof cases / sizeof cases[0]));
  EXPECT_EQ(counters[Kez::FC_RENDERABLES_DRAWN], drawn);
  // The view follows the camera's look-at point.
  screen.camera->position = Vector3(1000, 0, -400);
  screen.camera->lookAt = Vector3(1000, 0, 0);
  Renderable far, near;
  far.setImage(&quad);
  near.setImage(&quad);
  far.setPosition(1000, 0, 0);
  takeDrawCalls(d);
  far.draw();
  near.draw();
  EXPECT_EQ(takeDrawCalls(d).size(), 1u);
  EXPECT_TRUE(far.bVisible);
  EXPECT_FALSE(near.bVisible);
  // Without an image only the origin counts, and nothing is drawn.
  Renderable empty;
  empty.setPosition(1000, 0, 0);
  empty.draw();
  EXPECT_FALSE(empty.bVisible);
  screen.camera->lookAt = Vector3(0, 0, 0);
  empty.draw();
  EXPECT_TRUE(empty.bVisible);
  EXPECT_TRUE(takeDrawCalls(d).empty());
  kez->currentContext = nullptr;
}

// Renderables drawn by the GL device at known positions, rotations, scales and
// anchors light the expected pixels (view 800 x 600, one unit per pixel).
TEST(RenderableOnScreen, LightsTheExpectedPixels) {
  LiveEngine engine;
  std::string error;
  std::unique_ptr<PlatformWindow> window(PlatformWindow::create("renderable test", error));
  ASSERT_TRUE(window) << error;
  engine.start();
  KezGraphics& g = *kez->pKezGraphics;
  ASSERT_EQ(dynamic_cast<RecordingGraphicsDevice*>(g.dxDevice), nullptr) << "a GL device is needed";
  Camera camera;
  Quad wide, square;
  wide.build(40, 20);
  square.build(30, 30);
  Quad anchored;
  anchored.build(40, 20);
  anchored.setAnchor(1);
  // Red: the long side turned upright at (-200, 100): x -210..-190, y 80..120.
  Renderable red;
  red.colour = 0xFFFF0000;
  red.setImage(&wide);
  red.setAngle(HALF_PI);
  red.setPosition(-200, 100, 0);
  // Green: bottom-left corner at (150, -100), twice as wide: x 150..230, y -100..-80.
  Renderable green;
  green.colour = 0xFF00FF00;
  green.setImage(&anchored);
  green.setScale(2, 1, 1);
  green.setPosition(150, -100, 0);
  // Blue: a square at the origin turned an eighth: a diamond reaching 21.2 along the axes.
  Renderable blue;
  blue.colour = 0xFF0000FF;
  blue.setImage(&square);
  blue.setAngle(HALF_PI / 2);
  // Half size, drawn white: x 290..310, y -105..-95 (the rectangle 40 x 20 at scale 0.5).
  Renderable white;
  white.setImage(&wide);
  white.setScaleXY(0.5f);
  white.setPosition(300, -100, 0);

  GraphicsDevice& d = *g.dxDevice;
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d.beginScene();
  camera.render();
  for (Renderable* r : {&red, &green, &blue, &white}) r->draw();
  d.endScene();

  struct Probe {
    int x, y;  // pixels, y down: px = x + 400, py = 300 - y
    uint32_t colour;
  } probes[] = {
      {200, 200, 0xFFFF0000}, {192, 182, 0xFFFF0000}, {208, 218, 0xFFFF0000}, {187, 200, 0xFF000000},
      {213, 200, 0xFF000000}, {200, 177, 0xFF000000}, {200, 223, 0xFF000000},
      {552, 398, 0xFF00FF00}, {628, 382, 0xFF00FF00}, {547, 390, 0xFF000000}, {633, 390, 0xFF000000},
      {590, 377, 0xFF000000}, {590, 403, 0xFF000000},
      {400, 300, 0xFF0000FF}, {419, 300, 0xFF0000FF}, {400, 281, 0xFF0000FF}, {408, 292, 0xFF0000FF},
      {424, 300, 0xFF000000}, {413, 287, 0xFF000000},
      {692, 396, 0xFFFFFFFF}, {708, 404, 0xFFFFFFFF}, {688, 400, 0xFF000000}, {700, 407, 0xFF000000},
  };
  LockedRect shot;
  ASSERT_TRUE(d.lockBackBuffer(shot));
  for (const Probe& p : probes) {
    uint32_t px = reinterpret_cast<const uint32_t*>(shot.bits + p.y * shot.pitch)[p.x] | 0xFF000000u;
    EXPECT_EQ(px, p.colour) << std::hex << "pixel " << std::dec << p.x << "," << p.y;
  }
  d.unlockBackBuffer();
  engine.stop();
}

}  // namespace
