// Screens, the screen stack and the spiral fade: the screen clock, the enter,
// exit and pop order of the stack, Escape, the layers and the fade's level and
// geometry. The engine runs without a window; each test sets the frame timer
// itself, so every frame delta is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/CameraBlend.h"
#include "engine/CameraMove.h"
#include "engine/Context.h"
#include "engine/ContextBlender.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/RuntimeClassManager.h"
#include "engine/SpiralEffect.h"
#include "platform/InputCodes.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/LiveEngine.h"

namespace {

// Every enter and exit call, as "name+enter(first)" / "name-exit(popped)".
std::vector<std::string> calls;

class Screen : public Context {
 public:
  explicit Screen(std::string n) : name(std::move(n)) {}
  void onEnter(bool first) override { calls.push_back(name + "+enter(" + (first ? "1" : "0") + ")"); }
  void onExit(bool popped) override { calls.push_back(name + "-exit(" + (popped ? "1" : "0") + ")"); }
  void tickContents(double t, double d) override {
    ticks += 1;
    lastTime = t;
    lastDt = d;
    if (finishAfterTicks && ticks >= finishAfterTicks) bFinished = 1;
    Context::tickContents(t, d);
  }
  void renderContents() override {
    draws += 1;
    Context::renderContents();
  }
  std::string name;
  int ticks = 0, draws = 0, finishAfterTicks = 0;
  double lastTime = -1, lastDt = -1;
};

// Records the time and frame time it is ticked with, and whether it is drawn.
class ScreenProbe : public KezBase {
 public:
  void tick(double t, double d) override {
    times.push_back(t);
    dts.push_back(d);
  }
  void render() override { draws += 1; }
  std::vector<double> times, dts;
  int draws = 0;
};

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    engine.start();
  }
  // One frame of `delta` seconds on the frame timer, then the stack's tick and drawing.
  void frame(ContextManager& m, double delta = 0.125) {
    kez->timer.previousFrameTime = kez->timer.frameTime;
    kez->timer.frameTime += delta;
    m.tickContext(0.0, 0.0);
    m.renderContext();
    std::copy(std::begin(kez->input->keys), std::end(kez->input->keys), std::begin(kez->input->previousKeys));
  }
  void setKey(int code, bool down) { kez->input->keys[code] = down ? 0x80 : 0; }
  LiveEngine engine;
};

}  // namespace

TEST_F(ScreensTest, ScreenClockRunsOnTheScaledFrameDelta) {
  struct Case {
    double delta, timeScale, maxFrameDuration;
    double expectedDt;
  } cases[] = {
      {0.125, 1.0, 0.5, 0.125},
      {0.125, 2.0, 0.5, 0.25},
      {3.0, 1.0, 0.5, 0.5},    // a stall moves the screen on by the longest frame only
      {3.0, 0.5, 0.5, 0.25},   // ... times the screen's own speed
      {0.125, 0.0, 0.5, 0.0},  // a frozen screen still ticks with a frame time of 0
  };
  for (const Case& c : cases) {
    kez->maxFrameDuration = c.maxFrameDuration;
    Screen s("s");
    s.timeScale = c.timeScale;
    kez->timer.previousFrameTime = 10.0;
    kez->timer.frameTime = 10.0 + c.delta;
    s.tickContext(123.0, 456.0);  // the arguments are ignored
    s.tickContext(123.0, 456.0);
    EXPECT_EQ(s.dt, c.expectedDt) << c.delta << " " << c.timeScale;
    EXPECT_EQ(s.time, 2 * c.expectedDt);
    EXPECT_EQ(s.lastDt, c.expectedDt);
    EXPECT_EQ(s.lastTime, s.time);
    EXPECT_EQ(s.ticks, 2);
  }
}

