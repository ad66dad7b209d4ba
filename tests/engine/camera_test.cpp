// Cameras: the visible rectangle at any depth, the mouse turned into a world
// point, the view transform, queued blends and the roll shake.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Camera.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMove.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "support/LiveEngine.h"

namespace {

KezGraphics& graphics() { return *kez->pKezGraphics; }

// Where a world point lands in mouse coordinates (y up, 0..fovWidth x
// 0..fovHeight) through the view and projection the device holds.
Vector3 worldToMouse(const Vector3& p) {
  GraphicsDevice& d = *graphics().dxDevice;
  Matrix4 vp = matrixMultiply(d.getTransform(D3DTRANSFORMSTATE_VIEW), d.getTransform(D3DTRANSFORMSTATE_PROJECTION));
  float x = p.x * vp.m[0][0] + p.y * vp.m[1][0] + p.z * vp.m[2][0] + vp.m[3][0];
  float y = p.x * vp.m[0][1] + p.y * vp.m[1][1] + p.z * vp.m[2][1] + vp.m[3][1];
  float w = p.x * vp.m[0][3] + p.y * vp.m[1][3] + p.z * vp.m[2][3] + vp.m[3][3];
  return Vector3((x / w + 1.0f) * 0.5f * float(graphics().fovWidth),
                 (y / w + 1.0f) * 0.5f * float(graphics().fovHeight), 0.0f);
}

TEST(Camera, VisibleRectangleAtDepths) {
  LiveEngine engine;
  engine.start();
  struct Case {
    Vector3 position, lookAt;
    float depth;
    ViewRect expected;
  } cases[] = {
      // The default camera: the plane z = 0 shows the 800 x 600 view.
      {{0, 0, -400}, {0, 0, 0}, 0, {-400, 300, 400, -300}},
      // Behind the origin, away from the camera: twice as wide.
      {{0, 0, -400}, {0, 0, 0}, 400, {-800, 600, 800, -600}},
      // Half-way to the camera: half as wide.
      {{0, 0, -400}, {0, 0, 0}, -200, {-200, 150, 200, -150}},
      // Centred on the look-at point, not on the position.
      {{0, 0, -400}, {100, 50, 0}, 0, {-300, 350, 500, -250}},
      // A camera moved back sees more.
      {{30, -20, -800}, {30, -20, 0}, 0, {-770, 580, 830, -620}},
      // At the camera's own depth nothing is visible.
      {{0, 0, -400}, {0, 0, 0}, -400, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Camera camera;
    camera.position = c.position;
    camera.lookAt = c.lookAt;
    camera.tick(0, 0);
    ViewRect r = camera.getViewRect(c.depth);
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " position z " << c.position.z);
    EXPECT_FLOAT_EQ(r.left, c.expected.left);
    EXPECT_FLOAT_EQ(r.top, c.expected.top);
    EXPECT_FLOAT_EQ(r.right, c.expected.right);
    EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
  }
  // A view of another size: the default camera stands half its width away.
  graphics().fovWidth = 640;
  graphics().fovHeight = 480;
  Camera small;
  EXPECT_EQ(small.position, Vector3(0, 0, -320));
  ViewRect r = small.getViewRect(0);
  EXPECT_FLOAT_EQ(r.left, -320);
  EXPECT_FLOAT_EQ(r.top, 240);
}

TEST(Camera, MouseToWorldRoundTrips) {
  LiveEngine engine;
  engine.start();
  // The corners of the default view at depth 0.
  {
    Camera camera;
    EXPECT_EQ(camera.screenToWorld(0, 0, 0), Vector3(-400, -300, 0));
    EXPECT_EQ(camera.screenToWorld(800, 600, 0), Vector3(400, 300, 0));
    EXPECT_EQ(camera.screenToWorld(400, 300, 0), Vector3(0, 0, 0));
  }
  struct Case {
    Vector3 position;
    float depth;
  } cases[] = {
      {{0, 0, -400}, 0},     {{0, 0, -400}, 400},    {{0, 0, -400}, -150},
      {{120, -75, -400}, 0}, {{120, -75, -400}, 250}, {{-40, 60, -1000}, 0},
      {{-40, 60, -1000}, -500},
  };
  const float mice[][2] = {{0, 0}, {800, 600}, {400, 300}, {13, 587}, {799, 1}, {250.5f, 120.25f}};
  for (const Case& c : cases) {
    Camera camera;
    camera.position = c.position;
    camera.lookAt = Vector3(c.position.x, c.position.y, 0);
    camera.tick(0, 0);
    camera.render();  // the device's view transform, as the screen sets it
    for (const auto& m : mice) {
      SCOPED_TRACE(testing::Message() << "camera z " << c.position.z << " depth " << c.depth << " mouse " << m[0]
                                      << "," << m[1]);
      Vector3 world = camera.screenToWorld(m[0], m[1], c.depth);
      EXPECT_EQ(world.z, c.depth);
      // The world point lies on the plane's visible rectangle ...
      ViewRect r = camera.getViewRect(c.depth);
      EXPECT_GE(world.x, r.left - 0.01f);
      EXPECT_LE(world.x, r.right + 0.01f);
      EXPECT_GE(world.y, r.bottom - 0.01f);
      EXPECT_LE(world.y, r.top + 0.01f);
      // ... and is drawn right under the mouse.
      Vector3 back = worldToMouse(world);
      EXPECT_NEAR(back.x, m[0], 0.01f);
      EXPECT_NEAR(back.y, m[1], 0.01f);
    }
  }
}

TEST(Camera, EyeSnapsToWholeUnitsPlusTexelAlignment) {
  LiveEngine engine;
  engine.start();
  // The default stored alignment (0.5, -0.5) is exactly what GL's pixel
  // centres already give: the eye stays on whole units.
  Camera camera;
  // The constructor has computed the view points already.
  EXPECT_EQ(camera.eye, Vector3(0, 0, -400));
  EXPECT_EQ(camera.viewLookAt, Vector3(0, 0, 0));
  camera.position = Vector3(10.7f, -3.2f, -400);
  camera.lookAt = Vector3(-7.9f, 2.5f, 3);
  camera.tick(0, 0);
  EXPECT_EQ(camera.eye, Vector3(10, -3, -400));
  EXPECT_EQ(camera.viewLookAt, Vector3(-7, 2, 3));
  // Another stored value moves the view by its difference from the default.
  graphics().texelAlignment[0] = 0.75f;
  graphics().texelAlignment[1] = -0.25f;
  camera.tick(0, 0);
  EXPECT_EQ(camera.eye, Vector3(10.25f, -2.75f, -400));
  EXPECT_EQ(camera.viewLookAt, Vector3(-6.75f, 2.25f, 3));
}

TEST(Camera, RenderSetsTheViewWithTheRolledUpVector) {
  LiveEngine engine;
  engine.start();
  GraphicsDevice& d = *graphics().dxDevice;
  Camera camera;
  camera.render();
  Vector3 v;
  transformCoord(v, Vector3(100, 50, 0), d.getTransform(D3DTRANSFORMSTATE_VIEW));
  EXPECT_NEAR(v.x, 100, 1e-3);
  EXPECT_NEAR(v.y, 50, 1e-3);
  EXPECT_NEAR(v.z, 400, 1e-3);
  // Rolled: the up vector (sin roll, cos roll) becomes the view's y axis.
  camera.roll = 0.3f;
  camera.render();
  transformCoord(v, Vector3(100 * std::sin(0.3f), 100 * std::cos(0.3f), 0), d.getTransform(D3DTRANSFORMSTATE_VIEW));
  EXPECT_NEAR(v.x, 0, 1e-3);
  EXPECT_NEAR(v.y, 100, 1e-3);
}

TEST(CameraBlend, KeysBlendInQueueOrderAndCompletedKeysDropTheirPredecessors) {
  LiveEngine engine;
  engine.start();
  CameraBlend blend;
  EXPECT_EQ(blend.origin, Vector3(0, 0, -400));
  const Vector3 targets[3] = {{100, 0, -400}, {100, 100, -400}, {0, 100, -200}};
  CameraMove* keys[3];
  for (int i = 0; i < 3; ++i) {
    keys[i] = new CameraMove();
    keys[i]->position = targets[i];
    keys[i]->mode = INTERPOLATE_LINEAR;
    blend.append(keys[i]);
  }
  blend.tick(0, 0.5);
  // Each key eases from the point the keys before it reached.
  EXPECT_EQ(blend.position, Vector3(37.5f, 75, -300));
  EXPECT_EQ(blend.lookAt, Vector3(37.5f, 75, 0));
  EXPECT_EQ(blend.eye, Vector3(37.5f, 75, -300));  // no snapping while blending
  EXPECT_EQ(blend.firstChild, keys[0]);
  blend.tick(0.5, 0.5);
  EXPECT_EQ(blend.position, targets[2]);
  // The tick in which all three complete leaves only the last.
  EXPECT_EQ(blend.firstChild, keys[2]);
  EXPECT_EQ(blend.lastChild, keys[2]);
  blend.tick(1, 0.5);
  EXPECT_EQ(blend.position, targets[2]);
  EXPECT_EQ(keys[2]->elapsed, 1.0);  // a complete key stops counting

  // A key queued later starts from where the camera stands.
  auto* late = new CameraMoveCutscene(50, 60, -300);
  EXPECT_EQ(late->lookAt, Vector3(50, 60, 0));
  EXPECT_EQ(late->mode, INTERPOLATE_SINE_INOUT);
  late->duration = 2.0;
  blend.append(late);
  blend.tick(1.5, 1.0);
  EXPECT_NEAR(blend.position.x, 25, 1e-3);
  EXPECT_NEAR(blend.position.y, 80, 1e-3);
  blend.tick(2.5, 1.0);
  EXPECT_EQ(blend.firstChild, late);
  EXPECT_NEAR(blend.position.x, 50, 1e-3);
}

TEST(CameraBlend, JumpToDropsEveryKeyAtOnce) {
  LiveEngine engine;
  engine.start();
  CameraBlend blend;
  for (int i = 0; i < 3; ++i) blend.append(new CameraMoveCutscene(float(100 * i), 0, -400));
  blend.tick(0, 0.25);
  blend.jumpTo(-20, 30, -500);
  EXPECT_EQ(blend.firstChild, nullptr);
  EXPECT_EQ(blend.origin, Vector3(-20, 30, -500));
  EXPECT_EQ(blend.position, Vector3(-20, 30, -500));
  EXPECT_EQ(blend.lookAt.x, -20);
  EXPECT_EQ(blend.lookAt.y, 30);
  blend.tick(0.25, 0.25);
  EXPECT_EQ(blend.position, Vector3(-20, 30, -500));
}

TEST(CameraBlend, ShakeFadesOutAndEndsAtZeroRoll) {
  LiveEngine engine;
  engine.start();
  CameraBlend blend;
  blend.shake(0.05, 1.0);
  double e = 0;
  for (int step = 0; step < 8; ++step) {
    blend.tick(e, 0.125);
    e += 0.125;
    EXPECT_NEAR(blend.roll, 0.05 * (1.0 - e) * std::cos(32.0 * e), 1e-6) << e;
  }
  EXPECT_EQ(blend.roll, 0.0f);
  blend.tick(e, 0.3);
  EXPECT_EQ(blend.roll, 0.0f);
  EXPECT_EQ(blend.shakeElapsed, 1.0);
  // A frame longer than the rest of the shake ends it exactly.
  blend.shake(0.05, 1.5);
  blend.tick(0, 1.0);
  EXPECT_NE(blend.roll, 0.0f);
  blend.tick(1, 2.0);
  EXPECT_EQ(blend.roll, 0.0f);
}

TEST(CameraMove, WeightClampsAndAZeroDurationCompletesAtOnce) {
  CameraMove key;
  key.duration = 2.0;
  key.tick(0, 0.5);
  EXPECT_FLOAT_EQ(key.weight, 0.25f);
  key.tick(0, 5.0);
  EXPECT_EQ(key.weight, 1.0f);
  CameraMove instant;
  instant.duration = 0.0;
  instant.tick(0, 0.0);
  EXPECT_EQ(instant.weight, 1.0f);
}

TEST(Camera, BlendsAndKeysAnswerWithTheCameraRecord) {
  CameraBlend blend;
  CameraMoveCutscene key(1, 2, 3);
  EXPECT_EQ(blend.getClassInfo(), &Camera::classInfo);
  EXPECT_EQ(key.getClassInfo(), &Camera::classInfo);
  EXPECT_EQ(Camera::classInfo.parentClass, &KezBase::classInfo);
  std::unique_ptr<RuntimeObject> made(Camera::classInfo.create());
  auto* camera = dynamic_cast<Camera*>(made.get());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->position, Vector3(0, 0, -400));
}

}  // namespace