TEST_F(ScreensTest, DurationEndsTheScreenOnlyOnceTheTimeExceedsIt) {
  Screen s("s");
  s.duration = 0.5;
  kez->timer.previousFrameTime = 0.0;
  kez->timer.frameTime = 0.25;
  s.tickContext(0, 0);
  EXPECT_FALSE(s.bFinished);
  s.tickContext(0, 0);
  EXPECT_EQ(s.time, 0.5);
  EXPECT_FALSE(s.bFinished) << "reaching the duration is not exceeding it";
  s.tickContext(0, 0);
  EXPECT_TRUE(s.bFinished);
}

TEST_F(ScreensTest, BackgroundSeesThePreviousClockAndForegroundTheNewOne) {
  Screen s("s");
  ScreenProbe back, front;
  s.background = &back;
  s.foreground = &front;
  kez->timer.previousFrameTime = 0.0;
  kez->timer.frameTime = 0.25;
  s.tickContext(0, 0);
  s.tickContext(0, 0);
  EXPECT_EQ(back.times, (std::vector<double>{0.0, 0.25}));
  EXPECT_EQ(back.dts, (std::vector<double>{0.0, 0.25}));
  EXPECT_EQ(front.times, (std::vector<double>{0.25, 0.5}));
  s.renderContext();
  EXPECT_EQ(back.draws, 1);
  EXPECT_EQ(front.draws, 1);
  EXPECT_EQ(s.draws, 1);
  // Neither belongs to the screen.
  s.background = s.foreground = nullptr;
}

TEST_F(ScreensTest, CurrentScreenIsSetOnlyWhileItsContentsRun) {
  struct Watcher : KezBase {
    Context* seenInTick = nullptr;
    Context* seenInRender = nullptr;
    void tick(double, double) override { seenInTick = kez->currentContext; }
    void render() override { seenInRender = kez->currentContext; }
  };
  Screen s("s");
  auto* w = new Watcher();
  s.append(w);
  Watcher back;
  s.background = &back;
  s.tickContext(0, 0);
  s.renderContext();
  EXPECT_EQ(w->seenInTick, &s);
  EXPECT_EQ(w->seenInRender, &s);
  EXPECT_EQ(back.seenInTick, nullptr);
  EXPECT_EQ(kez->currentContext, nullptr);
  s.background = nullptr;
}

TEST_F(ScreensTest, ClearColourZeroMeansNoClear) {
  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  for (uint32_t colour : {0u, 0xFF000000u}) {
    Screen s("s");
    s.clearColour = colour;
    device->calls.clear();
    s.renderContext();
    bool cleared = false;
    for (const auto& c : device->calls) cleared |= c.find("clear") != std::string::npos;
    EXPECT_EQ(cleared, colour != 0) << std::hex << colour;
  }
}

TEST_F(ScreensTest, SkippableScreenFinishesOnTheFireKeyOrAMouseClick) {
  Screen s("s");
  s.bSkippable = 1;
  setKey(InputCodes::DIK_SPACE, true);
  kez->input->previousKeys[InputCodes::DIK_SPACE] = 0x80;  // held from before: not a new press
  s.tickContext(0, 0);
  EXPECT_FALSE(s.bFinished);
  kez->input->mouseState.rgbButtons[0] = 0x80;  // a click counts although the key is held
  s.tickContext(0, 0);
  EXPECT_TRUE(s.bFinished);
  s.bFinished = 0;
  kez->input->previousMouseState.rgbButtons[0] = 0x80;
  kez->input->previousKeys[InputCodes::DIK_SPACE] = 0;  // the fire key newly down
  s.tickContext(0, 0);
  EXPECT_TRUE(s.bFinished);
}

TEST_F(ScreensTest, StackEntersExitsAndPopsInOrder) {
  ContextManager m;
  Screen a("A"), b("B"), c("C");
  m.push(&a);
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"A+enter(1)"}));

  // Two pushes in one frame: only the second becomes the top.
  calls.clear();
  m.push(&b);
  m.push(&c);
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"A-exit(0)", "C+enter(1)"}));
  EXPECT_EQ(m.top, &c);
  EXPECT_EQ(b.ticks, 0);

  // A top that finishes in its own tick is popped in the next tick, and the
  // screen below is entered in that same tick.
  calls.clear();
  c.finishAfterTicks = c.ticks + 1;
  frame(m);
  EXPECT_TRUE(calls.empty());
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"C-exit(1)", "B+enter(1)"}));
  EXPECT_EQ(m.getTop(), &b);

  // Popping down to A, which was entered before: enter(false).
  calls.clear();
  b.bFinished = 1;
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"B-exit(1)", "A+enter(0)"}));

  // Pushed again after being popped: entered with false.
  calls.clear();
  c.finishAfterTicks = 0;
  m.push(&c);
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"A-exit(0)", "C+enter(0)"}));
  EXPECT_FALSE(c.bFinished) << "push clears the finished flag";

  // Only the top is ticked and drawn; the screens below stand still.
  int aTicks = a.ticks, aDraws = a.draws, cTicks = c.ticks;
  double aTime = a.time;
  frame(m);
  EXPECT_EQ(a.ticks, aTicks);
  EXPECT_EQ(a.draws, aDraws);
  EXPECT_EQ(a.time, aTime);
  EXPECT_EQ(c.ticks, cTicks + 1);
  EXPECT_FALSE(m.bEmpty);
}

TEST_F(ScreensTest, AScreenThatLeavesTheStackBehindItsBackIsNeverToldAnythingAgain) {
  ContextManager m;
  Screen a("A");
  m.push(&a);
  frame(m);

  // Deleted by its owner while it is the entered top: the next tick enters the
  // screen below and does not touch the deleted one.
  auto* b = new Screen("B");
  m.push(b);
  frame(m);
  ASSERT_EQ(m.lastEntered.get(), b);
  delete b;
  EXPECT_EQ(m.lastEntered.get(), nullptr);
  calls.clear();
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"A+enter(0)"}));

  // Removed by its owner (still alive): it gets no exit call, and the screen
  // pushed next is entered.
  Screen c("C");
  m.remove(&a);
  m.push(&c);
  calls.clear();
  frame(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"C+enter(1)"}));
  EXPECT_EQ(m.lastEntered.get(), &c);

  // Removed and pushed again before the next tick: still the entered top.
  m.remove(&c);
  m.push(&c);
  calls.clear();
  frame(m);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(c.ticks, 2);
}

TEST_F(ScreensTest, EscapeActsOncePerPressAndOnlyOnEscapableScreens) {
  ContextManager m;
  Screen a("A"), b("B");
  m.push(&a);
  m.push(&b);
  b.bEscapable = 0;
  frame(m);
  setKey(InputCodes::DIK_ESCAPE, true);
  frame(m);
  EXPECT_EQ(m.getTop(), &b) << "not escapable";
  b.bEscapable = 1;
  frame(m);  // still held from before: no new press
  EXPECT_EQ(m.getTop(), &b);
  setKey(InputCodes::DIK_ESCAPE, false);
  frame(m);
  setKey(InputCodes::DIK_ESCAPE, true);
  calls.clear();
  frame(m);  // a new press: B finishes and is popped in this same tick
  EXPECT_EQ(calls, (std::vector<std::string>{"B-exit(1)", "A+enter(1)"}));
  // Held for several frames it acts once.
  frame(m);
  frame(m);
  EXPECT_EQ(m.getTop(), &a);
}

TEST_F(ScreensTest, EscapeOnAFlaggedScreenPushesTheConfirmationOnce) {
  // Without an application there is no confirmation screen: the flagged screen stays.
  ContextManager m;
  Screen a("A");
  a.bEscapeOpensConfirm = 1;
  m.push(&a);
  frame(m);
  setKey(InputCodes::DIK_ESCAPE, true);
  frame(m);
  EXPECT_EQ(m.getTop(), &a);
  EXPECT_FALSE(a.bFinished);
}

TEST_F(ScreensTest, EmptyStackTicksAndDrawsNothingMore) {
  ContextManager m;
  Screen a("A");
  m.push(&a);
  frame(m);
  double fadeTime = m.fadeLayer->time, pointerTime = m.pointerLayer->time;
  a.bFinished = 1;
  calls.clear();
  frame(m);
  EXPECT_TRUE(m.bEmpty);
  EXPECT_EQ(calls, (std::vector<std::string>{"A-exit(1)"}));
  EXPECT_EQ(m.fadeLayer->time, fadeTime) << "no layer is ticked once the stack is empty";
  EXPECT_EQ(m.pointerLayer->time, pointerTime);
  // The flag stays raised even when a screen is pushed later.
  m.push(&a);
  frame(m);
  EXPECT_TRUE(m.bEmpty);
}

TEST_F(ScreensTest, DeleteWhenFinishedDeletesThePoppedScreen) {
  ContextManager m;
  Screen a("A");
  auto* temporary = new Screen("T");
  temporary->bDeleteWhenFinished = 1;
  bool deleted = false;
  struct Sentinel : KezBase {
    bool* flag;
    explicit Sentinel(bool* f) : flag(f) {}
    ~Sentinel() override { *flag = true; }
  };
  temporary->append(new Sentinel(&deleted));
  m.push(&a);
  m.push(temporary);
  frame(m);
  temporary->bFinished = 1;
  frame(m);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(m.getTop(), &a);
}

TEST_F(ScreensTest, PointerLayerAndCustomPointerFollowTheTopsFlag) {
  ContextManager m;
  Screen a("A");
  ScreenProbe custom;
  a.customPointer = &custom;
  m.push(&a);
  frame(m);
  EXPECT_EQ(custom.times.size(), 1u);
  EXPECT_EQ(custom.draws, 1);
  EXPECT_TRUE(kez->input->bReleaseMouseAtEdge);
  a.bShowMousePointer = 0;
  frame(m);
  EXPECT_EQ(custom.times.size(), 2u) << "still ticked";
  EXPECT_EQ(custom.draws, 1) << "but not drawn";
  EXPECT_FALSE(kez->input->bReleaseMouseAtEdge);
  a.customPointer = nullptr;
}

TEST_F(ScreensTest, BlenderScreenGlidesItsViewThroughQueuedKeysOnItsOwnClock) {
  // Made by the registry, as a client makes the world view it receives.
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->finalize();
  std::unique_ptr<RuntimeObject> made(m->createObject(ContextBlender::classInfo.classId));
  auto* view = dynamic_cast<ContextBlender*>(made.get());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->getCameraBlend(), nullptr);
  EXPECT_EQ(view->camera, view->getCameraBlend());
  EXPECT_EQ(view->getCameraBlend()->origin, Vector3(0, 0, -400));

  auto* key = new CameraMove();
  key->position = Vector3(100, 50, -400);
  key->mode = INTERPOLATE_LINEAR;
  key->duration = 1.0;
  view->camera->append(key);
  // Half the key's time at the screen's double speed: the whole way.
  view->timeScale = 2.0;
  kez->timer.previousFrameTime = 10.0;
  kez->timer.frameTime = 10.5;
  view->tickContext(0, 0);
  EXPECT_EQ(view->camera->position, Vector3(100, 50, -400));

  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  Matrix4 before = device->getTransform(D3DTRANSFORMSTATE_VIEW);
  struct Seen : KezBase {
    void render() override { view = kez->pKezGraphics->dxDevice->getTransform(D3DTRANSFORMSTATE_VIEW); }
    Matrix4 view;
  };
  auto* seen = new Seen();
  view->append(seen);
  view->renderContext();
  // The contents are drawn under the blended view: the key's point is the centre.
  Vector3 centre;
  transformCoord(centre, Vector3(100, 50, 0), seen->view);
  EXPECT_NEAR(centre.x, 0, 1e-3);
  EXPECT_NEAR(centre.y, 0, 1e-3);
  Matrix4 after = device->getTransform(D3DTRANSFORMSTATE_VIEW);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);  // the view is put back
}

TEST_F(ScreensTest, DestroyedStackLeavesItsScreensAlive) {
  Screen a("A");
  {
    ContextManager m;
    m.push(&a);
    frame(m);
  }
  EXPECT_EQ(a.parent, nullptr);
  EXPECT_EQ(a.ticks, 1);
}

TEST_F(ScreensTest, NewTopOpensTheFade) {
  ContextManager m;
  Screen a("A"), b("B");
  m.push(&a);
  m.fadeEffect->level = m.fadeEffect->target = 1.0f;  // start from black
  frame(m, 0.25);
  EXPECT_EQ(m.fadeEffect->target, 0.0f);
  EXPECT_EQ(m.fadeEffect->level, 0.75f) << "the fade layer ran one frame";
  m.fadeEffect->target = 1.0f;
  frame(m, 0.25);
  frame(m, 0.25);
  EXPECT_EQ(m.fadeEffect->level, 1.0f);
  frame(m, 0.25);
  EXPECT_EQ(m.fadeEffect->level, 1.0f) << "stays covered";
  m.push(&b);
  frame(m, 0.25);
  EXPECT_EQ(m.fadeEffect->target, 0.0f);
}

TEST_F(ScreensTest, SpiralLevelMovesTowardItsTargetAtOnePerSecond) {
  struct Case {
    float level, target;
    double dt;
    float expected;
  } cases[] = {
      {0.0f, 1.0f, 0.25, 0.25f}, {0.0f, 1.0f, 2.0, 1.0f},  {1.0f, 0.0f, 0.5, 0.5f},
      {1.0f, 0.0f, 3.0, 0.0f},   {0.5f, 0.5f, 1.0, 0.5f},  {0.75f, 0.5f, 0.125, 0.625f},
  };
  for (const Case& c : cases) {
    SpiralEffect s;
    s.level = c.level;
    s.target = c.target;
    s.tick(0.0, c.dt);
    EXPECT_EQ(s.level, c.expected) << c.level << " -> " << c.target;
  }
}

TEST_F(ScreensTest, SpiralLevelZeroDrawsNothing) {
  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  SpiralEffect s;
  device->calls.clear();
  s.render();
  EXPECT_TRUE(device->calls.empty());
  s.level = 0.5f;
  s.render();
  EXPECT_FALSE(device->calls.empty());
}

TEST_F(ScreensTest, SpiralArmGeometry) {
  SpiralEffect s;
  Vertex a[SpiralEffect::VERTICES], b[SpiralEffect::VERTICES], c[SpiralEffect::VERTICES];
  auto radius = [](const Vertex& v) { return std::sqrt(v.x * v.x + v.y * v.y); };
  // Half closed: two full turns, the band 75 wide at the outer end and 0 at the centre.
  s.level = 0.5f;
  s.buildArm(a, b, c);
  EXPECT_NEAR(radius(a[0]) - radius(a[1]), 75.0f, 1e-3);
  EXPECT_NEAR(radius(a[254]) - radius(a[255]), 0.0f, 1e-3);
  EXPECT_NEAR(radius(a[0]), 500.0f + 75.0f / 2.0f, 1e-3);  // R = 500 on an 800 x 600 view
  EXPECT_NEAR(radius(a[255]), 0.0f, 1e-3);
  // Fully closed: the outer end reaches R + 75 and the band is 150 wide (where the radius allows).
  s.level = 1.0f;
  s.buildArm(a, b, c);
  EXPECT_NEAR(radius(a[0]), 575.0f, 1e-3);
  for (int i = 0; i < 100; i += 31) EXPECT_NEAR(radius(a[2 * i]) - radius(a[2 * i + 1]), 150.0f, 1e-3) << i;
  // Soft edges: transparent outside the band, opaque inside it.
  EXPECT_EQ(b[0].color, 0x00000000u);
  EXPECT_EQ(b[1].color, 0xFF000000u);
  EXPECT_EQ(c[0].color, 0xFF000000u);
  EXPECT_EQ(c[1].color, 0x00000000u);
  EXPECT_GT(radius(b[0]), radius(a[0]));
  EXPECT_LT(radius(c[1]), radius(a[1]));
}
